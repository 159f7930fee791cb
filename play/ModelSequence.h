#pragma once
// A model sequence of the sport: frames (models) shown in turn as an entity travels, running once
// over `mStride` 3D units. Waypoints of sequence type link one (play building); route sampling
// picks the frame by distance travelled.

#include "platform/math/Math.h"
#include "play/ModelOfEntity.h"
#include "play/XML3DModelRecords.h"

#include <memory>
#include <string>
#include <vector>

namespace kelv {

class ModelSequence {
public:
    Vector3 mCameraAttachOffset{0.f};
    std::string mName;
    std::string mNickname;
    std::vector<ModelOfEntity> mSequence;  // the frames, in order
    float mStride = 0.f;

    // None for no record, and for a record without its CameraAttachOffset (which the sequence
    // cannot do without); `error` then says which.
    static std::unique_ptr<ModelSequence> CreateFromXML(const XML3DModelSequence* record,
                                                        std::string* error = nullptr);
    // False, changing nothing, when the record lacks CameraAttachOffset.
    bool ApplyFromXML(const XML3DModelSequence* record, std::string* error = nullptr);
};

}  // namespace kelv
