#pragma once
// The play models that ship with the app, by file base name (no extension): the models of the
// model collection bundle. The stored-asset registry counts a model description of one of these
// names as built in instead of downloading it.

#include <string>
#include <vector>

namespace kelv {

class PlaybookModelsResourceList {
public:
    PlaybookModelsResourceList() = delete;

    // The 150 names in their fixed order. Built on the first call; every call returns the same
    // list, valid for the whole run.
    static const std::vector<std::string>& GetResourceList();
    // Builds the list if it is not built yet.
    static void InitializeResourceList();
};

}  // namespace kelv
