/*
 * Expands a fixed table of technique names into the list of bundle names and keeps that list for
 * the whole run. The first caller of GetResourceList pays for the building; later callers get a
 * reference to the same vector.
 */
#include "core/TechniquesResourceList.h"

namespace kelv {

namespace {

// The 25 built-in techniques, in alphabetical order.
const std::vector<std::string>& TechniqueNames() {
    // The spellings ("Sissors", "SIde") are those of the shipped bundles and the server's file names.
    static const std::vector<std::string> names{
        "ChopTurn",
        "DoubleSissors",
        "FakeShotAcrossBody",
        "FakeShotToTheOutside",
        "InsideFootStepOver",
        "InsideHookTurn",
        "JugglingLacesOneBounce",
        "JugglingNoBounce",
        "JugglingThighs",
        "OutsideFootStepOver",
        "OutsideHookTurn",
        "OutsideOutsideInsideInside",
        "PassingLaces",
        "PassingOutsideFoot",
        "PassingSIdeFoot",
        "ReverseVAndShieldTheBall",
        "SingleSissors",
        "SoleLateralRoll",
        "SoleOfFootDragBack",
        "SoleOfFootPullPush",
        "SpinTurn",
        "StopTurn",
        "VolleyInsideFoot",
        "VolleyLaces1",
        "VolleySideLaces",
    };
    return names;
}

std::vector<std::string> BuildList() {
    std::vector<std::string> list;
    for (const std::string& technique : TechniqueNames()) {
        // Technique i lands at positions 2i and 2i+1: "ChopTurn_B_blu" is entry 0,
        // "ChopTurn_G_blu" entry 1, "DoubleSissors_B_blu" entry 2.
        list.push_back(technique + "_B_blu");
        list.push_back(technique + "_G_blu");
    }
    return list;
}

}  // namespace

const std::vector<std::string>& TechniquesResourceList::GetResourceList() {
    // A local static is initialised once even when several threads make the first call together.
    static const std::vector<std::string> mResourceList = BuildList();
    return mResourceList;
}

void TechniquesResourceList::InitializeResourceList() { GetResourceList(); }

}  // namespace kelv
