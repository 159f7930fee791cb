/*
 * Keeps a chosen option index and its caption, and builds the open list from scratch each time it
 * is shown. Show creates a blocker and a list under the root canvas, and their buttons lead back
 * here to Hide or Choose. mList doubles as the open state, so closing must reset it. Because the
 * list does not live under the drop-down's own object, disabling or destroying the drop-down has
 * to remove it explicitly.
 */
#include "platform/ui/Dropdown.h"

#include "platform/log/Log.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputBlocker.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>

namespace kelv {

namespace {
// Anchors on the parent's opposite corners with no extra size make the rectangle fill its parent,
// whatever the parent's size.
void Stretch(RectTransform& rect) {
    rect.SetAnchorMin(Vector2{0.f});
    rect.SetAnchorMax(Vector2{1.f});
    rect.SetSizeDelta(Vector2{0.f});
    rect.SetAnchoredPosition(Vector2{0.f});
}

// The reference is emptied at once, so IsExpanded is false before the object is really destroyed.
// An empty reference is accepted, which lets Hide run on a closed list.
void Discard(Ref<SceneObject>& ref) {
    if (SceneObject* object = ref.Get()) {
        object->SetActive(false);  // gone from the screen now, destroyed at the end of the frame
        object->Destroy();
    }
    ref.Reset();
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Options and value

int Dropdown::Clamp(int value) const {
    if (mOptions.empty()) return -1;
    // With three options, 7 becomes 2 and -5 becomes -1.
    return std::clamp(value, -1, static_cast<int>(mOptions.size()) - 1);
}

void Dropdown::ClearOptions() {
    mOptions.clear();
    mValue = -1;
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<std::string>& options) {
    // Appending keeps the existing indices, so mValue still names the same option.
    mOptions.insert(mOptions.end(), options.begin(), options.end());
    RefreshShownValue();
}

void Dropdown::SetValue(int value) {
    const int clamped = Clamp(value);
    // The clamped value is compared: with three options and value 2, SetValue(9) changes nothing
    // and raises no event.
    if (clamped == mValue) return;
    SetValueWithoutNotify(clamped);
    OnValueChanged.Invoke(mValue);
}

void Dropdown::SetValueWithoutNotify(int value) {
    mValue = Clamp(value);
    RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
    Text* caption = mCaptionText.Get();
    if (!caption) return;
    const bool chosen = mValue >= 0 && static_cast<size_t>(mValue) < mOptions.size();
    caption->SetText(chosen ? mOptions[static_cast<size_t>(mValue)] : std::string());
}

void Dropdown::SetCaptionText(Ref<Text> caption) {
    mCaptionText = std::move(caption);
    RefreshShownValue();
}

// ---------------------------------------------------------------------------------------------
// The open list

void Dropdown::OnPointerClick(const PointerEventData&) {
    if (!CanInteract()) return;
    if (IsExpanded()) {
        Hide();
    } else {
        Show();
    }
}

void Dropdown::Show() {
    if (IsExpanded() || !CanInteract()) return;
    Canvas* canvas = Canvas::RootCanvasOf(GetSceneObject());
    const RectTransform* self = GetComponent<RectTransform>();
    if (!canvas || !self) {
        Log::Warning(Format("Dropdown.Show: [{0}] needs a RectTransform and a canvas above it", GetName()));
        return;
    }
    Transform& root = canvas->GetTransform();
    // The click handlers belong to other objects, so they hold a weak reference and check it
    // instead of keeping a plain pointer to this drop-down.
    const Ref<Dropdown> weak = GetRef<Dropdown>();

    // The blocker is created before the list: the later sibling is drawn on top and hit first, so
    // rows get their presses and the blocker catches those outside the list.
    RectTransform* blocker = RectTransform::CreateObject("Blocker", &root);
    RectTransform* list = RectTransform::CreateObject("Dropdown List", &root);
    if (!blocker || !list) return;
    Stretch(*blocker);
    blocker->GetSceneObject().AddComponent<InputBlocker>();
    if (Button* close = blocker->GetSceneObject().AddComponent<Button>()) {
        close->OnClick.AddListener([weak] {
            if (Dropdown* d = weak.Get()) d->Hide();
        });
    }
    mBlocker = blocker->GetSceneObject().GetRef();
    mList = list->GetSceneObject().GetRef();

    // Below the drop-down, as wide as it; a root canvas spans the screen, so its lower-left
    // corner is the screen's origin.
    const Rect at = self->GetScreenRect();
    const float rowHeight = std::max(at.height, 1.f);
    list->SetAnchorMin(Vector2{0.f});
    list->SetAnchorMax(Vector2{0.f});
    // The pivot is the list's top-left corner, so it hangs down from the drop-down's lower edge.
    // For a drop-down at (100, 300), 200 wide and 40 high, three options give a list 200 by 120
    // that reaches down to y = 180.
    list->SetPivot(Vector2{0.f, 1.f});
    list->SetAnchoredPosition(Vector2{at.x, at.y});
    list->SetSizeDelta(Vector2{at.width, rowHeight * static_cast<float>(mOptions.size())});
    list->GetSceneObject().AddComponent<Image>();

    const Text* style = mItemText.Get();
    for (size_t i = 0; i < mOptions.size(); ++i) {
        RectTransform* row = RectTransform::CreateObject("Item " + std::to_string(i), &list->GetTransform());
        if (!row) return;
        row->SetAnchorMin(Vector2{0.f, 1.f});
        row->SetAnchorMax(Vector2{1.f, 1.f});
        row->SetPivot(Vector2{0.5f, 1.f});
        row->SetSizeDelta(Vector2{0.f, rowHeight});
        // Offsets count down from the list's top edge: with rows 40 high, row 2 starts at -80.
        row->SetAnchoredPosition(Vector2{0.f, -rowHeight * static_cast<float>(i)});
        row->GetSceneObject().AddComponent<Image>();
        if (Button* choose = row->GetSceneObject().AddComponent<Button>()) {
            const int index = static_cast<int>(i);
            choose->OnClick.AddListener([weak, index] {
                if (Dropdown* d = weak.Get()) d->Choose(index);
            });
        }
        // The label has no click handler of its own. A press on it climbs to the row, where the
        // button is found.
        if (RectTransform* labelRect = RectTransform::CreateObject("Item Label", &row->GetTransform())) {
            Stretch(*labelRect);
            if (Text* label = labelRect->GetSceneObject().AddComponent<Text>(mOptions[i])) {
                if (style) {
                    label->SetFontSize(style->GetFontSize());
                    label->SetColor(style->GetColor());
                    label->SetAlignment(style->GetAlignment());
                }
            }
        }
    }
}

void Dropdown::Hide() {
    Discard(mList);
    Discard(mBlocker);
}

std::vector<SceneObject*> Dropdown::GetItemObjects() const {
    std::vector<SceneObject*> rows;
    if (const SceneObject* list = mList.Get()) {
        const Transform& t = list->GetTransform();
        // Rows are the list's direct children, so anything else added directly under the list
        // would be returned as an option row.
        for (size_t i = 0; i < t.GetChildCount(); ++i) rows.push_back(&t.GetChild(i)->GetSceneObject());
    }
    return rows;
}

void Dropdown::Choose(int index) {
    // The value is set first, so OnValueChanged handlers run while the list is still open.
    // Choosing the current option closes the list without an event.
    SetValue(index);
    Hide();
}

void Dropdown::OnDestroy() {
    // In a teardown the list goes with everything else.
    const Engine* engine = Engine::Current();
    if (engine && !engine->IsTearingDown()) Hide();
}

void Dropdown::OnDisable() {
    Hide();
    Selectable::OnDisable();
}

}  // namespace kelv
