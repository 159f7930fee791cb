/*
 * Checks the built-in lists of resource names for size, order, spelling and uniqueness. The model
 * list is compared with the text file that the content generator works from, so the two have to be
 * changed together. The technique list is checked by its structure, as pairs of names that differ
 * only in their suffix.
 */
#include "core/PlaybookModelsResourceList.h"
#include "core/PlaybooksResourceList.h"
#include "core/TechniquesResourceList.h"
#include "platform/storage/Files.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace kelv {
namespace {

// The names the content generator packs into the model collection, one per line.
std::vector<std::string> GeneratorModelNames() {
    std::string text;
    // KELV_SOURCE_DIR has to be a string literal, since it is joined to the path by literal
    // concatenation.
    EXPECT_TRUE(storage::Files::ReadText(KELV_SOURCE_DIR "/content/PlaybookModelNames.txt", text));
    std::vector<std::string> names;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // The last line may lack a newline. For "a\nb" the second pass finds none, takes end as 3
        // and reads "b"; start then becomes 4, past the size of 3, and the loop ends.
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        // The empty test comes first because line[0] is looked at next. Blank lines and lines
        // starting with '#' are not names.
        if (!line.empty() && line[0] != '#') names.push_back(line);
    }
    return names;
}

TEST(ResourceLists, EachListIsBuiltOnceAndHasItsSize) {
    const auto& models = PlaybookModelsResourceList::GetResourceList();
    const auto& playbooks = PlaybooksResourceList::GetResourceList();
    const auto& techniques = TechniquesResourceList::GetResourceList();
    EXPECT_EQ(models.size(), 150u);
    EXPECT_TRUE(playbooks.empty());
    EXPECT_EQ(techniques.size(), 50u);
    PlaybookModelsResourceList::InitializeResourceList();
    PlaybooksResourceList::InitializeResourceList();
    TechniquesResourceList::InitializeResourceList();
    // Equal addresses show that a repeated initialization keeps the same list object, so
    // references taken earlier still refer to it.
    EXPECT_EQ(&PlaybookModelsResourceList::GetResourceList(), &models);
    EXPECT_EQ(&PlaybooksResourceList::GetResourceList(), &playbooks);
    EXPECT_EQ(&TechniquesResourceList::GetResourceList(), &techniques);
}

TEST(ResourceLists, TheModelNamesAreTheOnesTheBuildPacksInTheirOrder) {
    const auto& models = PlaybookModelsResourceList::GetResourceList();
    EXPECT_EQ(models, GeneratorModelNames());
    EXPECT_EQ(std::set<std::string>(models.begin(), models.end()).size(), models.size()) << "no duplicates";
    EXPECT_EQ(models.front(), "10x10_Drill_Zone");
    EXPECT_EQ(models.back(), "TrainingLadder_20ft_x_20in");
    // The names are matched exactly, so their unusual spellings and the brackets have to stay as
    // they are.
    for (const std::string kept : {"SoccerBoysPlayer_RunR(1)", "SoccerGirlsKeeper_Netrual", "SoccerBall"}) {
        EXPECT_NE(std::find(models.begin(), models.end(), kept), models.end()) << kept;
    }
}

TEST(ResourceLists, TechniquesComeInBoyAndGirlPairsOfTwentyFiveTechniques) {
    const auto& list = TechniquesResourceList::GetResourceList();
    // An even size keeps list[i + 1] inside the list in the loop below.
    ASSERT_EQ(list.size() % 2, 0u);
    std::set<std::string> techniques;
    for (size_t i = 0; i < list.size(); i += 2) {
        ASSERT_TRUE(list[i].ends_with("_B_blu")) << list[i];
        // 6 is the length of "_B_blu": "DoubleSissors_B_blu" has 19 characters, of which the first
        // 13 remain. The suffix was asserted first, so the subtraction cannot wrap below zero.
        const std::string technique = list[i].substr(0, list[i].size() - 6);
        EXPECT_EQ(list[i + 1], technique + "_G_blu");
        EXPECT_FALSE(technique.empty());
        // The cast matters because isalnum is undefined for negative char values.
        for (const char c : technique) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << technique;
        techniques.insert(technique);
    }
    // 50 entries make 25 pairs, so 25 distinct names mean that no technique is repeated.
    EXPECT_EQ(techniques.size(), 25u);
    for (const std::string given :
         {"DoubleSissors", "FakeShotAcrossBody", "FakeShotToTheOutside", "InsideFootStepOver",
          "InsideHookTurn", "JugglingLacesOneBounce", "JugglingNoBounce", "OutsideHookTurn",
          "OutsideOutsideInsideInside", "PassingLaces", "PassingSIdeFoot", "ReverseVAndShieldTheBall",
          "SingleSissors", "SoleLateralRoll", "SoleOfFootDragBack", "SpinTurn", "VolleyInsideFoot",
          "VolleyLaces1", "VolleySideLaces"}) {
        EXPECT_EQ(techniques.count(given), 1u) << given;
    }
}

}  // namespace
}  // namespace kelv
