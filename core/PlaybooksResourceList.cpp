/*
 * Holds one empty list, a function-local static that is built on first use.
 */
#include "core/PlaybooksResourceList.h"

namespace kelv {

const std::vector<std::string>& PlaybooksResourceList::GetResourceList() {
    static const std::vector<std::string> mResourceList;
    return mResourceList;
}

void PlaybooksResourceList::InitializeResourceList() { GetResourceList(); }

}  // namespace kelv
