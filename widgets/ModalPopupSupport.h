#pragma once
// What the modal dialogs share (the message dialog, the progress dialog, the wait dialog and the
// colour picker): blank texts shown as empty, parts that may be absent, wiring a button to an
// action followed by closing, and bringing a dialog to the front.

#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

#include <functional>
#include <string>
#include <string_view>

namespace kelv {

class ModalPopupSupport {
public:
    ModalPopupSupport() = delete;

    // The text, or empty text when it is blank (empty or white space only).
    static std::string TextOrEmpty(std::string_view text);
    // Each skips a part that is absent.
    static void SetText(const Ref<Text>& label, const std::string& text);
    static void SetActive(const Ref<SceneObject>& object, bool active);

    // Replaces the button's runtime listeners (the scene's own stay) by one press handler that runs
    // `action` when given and then `close`. One handler rather than two, so that the dialog closes
    // even when the action configures the same dialog anew (which replaces these listeners): the
    // press always ends with the dialog closed. An action that throws is logged and the dialog
    // still closes.
    static void WireButton(const Ref<Button>& button, std::function<void()> action,
                           std::function<void()> close);

    // Moves the dialog's own interface rectangle, then the container's, to the end of its parent's
    // children, so that it draws above its siblings (dialogs shown earlier under the same parent
    // included). Skips what has no interface rectangle.
    static void PlaceOnTop(Component& dialog);
    static void PlaceOnTop(const Ref<SceneObject>& container);
};

}  // namespace kelv
