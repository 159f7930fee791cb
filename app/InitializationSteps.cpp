#include "app/InitializationSteps.h"

#include "core/ApplicationInitialization.h"

namespace kelv {

void RegisterInitializationSteps() {
    // No manager above core/ has its step yet.
}

}  // namespace kelv
