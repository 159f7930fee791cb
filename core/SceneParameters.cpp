#include "core/SceneParameters.h"

namespace kelv {

SceneParameters::SceneParameters(const SceneParameters* other) {
    if (other) mReturnURL = other->mReturnURL;
}

// Out of line: the type's vtable lives here.
SceneParameters::~SceneParameters() = default;

}  // namespace kelv
