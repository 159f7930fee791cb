/*
 * Decides which of two versions is newer, settling blank sides first and leaving the rest to the
 * packed-date and integer comparisons. The left side is tested first, so two blank versions give
 * false.
 */
#include "core/VVersion.h"

#include "core/VDateTime.h"
#include "core/VMath.h"
#include "core/VString.h"

namespace kelv {

bool VVersion::IsAssetVersionGreaterThan(std::string_view lhsText, std::string_view rhsText) {
    if (VString::IsBlank(lhsText)) {
        return false;
    }
    if (VString::IsBlank(rhsText)) {
        return true;
    }
    // Comparing with True turns every other result into false.
    return VDateTime::ComparePackedDates(lhsText, rhsText, VDateTime::ComparisonEnum::GreaterThan) ==
           VDateTime::ComparisonResultsEnum::True;
}

bool VVersion::IsAppVersionGreater(std::string_view majorLHS, std::string_view minorLHS,
                                   std::string_view majorRHS, std::string_view minorRHS) {
    using C = VMath::ComparisonEnum;
    if (VString::IsBlank(majorLHS)) {
        return false;
    }
    if (VString::IsBlank(majorRHS) || VMath::CompareInts(majorLHS, majorRHS, C::GreaterThan)) {
        return true;
    }
    if (VMath::CompareInts(majorLHS, majorRHS, C::LessThan)) {
        return false;
    }
    if (VString::IsBlank(minorLHS)) {
        return false;
    }
    if (VString::IsBlank(minorRHS)) {
        return true;
    }
    // Reached only with equal majors and both minors present: 2.15 against 2.9 compares 15 with 9
    // as numbers and gives true.
    return VMath::CompareInts(minorLHS, minorRHS, C::GreaterThan);
}

}  // namespace kelv
