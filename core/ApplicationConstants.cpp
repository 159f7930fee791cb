/*
 * Checks while compiling that constants which repeat one another still agree, so a mismatch stops
 * the build. It adds nothing that runs.
 */
#include "core/ApplicationConstants.h"

namespace kelv {

namespace {

// The size test comes first, so that `head` fits and substr stays in range. "Templates/" and
// "DaisController" have 10 + 14 characters, and the full path must have 24.
constexpr bool IsJoined(std::string_view whole, std::string_view head, std::string_view tail) {
    return whole.size() == head.size() + tail.size() && whole.substr(0, head.size()) == head &&
           whole.substr(head.size()) == tail;
}

using AC = ApplicationConstants;

// Template look-ups go by these full resource paths; they must stay the folder plus the name.
static_assert(IsJoined(AC::FullyQualifiedTemplateCameraShotButtonName,
                       AC::TemplateSceneObjectResourceDirectory, AC::TemplateCameraShotButtonName));
static_assert(IsJoined(AC::FullyQualifiedTemplateMediaButtonName, AC::TemplateSceneObjectResourceDirectory,
                       AC::TemplateMediaButtonName));
static_assert(IsJoined(AC::FullyQualifiedTemplateObjectDaisName, AC::TemplateSceneObjectResourceDirectory,
                       AC::TemplateDaisSceneObjectName));
static_assert(IsJoined(AC::FullyQualifiedTemplateObjectRouteName, AC::TemplateSceneObjectResourceDirectory,
                       AC::TemplateRouteSceneObjectName));
static_assert(IsJoined(AC::FullyQualifiedTemplateObjectTrailName, AC::TemplateSceneObjectResourceDirectory,
                       AC::TemplateTrailSceneObjectName));
// Guards only the unknown type's place at the end, not the order of the nine before it.
static_assert(AC::KnownAssetExtensions.back() == AC::UnknownAssetTypeExtension);

}  // namespace

}  // namespace kelv
