/*
 * Builds a model sequence from its XML record, reading each frame through
 * ModelOfEntity::ApplyFromXML and refusing a record that lacks its camera offset.
 */
#include "play/ModelSequence.h"

#include "play/EntityReading.h"
#include "play/VisualizationConversion.h"
#include "play/XMLDataDefinitions.h"

namespace kelv {

std::unique_ptr<ModelSequence> ModelSequence::CreateFromXML(const XML3DModelSequence* record,
                                                            std::string* error) {
    if (!record) return nullptr;
    auto sequence = std::make_unique<ModelSequence>();
    // A refused record drops the half-made object, so a caller gets a usable sequence or none.
    if (!sequence->ApplyFromXML(record, error)) return nullptr;
    return sequence;
}

bool ModelSequence::ApplyFromXML(const XML3DModelSequence* record, std::string* error) {
    // No record counts as success and leaves the sequence as it was, whereas CreateFromXML answers
    // it with none.
    if (!record) return true;
    // Checked before the first assignment, so a refusal leaves earlier values whole.
    if (!entityread::Require(error, "ModelSequence", record->mName,
                             {{record->mCameraAttachOffset.has_value(),
                               XMLDataDefinitions::XML3DModelSequenceCameraAttachOffsetElementName}})) {
        return false;
    }
    const float divisor = VisualizationConversion::mModelImportScaling2DTo3DFactor;
    mCameraAttachOffset = entityread::V3(record->mCameraAttachOffset) / divisor;
    mName = entityread::Text(record->mName);
    mNickname = entityread::Text(record->mNickname);
    // Divided like the offset, so that both are in 3D units.
    mStride = record->mStride / divisor;
    mSequence.clear();
    if (record->mSequence) {
        for (const XML3DModel& model : record->mSequence->mModels) {
            ModelOfEntity frame;
            frame.ApplyFromXML(&model);
            mSequence.push_back(std::move(frame));
        }
    }
    return true;
}

}  // namespace kelv
