/*
 * Moves its object after its siblings each time it is enabled.
 */
#include "widgets/BringToFront.h"

namespace kelv {

void BringToFront::OnEnable() { GetTransform().SetAsLastSibling(); }

}  // namespace kelv
