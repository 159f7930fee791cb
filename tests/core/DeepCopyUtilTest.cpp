/*
 * Checks that DeepCopyUtil::DeepCopy returns a record that shares nothing with its source. A plain
 * value, a shared_ptr and a raw pointer go in, and a value, a shared_ptr and a unique_ptr come
 * back. A null pointer of either kind has to throw std::invalid_argument.
 */
#include "core/DeepCopyUtil.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace kelv {
namespace {

struct Record {
    std::string mName;
    std::vector<int> mValues;
};

TEST(DeepCopyUtil, ACopyIsIndependentOfItsSource) {
    Record source{"drill", {1, 2, 3}};
    Record copy = DeepCopyUtil::DeepCopy(source);
    // Both members change after the copy was taken, so a copy that still shared the vector would
    // show four values here.
    source.mValues.push_back(4);
    source.mName = "changed";
    EXPECT_EQ(copy.mName, "drill");
    EXPECT_EQ(copy.mValues, (std::vector<int>{1, 2, 3}));

    const auto shared = std::make_shared<Record>(Record{"plan", {5}});
    const std::shared_ptr<Record> sharedCopy = DeepCopyUtil::DeepCopy(shared);
    ASSERT_NE(sharedCopy, nullptr);
    EXPECT_NE(sharedCopy.get(), shared.get());
    EXPECT_EQ(sharedCopy->mName, "plan");

    // The source now reads "changed", so the copy made through the pointer must carry the state at
    // the time of the call.
    const Record* pointer = &source;
    const std::unique_ptr<Record> pointerCopy = DeepCopyUtil::DeepCopy(pointer);
    EXPECT_NE(pointerCopy.get(), pointer);
    EXPECT_EQ(pointerCopy->mName, "changed");
}

TEST(DeepCopyUtil, ANullSourceThrowsWithTheAppsText) {
    const Record* none = nullptr;
    try {
        (void)DeepCopyUtil::DeepCopy(none);
        FAIL() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "The source object must not be null");
    }
    EXPECT_THROW((void)DeepCopyUtil::DeepCopy(std::shared_ptr<Record>()), std::invalid_argument);
}

}  // namespace
}  // namespace kelv
