/*
 * Small helpers for dialogs whose parts are wired by a scene. Each looks up its reference at the
 * time of use and does nothing when the part is missing, so callers need no checks of their own.
 */
#include "widgets/ModalPopupSupport.h"

#include "core/VString.h"
#include "platform/log/Log.h"
#include "platform/ui/RectTransform.h"

#include <exception>

namespace kelv {

std::string ModalPopupSupport::TextOrEmpty(std::string_view text) {
    // Text that counts as blank becomes truly empty.
    return VString::IsBlank(text) ? std::string() : std::string(text);
}

void ModalPopupSupport::SetText(const Ref<Text>& label, const std::string& text) {
    if (Text* t = label.Get()) t->SetText(text);
}

void ModalPopupSupport::SetActive(const Ref<SceneObject>& object, bool active) {
    if (SceneObject* o = object.Get()) o->SetActive(active);
}

void ModalPopupSupport::WireButton(const Ref<Button>& button, std::function<void()> action,
                                   std::function<void()> close) {
    Button* b = button.Get();
    if (!b) return;
    // Replaces instead of adding, so wiring a button again does not also run the earlier action.
    b->OnClick.RemoveAllListeners();
    b->OnClick.AddListener([action = std::move(action), close = std::move(close)] {
        if (action) {
            // Failures are logged and stopped here so that the close step below still runs.
            try {
                action();
            } catch (const std::exception& e) {
                Log::Error(Format("ModalPopup: a button action failed [{0}]", e.what()));
            } catch (...) {
                Log::Error("ModalPopup: a button action failed [unknown exception]");
            }
        }
        if (close) close();
    });
}

void ModalPopupSupport::PlaceOnTop(Component& dialog) {
    // Objects without a RectTransform keep their place among their siblings.
    if (RectTransform::Of(dialog.GetSceneObject())) dialog.GetTransform().SetAsLastSibling();
}

void ModalPopupSupport::PlaceOnTop(const Ref<SceneObject>& container) {
    SceneObject* object = container.Get();
    if (object && RectTransform::Of(*object)) object->GetTransform().SetAsLastSibling();
}

}  // namespace kelv
