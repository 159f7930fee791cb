#pragma once
// The built-in audio resources by name: the four button sounds under "Audio/Effects/". The
// stored-asset registry lists them among the built-in resources.

#include <string>
#include <vector>

namespace kelv {

class AudioResourceList {
public:
    AudioResourceList() = delete;

    // "ButtonSound00" to "ButtonSound03". Built on the first call; every call returns the same
    // list, valid for the whole run.
    static const std::vector<std::string>& GetResourceList();
    // Builds the list if it is not built yet.
    static void InitializeResourceList();
};

}  // namespace kelv
