#pragma once
// A prop of the play (a cone, a goal), or one of the sport's static models made into a prop. Placed
// once by its component; `mPlacement` says in which space.

#include "platform/math/Math.h"
#include "platform/scene/Ref.h"
#include "play/EntityBase.h"
#include "play/XMLPlaybookContainer.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kelv {

class SceneObject;

class EntityProp : public EntityBase {
public:
    enum class PlacementEnum {
        Field = 0,  // in the play's 2D space
        World = 1,  // in world space (the sport's static models)
        Zero = 2,   // at the origin
    };

    EntityProp() : EntityBase(EntityKind::Prop) {}
    EntityProp(const EntityProp&) = delete;
    EntityProp& operator=(const EntityProp&) = delete;

    // None for no record, and for a prop that lacks one of its 2D vectors, its 3D scale or a colour.
    // The document's ThreeDColor is not read: the colour comes from Color.
    static std::unique_ptr<EntityProp> CreateFromXML(const XMLEntityProp* record,
                                                     std::string* error = nullptr);
    bool ApplyFromXML(const XMLEntityProp& record, std::string* error = nullptr);
    // A prop with the defaults (for the sport's static models).
    static std::unique_ptr<EntityProp> CreateEmptyProp();

    PlacementEnum GetPlacement() const { return mPlacement; }
    // Takes only the three placements; any other value leaves the placement unchanged.
    void SetPlacement(int value);
    void SetPlacement(PlacementEnum value) { SetPlacement(static_cast<int>(value)); }

    static Vector3 GetModelImportScaleCorrection();

    Vector2 m2DOffsetScale{0.f};
    Vector2 m2DScale{0.f};
    Vector2 m2DScaleCenter{0.f};
    Vector2 m2DTruePosition{0.f};
    Vector2 m2DVisualPosition{0.f};  // the prop's position
    float m3DElevation = 0.f;        // height in 3D units
    std::string m3DModelName;
    float m3DRotationInRadians = 0.f;  // the component turns the prop by -57.29578 x this, in degrees
    Vector3 m3DScale{0.f};
    Color mColor{0.f, 0.f, 0.f, 0.f};
    Color mFillColor{0.f, 0.f, 0.f, 0.f};
    int32_t mFontSize = 0;
    int32_t mSymbolIndex = 0;
    int32_t mSymbolSize = 0;
    std::string mInitials;
    std::string mName;
    bool mVisible = false;
    Ref<SceneObject> mActiveModel;
    PlacementEnum mPlacement = PlacementEnum::Field;
};

}  // namespace kelv
