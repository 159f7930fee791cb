#pragma once
// A field box: the play's own, or one of the page's boxes that play building may choose instead.
// Its 2D extent drives how the play maps onto the field; `mFieldMarkingsName` names the field's
// model pool.

#include "platform/math/Math.h"
#include "platform/scene/Ref.h"
#include "play/EntityBase.h"
#include "play/XMLPlaybookContainer.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kelv {

class SceneObject;

class EntityBox : public EntityBase {
public:
    EntityBox() : EntityBase(EntityKind::Box) {}
    // Copies every value but the model.
    EntityBox(const EntityBox& other);
    EntityBox& operator=(const EntityBox& other);

    // None for no record, and for a box that lacks its cell grid, coordinates or a colour.
    static std::unique_ptr<EntityBox> CreateFromXML(const XMLEntityBox* record, std::string* error = nullptr);
    bool ApplyFromXML(const XMLEntityBox& record, std::string* error = nullptr);

    static Vector3 GetModelImportScaleCorrection();

    int32_t m2DCellGridX = 0;
    int32_t m2DCellGridY = 0;
    Vector2 m2DCoordsMax{0.f};  // (xMax, yMax)
    Vector2 m2DCoordsMin{0.f};  // (xMin, yMin)
    Color mColor{0.f, 0.f, 0.f, 0.f};
    Color mFillColor{0.f, 0.f, 0.f, 0.f};
    std::string mFieldMarkingsName;
    int32_t mFieldStartingYardline = 0;  // in yards
    int32_t mFillType = 0;
    int32_t mLineWidthIndex = 0;
    int32_t mNumFieldYardsVisible = 0;
    bool mIsLineDashed = false;
    bool mShowFieldMarkings = false;
    bool mShowFieldNumbers = false;
    std::string mName;
    bool mVisible = true;
    Ref<SceneObject> mActiveModel;

private:
    void CopyValues(const EntityBox& other);
};

}  // namespace kelv
