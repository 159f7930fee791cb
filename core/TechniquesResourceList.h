#pragma once
// The techniques that ship with the app, each as two bundle names: the technique's name followed by
// "_B_blu" (the boy model) and by "_G_blu" (the girl model). A technique's bundle file is its bundle
// name in lower case followed by "-andenc"; the stored-asset registry counts a technique of one of
// these names as built in.

#include <string>
#include <vector>

namespace kelv {

class TechniquesResourceList {
public:
    TechniquesResourceList() = delete;

    // The 50 bundle names, each technique's "_B_blu" then its "_G_blu". Built on the first call;
    // every call returns the same list, valid for the whole run.
    static const std::vector<std::string>& GetResourceList();
    // Builds the list if it is not built yet.
    static void InitializeResourceList();
};

}  // namespace kelv
