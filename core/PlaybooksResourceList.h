#pragma once
// The playbooks that ship with the app: none. Every playbook is downloaded; the list exists so the
// stored-asset registry can ask about playbooks the same way it asks about models and techniques.

#include <string>
#include <vector>

namespace kelv {

class PlaybooksResourceList {
public:
    PlaybooksResourceList() = delete;

    // Empty. Built on the first call; every call returns the same list, valid for the whole run.
    static const std::vector<std::string>& GetResourceList();
    // Builds the list if it is not built yet.
    static void InitializeResourceList();
};

}  // namespace kelv
