#pragma once
// Version comparisons: asset versions (packed date-times) and app versions (major and minor as
// decimal texts).

#include <string_view>

namespace kelv {

class VVersion {
public:
    VVersion() = delete;

    // False when lhs is blank; true when rhs is blank; otherwise whether lhs is a later packed
    // date-time than rhs (a side that is not a packed date-time, such as "0", gives false).
    static bool IsAssetVersionGreaterThan(std::string_view lhsText, std::string_view rhsText);

    // Whether version majorLHS.minorLHS is greater than majorRHS.minorRHS. A blank left major is
    // never greater; a blank right major or minor loses to any left one; numbers compare as
    // VMath::CompareInts does. The sign-in screen's minimum-version gate uses it.
    static bool IsAppVersionGreater(std::string_view majorLHS, std::string_view minorLHS,
                                    std::string_view majorRHS, std::string_view minorRHS);
};

}  // namespace kelv
