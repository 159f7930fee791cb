/*
 * Plain data holders for 3D content, nested as the elements are: groups hold lists, lists hold
 * models, and a model holds its materials. They do no checking or conversion. An empty optional
 * means the value was not given, which differs from a given but empty one, so readers must test
 * each level before going deeper.
 */
#pragma once
// The model records shared by the sport definition and the sport configuration: model groups,
// models with their materials, model sequences, and lights.

#include "play/XMLValueRecords.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kelv {

// <Material>
struct XML3DMaterial {
    std::optional<std::string> mOriginalName;
    std::optional<std::string> mUniqueName;
    std::optional<std::string> mName;
    std::optional<XMLVector4f> mAmbientColor;
    std::optional<XMLVector4f> mDiffuseColor;
    // Three components, where the other colours have four.
    std::optional<XMLVector3f> mEmissiveColor;
    std::optional<XMLVector4f> mSpecularColor;
};

// <Materials>
struct XML3DMaterials {
    std::optional<std::string> mName;
    // An empty vector is the only sign of no materials; there is no separate absent state.
    std::vector<XML3DMaterial> mMaterials;
};

// <Model>
struct XML3DModel {
    std::optional<std::string> mName;
    std::optional<std::string> mNickname;
    // Not optional, so 0 stands both for a missing scale and for a written 0.
    float mUniformScale = 0.f;
    std::optional<std::string> mFileName;
    std::optional<XML3DMaterials> mMaterials;
    std::optional<XMLVector3f> mBallAttachOffset;
    std::optional<XMLVector3f> mCameraAttachOffset;
};

// <Models>
struct XML3DModels {
    std::optional<std::string> mName;
    std::vector<XML3DModel> mModels;
};

// <ModelSequence>
struct XML3DModelSequence {
    std::optional<std::string> mName;
    std::optional<std::string> mNickname;
    std::optional<XMLVector3f> mCameraAttachOffset;
    // The models lie two levels down, in mSequence->mModels, so check mSequence first.
    std::optional<XML3DModels> mSequence;
    // As with mUniformScale, a missing stride cannot be told from 0.
    float mStride = 0.f;
};

// <ModelSequences>
struct XML3DModelSequences {
    std::optional<std::string> mName;
    std::vector<XML3DModelSequence> mSequences;
};

// <ThreeDModel>
struct XMLThreeDModel {
    std::optional<XML3DModel> mModel;
};

// <TwoDModel>
struct XMLTwoDModel {
    std::optional<XML3DModel> mModel;
};

// <Light>
struct XML3DLight {
    std::optional<std::string> mName;
    // A light that says nothing about its state counts as off.
    bool mOn = false;
    std::optional<std::string> mType;
    std::optional<XMLVector3f> mDirection;
    std::optional<XMLVector3f> mPosition;
    std::optional<XMLVector4f> mAmbientColor;
    std::optional<XMLVector4f> mDiffuseColor;
    std::optional<XMLVector3f> mEmissiveColor;
    std::optional<XMLVector4f> mSpecularColor;
};

// <AmbientLight>
struct XML3DAmbientLight {
    std::optional<XML3DLight> mAmbientLight;
};

// <DynamicLights>
struct XML3DDynamicLights {
    std::vector<XML3DLight> mDynamicLights;
};

// <Lights>
struct XML3DLights {
    std::optional<std::string> mName;
    // Holds a further optional inside, so both must be set before the ambient light can be read.
    std::optional<XML3DAmbientLight> mAmbientLight;
    std::optional<XML3DDynamicLights> mDynamicLights;
};

}  // namespace kelv
