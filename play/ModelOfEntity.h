#pragma once
// The plain description of one model of the sport, and of its materials, as the sport definition
// gives them. The model pools keep one per pool; route sampling reads the frames of model
// sequences; ball events and posing read the attach offsets.

#include "platform/math/Math.h"
#include "play/XML3DModelRecords.h"

#include <memory>
#include <string>
#include <vector>

namespace kelv {

class ModelMaterial {
public:
    Color mAmbientColor = Colors::White;
    Color mDiffuseColor = Colors::White;
    Color mEmissiveColor = Colors::White;
    Color mSpecularColor = Colors::White;
    std::string mName;  // the shading mode
    std::string mOriginalName;
    std::string mUniqueName;

    // None for no record. A colour the record lacks stays white.
    static std::unique_ptr<ModelMaterial> CreateFromXML(const XML3DMaterial* record);
    void ApplyFromXML(const XML3DMaterial* record);
};

class ModelOfEntity {
public:
    // Both divided by VisualizationConversion::mModelImportScaling2DTo3DFactor when read.
    Vector3 mBallAttachOffset{0.f};
    Vector3 mCameraAttachOffset{0.f};
    std::string mFileName;
    std::vector<ModelMaterial> mMaterials;
    std::string mName;
    std::string mNickname;
    float mUniformScale = 1.f;

    // None for no record. An attach offset the record lacks stays zero.
    static std::unique_ptr<ModelOfEntity> CreateFromXML(const XML3DModel* record);
    void ApplyFromXML(const XML3DModel* record);
};

}  // namespace kelv
