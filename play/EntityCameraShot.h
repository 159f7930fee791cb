#pragma once
// A camera view stored with the play; the camera-shot manager turns it into a view of the scene.

#include "platform/math/Math.h"
#include "play/XMLPlaybookContainer.h"

#include <memory>
#include <string>

namespace kelv {

class EntityPlay;

class EntityCameraShot {
public:
    EntityCameraShot() = default;
    // Copies every value but the play.
    EntityCameraShot(const EntityCameraShot& other) { CopyContents(other); }
    EntityCameraShot& operator=(const EntityCameraShot& other) {
        if (this != &other) CopyContents(other);
        return *this;
    }
    void CopyContents(const EntityCameraShot& other);

    // None for no record, and for a shot that lacks one of its 2D vectors or its colour.
    static std::unique_ptr<EntityCameraShot> CreateFromXML(const XMLEntityCameraShot* record,
                                                           std::string* error = nullptr);
    bool ApplyFromXML(const XMLEntityCameraShot& record, std::string* error = nullptr);
    void SetPlay(EntityPlay* play) { mPlay = play; }

    Vector2 m2DOffsetScale{0.f};
    Vector2 m2DScale{0.f};
    Vector2 m2DScaleCenter{0.f};
    Vector2 m2DTrueCameraPosition{0.f};
    Vector2 m2DTrueLookAtVector{0.f};
    Vector2 m2DVisualCameraPosition{0.f};
    Vector2 m2DVisualLookAtVector{0.f};
    float m3DAspectRatio = 0.f;
    float m3DCameraElevation = 0.f;
    float m3DFieldOfViewInRadians = 0.f;
    float m3DLookAtElevation = 0.f;
    Color mColor{0.f, 0.f, 0.f, 0.f};
    std::string mDescription;
    bool mIsDefault = false;
    std::string mName;
    bool mVisible = true;
    EntityPlay* mPlay = nullptr;
};

}  // namespace kelv
