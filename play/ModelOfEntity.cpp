/*
 * Copies parsed XML model and material records into plain objects the play can keep, with defaults
 * where a record leaves an optional value out. CreateFromXML allocates an object and hands it to
 * ApplyFromXML, which also works on an object that already exists. Applying a model applies its
 * material records in turn, in record order.
 */
#include "play/ModelOfEntity.h"

#include "play/EntityReading.h"
#include "play/VisualizationConversion.h"

namespace kelv {

namespace {

// An absent value gives `fallback`; a present one passes its components on unscaled, in x, y, z, w
// order.
Color C4(const std::optional<XMLVector4f>& v, Color fallback) {
    return v ? Color(v->mX, v->mY, v->mZ, v->mW) : fallback;
}

}  // namespace

std::unique_ptr<ModelMaterial> ModelMaterial::CreateFromXML(const XML3DMaterial* record) {
    if (!record) return nullptr;
    auto material = std::make_unique<ModelMaterial>();
    material->ApplyFromXML(record);
    return material;
}

void ModelMaterial::ApplyFromXML(const XML3DMaterial* record) {
    if (!record) return;
    mAmbientColor = C4(record->mAmbientColor, Colors::White);
    mDiffuseColor = C4(record->mDiffuseColor, Colors::White);
    // The record's fourth component is ignored: (0.2, 0.3, 0.4, 0) becomes a colour with alpha 1.
    mEmissiveColor = record->mEmissiveColor ? Color(record->mEmissiveColor->mX, record->mEmissiveColor->mY,
                                                    record->mEmissiveColor->mZ, 1.f)
                                            : Colors::White;
    mSpecularColor = C4(record->mSpecularColor, Colors::White);
    mName = entityread::Text(record->mName);
    mOriginalName = entityread::Text(record->mOriginalName);
    mUniqueName = entityread::Text(record->mUniqueName);
}

std::unique_ptr<ModelOfEntity> ModelOfEntity::CreateFromXML(const XML3DModel* record) {
    if (!record) return nullptr;
    auto model = std::make_unique<ModelOfEntity>();
    model->ApplyFromXML(record);
    return model;
}

void ModelOfEntity::ApplyFromXML(const XML3DModel* record) {
    if (!record) return;
    // Brings the offsets to 3D units, so it must not be zero; `mUniformScale` below is copied
    // undivided.
    const float divisor = VisualizationConversion::mModelImportScaling2DTo3DFactor;
    mBallAttachOffset = entityread::V3(record->mBallAttachOffset) / divisor;
    mCameraAttachOffset = entityread::V3(record->mCameraAttachOffset) / divisor;
    mFileName = entityread::Text(record->mFileName);
    mName = entityread::Text(record->mName);
    mNickname = entityread::Text(record->mNickname);
    mUniformScale = record->mUniformScale;
    // Cleared first so that applying a second record replaces the materials instead of adding to
    // them.
    mMaterials.clear();
    if (record->mMaterials) {
        for (const XML3DMaterial& m : record->mMaterials->mMaterials) {
            ModelMaterial material;
            material.ApplyFromXML(&m);
            mMaterials.push_back(std::move(material));
        }
    }
}

}  // namespace kelv
