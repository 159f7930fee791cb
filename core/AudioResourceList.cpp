/*
 * A function-local static builds the names once, on first use, and C++ makes that first build safe
 * across threads.
 */
#include "core/AudioResourceList.h"

namespace kelv {

const std::vector<std::string>& AudioResourceList::GetResourceList() {
    static const std::vector<std::string> mResourceList{"ButtonSound00", "ButtonSound01", "ButtonSound02",
                                                        "ButtonSound03"};
    return mResourceList;
}

void AudioResourceList::InitializeResourceList() { GetResourceList(); }

}  // namespace kelv
