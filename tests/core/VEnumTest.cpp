/*
 * Exercises the conversion between enumeration values and texts, driven by a table of names that
 * is specialised for each enumeration. The sample enumeration has unused numbers between its
 * values and two names for the number 7, so that gaps and aliases are both covered. Parsing takes
 * a name or a number and checks it against the table; writing goes from the value back to a name.
 */
#include "core/VEnum.h"

#include <gtest/gtest.h>

namespace kelv {

// An enumeration with gaps and an alias, as the app's own ones have.
enum class SampleActionEnum { Unknown = 0, OpenedFile = 1, ClosedFile = 3, Shared = 7, Legacy = 7 };

template <>
struct EnumNames<SampleActionEnum> {
    using E = SampleActionEnum;
    // The order matters: Shared and Legacy are both 7, and the name written for 7 is the one
    // listed first. Swapping them would make GetName return Legacy, while parsing would still
    // accept either.
    static constexpr EnumEntry<E> Entries[] = {
        {E::Unknown, "Unknown"}, {E::OpenedFile, "OpenedFile"}, {E::ClosedFile, "ClosedFile"},
        {E::Shared, "Shared"},   {E::Legacy, "Legacy"},
    };
};

namespace {

using E = SampleActionEnum;

TEST(VEnum, TryParseStringAcceptsOnlyNamesAndNumbersOfDefinedValues) {
    struct Case {
        const char* text;
        bool ok;
        E value;
    };
    const Case cases[] = {
        {"OpenedFile", true, E::OpenedFile},
        {" ClosedFile ", true, E::ClosedFile},
        {"Legacy", true, E::Shared},  // an alias names the same value
        {"3", true, E::ClosedFile},
        {"+7", true, E::Shared},
        {"openedfile", false, E::Unknown},  // exact case
        {"2", false, E::Unknown},           // a number between defined values
        {"99", false, E::Unknown},
        {"-1", false, E::Unknown},
        {"OpenedFile, ClosedFile", false, E::Unknown},  // a comma list of names
        {"OpenedFile,", false, E::Unknown},
        {"", false, E::Unknown},
        {"Opened File", false, E::Unknown},
    };
    for (const Case& c : cases) {
        // Starts at a value other than Unknown, so that finding Unknown after a failure proves the
        // call wrote it.
        E result = E::Shared;
        EXPECT_EQ(VEnum::TryParseString(E::Unknown, c.text, result), c.ok) << "[" << c.text << "]";
        EXPECT_EQ(result, c.value) << "[" << c.text << "]";  // cleared on failure
    }
}

TEST(VEnum, TryParseIntAcceptsOnlyDefinedValues) {
    struct Case {
        const char* text;
        bool ok;
        E value;
    };
    // The name Shared is refused here although TryParseString takes names, so this call suits
    // fields that must hold a number. Blanks around the number are allowed, a decimal point is
    // not.
    const Case cases[] = {
        {"0", true, E::Unknown},    {"1", true, E::OpenedFile}, {" 7 ", true, E::Shared},
        {"2", false, E::Unknown},   {"8", false, E::Unknown},   {"Shared", false, E::Unknown},
        {"1.0", false, E::Unknown},
    };
    for (const Case& c : cases) {
        // No row expects ClosedFile, so each row proves that the result was written, on success
        // and failure alike.
        E result = E::ClosedFile;
        EXPECT_EQ(VEnum::TryParseInt(E::Unknown, c.text, result), c.ok) << "[" << c.text << "]";
        EXPECT_EQ(result, c.value) << "[" << c.text << "]";
    }
}

TEST(VEnum, NamesAreWrittenWithTheFirstNameOfAValue) {
    EXPECT_EQ(VEnum::GetName(E::ClosedFile), "ClosedFile");
    EXPECT_EQ(VEnum::GetName(E::Legacy), "Shared");
    // A value in a gap has no name and gives an empty text rather than its number.
    EXPECT_EQ(VEnum::GetName(static_cast<E>(2)), "");
    EXPECT_TRUE(VEnum::IsDefined(E::Shared));
    EXPECT_FALSE(VEnum::IsDefined(static_cast<E>(5)));
}

}  // namespace
}  // namespace kelv
