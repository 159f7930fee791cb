/*
 * Gives each document record a constant table whose rows tie one XML name to one member through a
 * compile-time member pointer. Attr rows stand for attributes, Elem rows for a single child
 * element and List rows for a repeated child collected in a container. The loaders start from the
 * table of a root record and reach the others through the member types, for instance from
 * XMLPlaybookContainer by pages, plays, routes and waypoints to XMLVector2f. The tables hold no
 * changing state. A new member stays at its starting value until it has a row here.
 */
#pragma once
// The binding table of every document record: element and attribute names to members. Leaf
// records come first so that each table is complete before a record that holds it. Internal to
// the document loaders.

#include "play/XMLBinding.h"
#include "play/XMLConfigurationContainer.h"
#include "play/XMLDataDefinitions.h"
#include "play/XMLGameContainer.h"
#include "play/XMLPlaybookContainer.h"

namespace kelv::xmlbind {

using D = XMLDataDefinitions;

// Both coordinates are attributes of one element, so a point with x 3.5 and y 20 needs no child
// elements. Positions, offsets and scales of the playbook entities share this table, and a change
// here reaches all of them.
template <>
struct XMLBinding<XMLVector2f> {
    // The array takes its length from its rows, so adding one needs no count to be updated. Being
    // static constexpr, it is implicitly inline, and several source files can include the header
    // without duplicate definitions.
    static constexpr XMLField<XMLVector2f> kFields[] = {
        Attr<&XMLVector2f::mX>(D::XMLVector2fXAttributeName),
        Attr<&XMLVector2f::mY>(D::XMLVector2fYAttributeName),
    };
};

// A record type apart from XMLVector2f with name constants of its own, so renaming an attribute
// for one leaves the other alone. A box uses it for its cell grid.
template <>
struct XMLBinding<XMLVector2i> {
    static constexpr XMLField<XMLVector2i> kFields[] = {
        Attr<&XMLVector2i::mX>(D::XMLVector2iXAttributeName),
        Attr<&XMLVector2i::mY>(D::XMLVector2iYAttributeName),
    };
};

// Serves colours as well as three-axis scales: both mColor and m3DScale of a ball are read through
// it. A limit that suits colours, such as 0 to 1, would therefore also restrict scales if it were
// put here.
template <>
struct XMLBinding<XMLVector3f> {
    static constexpr XMLField<XMLVector3f> kFields[] = {
        Attr<&XMLVector3f::mX>(D::XMLVector3fXAttributeName),
        Attr<&XMLVector3f::mY>(D::XMLVector3fYAttributeName),
        Attr<&XMLVector3f::mZ>(D::XMLVector3fZAttributeName),
    };
};

// Repeats the first three coordinates instead of reusing the rows of XMLVector3f, because a member
// pointer in a row belongs to one record type. A change to the shorter vector has to be made here
// separately.
template <>
struct XMLBinding<XMLVector4f> {
    static constexpr XMLField<XMLVector4f> kFields[] = {
        Attr<&XMLVector4f::mX>(D::XMLVector4fXAttributeName),
        Attr<&XMLVector4f::mY>(D::XMLVector4fYAttributeName),
        Attr<&XMLVector4f::mZ>(D::XMLVector4fZAttributeName),
        Attr<&XMLVector4f::mW>(D::XMLVector4fWAttributeName),
    };
};

// Four attributes give the limits of a rectangle. No row compares them, so a box with a minimum of
// 10 and a maximum of 4 is bound just as written, and its width works out as -6.
template <>
struct XMLBinding<XMLBox2f> {
    static constexpr XMLField<XMLBox2f> kFields[] = {
        Attr<&XMLBox2f::mXMin>(D::XMLBox2fXMinAttributeName),
        Attr<&XMLBox2f::mYMin>(D::XMLBox2fYMinAttributeName),
        Attr<&XMLBox2f::mXMax>(D::XMLBox2fXMaxAttributeName),
        Attr<&XMLBox2f::mYMax>(D::XMLBox2fYMaxAttributeName),
    };
};

// The font's mName is an attribute, while mFaceName is a separate child element. They are
// independent, and filling one does not fill the other.
template <>
struct XMLBinding<XMLFont> {
    // Height and size are also two separate rows. mSize is bound through the constant spelled
    // FontSize, the one to look for when tracing that value in a document.
    static constexpr XMLField<XMLFont> kFields[] = {
        Attr<&XMLFont::mName>(D::XMLFontNameAttributeName),
        Elem<&XMLFont::mCharSet>(D::XMLFontCharSetElementName),
        Elem<&XMLFont::mClipPrecision>(D::XMLFontClipPrecisionElementName),
        Elem<&XMLFont::mEscapement>(D::XMLFontEscapementElementName),
        Elem<&XMLFont::mFaceName>(D::XMLFontFaceNameElementName),
        Elem<&XMLFont::mHeight>(D::XMLFontHeightElementName),
        Elem<&XMLFont::mIsLogicalFont>(D::XMLFontIsLogicalFontElementName),
        Elem<&XMLFont::mItalic>(D::XMLFontItalicElementName),
        Elem<&XMLFont::mOrientation>(D::XMLFontOrientationElementName),
        Elem<&XMLFont::mOutPrecision>(D::XMLFontOutPrecisionElementName),
        Elem<&XMLFont::mPitchAndFamily>(D::XMLFontPitchAndFamilyElementName),
        Elem<&XMLFont::mQuality>(D::XMLFontQualityElementName),
        Elem<&XMLFont::mSize>(D::XMLFontFontSizeElementName),
        Elem<&XMLFont::mStrikeOut>(D::XMLFontStrikeOutElementName),
        Elem<&XMLFont::mUnderline>(D::XMLFontUnderlineElementName),
        Elem<&XMLFont::mWeight>(D::XMLFontWeightElementName),
        Elem<&XMLFont::mWidth>(D::XMLFontWidthElementName),
    };
};

// The member mName does not hold the material's name: it is filled from the shading mode element.
// The names that identify a material are the two attributes, mOriginalName and mUniqueName.
template <>
struct XMLBinding<XML3DMaterial> {
    static constexpr XMLField<XML3DMaterial> kFields[] = {
        Attr<&XML3DMaterial::mOriginalName>(D::XML3DMaterialOriginalNameAttributeName),
        Attr<&XML3DMaterial::mUniqueName>(D::XML3DMaterialUniqueNameAttributeName),
        Elem<&XML3DMaterial::mName>(D::XML3DMaterialShadingModeElementName),
        Elem<&XML3DMaterial::mAmbientColor>(D::XML3DMaterialAmbientColorElementName),
        Elem<&XML3DMaterial::mDiffuseColor>(D::XML3DMaterialDiffuseColorElementName),
        Elem<&XML3DMaterial::mEmissiveColor>(D::XML3DMaterialEmissiveColorElementName),
        Elem<&XML3DMaterial::mSpecularColor>(D::XML3DMaterialSpecularColorElementName),
    };
};

// The usual shape of a group: a name attribute on the wrapper, then one repeated child per entry.
// The name belongs to the group, and each material has its own.
template <>
struct XMLBinding<XML3DMaterials> {
    static constexpr XMLField<XML3DMaterials> kFields[] = {
        Attr<&XML3DMaterials::mName>(D::XML3DMaterialsNameAttributeName),
        List<&XML3DMaterials::mMaterials>(D::XML3DMaterialsMaterialElementName),
    };
};

// Comes after the materials tables because a model contains a materials group. mUniformScale is
// bound to the element whose constant says just Scale, a single value for the model where playbook
// balls and props have three factors.
template <>
struct XMLBinding<XML3DModel> {
    static constexpr XMLField<XML3DModel> kFields[] = {
        Attr<&XML3DModel::mName>(D::XML3DModelNameAttributeName),
        Attr<&XML3DModel::mNickname>(D::XML3DModelNicknameAttributeName),
        Elem<&XML3DModel::mUniformScale>(D::XML3DModelScaleElementName),
        Elem<&XML3DModel::mFileName>(D::XML3DModelFileNameElementName),
        Elem<&XML3DModel::mMaterials>(D::XML3DModelMaterialsElementName),
        Elem<&XML3DModel::mBallAttachOffset>(D::XML3DModelBallAttachOffsetElementName),
        Elem<&XML3DModel::mCameraAttachOffset>(D::XML3DModelCameraAttachOffsetElementName),
    };
};

// A named group of models. The game document can hold several such groups side by side, so finding
// a model there means going through the groups and then through the models of each.
template <>
struct XMLBinding<XML3DModels> {
    static constexpr XMLField<XML3DModels> kFields[] = {
        Attr<&XML3DModels::mName>(D::XML3DModelsNameAttributeName),
        List<&XML3DModels::mModels>(D::XML3DModelsModelElementName),
    };
};

// mSequence is filled from the element that the constants call Models, and through an Elem row: a
// sequence has one such element. Its camera attach offset is its own, apart from the offset that a
// model has.
template <>
struct XMLBinding<XML3DModelSequence> {
    static constexpr XMLField<XML3DModelSequence> kFields[] = {
        Attr<&XML3DModelSequence::mName>(D::XML3DModelSequenceNameAttributeName),
        Attr<&XML3DModelSequence::mNickname>(D::XML3DModelSequenceNicknameAttributeName),
        Elem<&XML3DModelSequence::mCameraAttachOffset>(D::XML3DModelSequenceCameraAttachOffsetElementName),
        Elem<&XML3DModelSequence::mSequence>(D::XML3DModelSequenceModelsElementName),
        Elem<&XML3DModelSequence::mStride>(D::XML3DModelSequenceStrideElementName),
    };
};

// Groups the sequences under one name. The game container holds it through a single optional, so a
// sequence is reached through that optional and then the vector.
template <>
struct XMLBinding<XML3DModelSequences> {
    static constexpr XMLField<XML3DModelSequences> kFields[] = {
        Attr<&XML3DModelSequences::mName>(D::XML3DModelSequencesNameAttributeName),
        List<&XML3DModelSequences::mSequences>(D::XML3DModelSequencesModelSequenceElementName),
    };
};

// A wrapper with a single row, which mirrors an extra level of nesting in the document. A ball's
// model is reached as m3DModel, then mModel; binding the model straight to the ball would no
// longer match that nesting.
template <>
struct XMLBinding<XMLThreeDModel> {
    static constexpr XMLField<XMLThreeDModel> kFields[] = {
        Elem<&XMLThreeDModel::mModel>(D::XMLThreeDModelModelElementName),
    };
};

// The same one-row shape as XMLThreeDModel but a type of its own, so a field can carry a 2D and a
// 3D model without mixing them up.
template <>
struct XMLBinding<XMLTwoDModel> {
    static constexpr XMLField<XMLTwoDModel> kFields[] = {
        Elem<&XMLTwoDModel::mModel>(D::XMLTwoDModelModelElementName),
    };
};

// The on state and the type are attributes, while vectors and colours are child elements because
// they have attributes of their own. Direction and position both have rows whatever the type is;
// the table does not pick between them.
template <>
struct XMLBinding<XML3DLight> {
    static constexpr XMLField<XML3DLight> kFields[] = {
        Attr<&XML3DLight::mName>(D::XML3DLightNameAttributeName),
        Attr<&XML3DLight::mOn>(D::XML3DLightOnAttributeName),
        Attr<&XML3DLight::mType>(D::XML3DLightTypeAttributeName),
        Elem<&XML3DLight::mDirection>(D::XML3DLightDirectionElementName),
        Elem<&XML3DLight::mPosition>(D::XML3DLightPositionElementName),
        Elem<&XML3DLight::mAmbientColor>(D::XML3DLightAmbientColorElementName),
        Elem<&XML3DLight::mDiffuseColor>(D::XML3DLightDiffuseColorElementName),
        Elem<&XML3DLight::mEmissiveColor>(D::XML3DLightEmissiveColorElementName),
        Elem<&XML3DLight::mSpecularColor>(D::XML3DLightSpecularColorElementName),
    };
};

// Wraps one light through an Elem row, where the dynamic lights use a List row. There is no name
// attribute at this level.
template <>
struct XMLBinding<XML3DAmbientLight> {
    static constexpr XMLField<XML3DAmbientLight> kFields[] = {
        Elem<&XML3DAmbientLight::mAmbientLight>(D::XML3DAmbientLightLightElementName),
    };
};

// A list without the name attribute that other groups have, so such a name in the document would
// have no member to go to. Its entries are the repeated light elements.
template <>
struct XMLBinding<XML3DDynamicLights> {
    static constexpr XMLField<XML3DDynamicLights> kFields[] = {
        List<&XML3DDynamicLights::mDynamicLights>(D::XML3DDynamicLightsLightElementName),
    };
};

// Joins the two kinds of light under one name. They stay in separate members, so code that wants
// all lights has to visit both.
template <>
struct XMLBinding<XML3DLights> {
    static constexpr XMLField<XML3DLights> kFields[] = {
        Attr<&XML3DLights::mName>(D::XML3DLightsNameAttributeName),
        Elem<&XML3DLights::mAmbientLight>(D::XML3DLightsAmbientLightElementName),
        Elem<&XML3DLights::mDynamicLights>(D::XML3DLightsDynamicLightsElementName),
    };
};

// The name and version here describe the game. The version of the document format is another
// attribute, mFileVersion on the root record, and the two should not be compared with each other.
template <>
struct XMLBinding<XMLGameOverview> {
    // The three counts are integers that start at 0, so an overview without a ball count reads the
    // same as one that says 0. The text members are optionals and do show the difference.
    static constexpr XMLField<XMLGameOverview> kFields[] = {
        Attr<&XMLGameOverview::mGameName>(D::XMLGameOverviewNameAttributeName),
        Attr<&XMLGameOverview::mGameVersion>(D::XMLGameOverviewVersionAttributeName),
        Elem<&XMLGameOverview::mDescription>(D::XMLGameOverviewDescriptionElementName),
        Elem<&XMLGameOverview::mBallsPerGame>(D::XMLGameOverviewBallsPerGameElementName),
        Elem<&XMLGameOverview::mPlayersPerTeam>(D::XMLGameOverviewPlayersPerTeamElementName),
        Elem<&XMLGameOverview::mSplashImageFileName>(D::XMLGameOverviewSplashImageFileNameElementName),
        Elem<&XMLGameOverview::mTeamsPerGame>(D::XMLGameOverviewTeamsPerGameElementName),
    };
};

// Singular and plural words have a row each, and neither is derived from the other. A sport that
// gives only the singular leaves the plural as none, and code that shows the word needs a fallback
// for that.
template <>
struct XMLBinding<XMLGameNomenclature> {
    static constexpr XMLField<XMLGameNomenclature> kFields[] = {
        Attr<&XMLGameNomenclature::mName>(D::XMLGameNomenclatureNameAttributeName),
        Elem<&XMLGameNomenclature::mBall>(D::XMLGameNomenclatureBallElementName),
        Elem<&XMLGameNomenclature::mBallPlural>(D::XMLGameNomenclatureBallPluralElementName),
        Elem<&XMLGameNomenclature::mCatch>(D::XMLGameNomenclatureCatchElementName),
        Elem<&XMLGameNomenclature::mCatchPlural>(D::XMLGameNomenclatureCatchPluralElementName),
        Elem<&XMLGameNomenclature::mField>(D::XMLGameNomenclatureFieldElementName),
        Elem<&XMLGameNomenclature::mFieldPlural>(D::XMLGameNomenclatureFieldPluralElementName),
        Elem<&XMLGameNomenclature::mFormation>(D::XMLGameNomenclatureFormationElementName),
        Elem<&XMLGameNomenclature::mFormationPlural>(D::XMLGameNomenclatureFormationPluralElementName),
        Elem<&XMLGameNomenclature::mGame>(D::XMLGameNomenclatureGameElementName),
        Elem<&XMLGameNomenclature::mGamePlural>(D::XMLGameNomenclatureGamePluralElementName),
        Elem<&XMLGameNomenclature::mGoal>(D::XMLGameNomenclatureGoalElementName),
        Elem<&XMLGameNomenclature::mGoalPlural>(D::XMLGameNomenclatureGoalPluralElementName),
        Elem<&XMLGameNomenclature::mHelmet>(D::XMLGameNomenclatureHelmetElementName),
        Elem<&XMLGameNomenclature::mHelmetPlural>(D::XMLGameNomenclatureHelmetPluralElementName),
        Elem<&XMLGameNomenclature::mPlaybook>(D::XMLGameNomenclaturePlaybookElementName),
        Elem<&XMLGameNomenclature::mPlaybookPlural>(D::XMLGameNomenclaturePlaybookPluralElementName),
    };
};

// Holds a whole model under m3DModel, where a ball in a playbook gives only a model name. Name and
// nickname are attributes; the elevation is a child element.
template <>
struct XMLBinding<XMLGameBall> {
    static constexpr XMLField<XMLGameBall> kFields[] = {
        Attr<&XMLGameBall::mName>(D::XMLGameBallNameAttributeName),
        Attr<&XMLGameBall::mNickname>(D::XMLGameBallNicknameAttributeName),
        Elem<&XMLGameBall::mElevation>(D::XMLGameBallElevationElementName),
        Elem<&XMLGameBall::mSymbol>(D::XMLGameBallSymbolElementName),
        Elem<&XMLGameBall::m3DModel>(D::XMLGameBallThreeDModelElementName),
    };
};

// The member name mBalls occurs at two levels: in the container it is this wrapper, and in the
// wrapper it is the vector. The first ball is therefore container.mBalls->mBalls[0], once both are
// known to be filled.
template <>
struct XMLBinding<XMLGameBalls> {
    static constexpr XMLField<XMLGameBalls> kFields[] = {
        Attr<&XMLGameBalls::mName>(D::XMLGameBallsNameAttributeName),
        List<&XMLGameBalls::mBalls>(D::XMLGameBallsBallElementName),
    };
};

// Length, width and the embedded flag are optional text, not numbers or a bool. A length of 300
// arrives as the string "300" and has to be converted by its user.
template <>
struct XMLBinding<XMLGameField> {
    // For m2DModelIsEmbedded, testing the optional only shows that the attribute was given. The
    // text "false" is still a present value, so its content has to be compared.
    static constexpr XMLField<XMLGameField> kFields[] = {
        Attr<&XMLGameField::mName>(D::XMLGameFieldNameAttributeName),
        Attr<&XMLGameField::mNickname>(D::XMLGameFieldNicknameAttributeName),
        Attr<&XMLGameField::mLengthInFeet>(D::XMLGameFieldLengthInFeetAttributeName),
        Attr<&XMLGameField::mWidthInFeet>(D::XMLGameFieldWidthInFeetAttributeName),
        Attr<&XMLGameField::m2DModelIsEmbedded>(D::XMLGameFieldTwoDModelIsEmbeddedAttributeName),
        Elem<&XMLGameField::m2DModel>(D::XMLGameFieldTwoDModelElementName),
        Elem<&XMLGameField::m3DModel>(D::XMLGameFieldThreeDModelElementName),
    };
};

// The repeated field elements and the shared settings are direct children of the same element,
// which is why a List row stands among Elem rows.
template <>
struct XMLBinding<XMLGameFields> {
    // The dimensions for all fields are floats here, while each field keeps its own as text. No
    // row copies one to the other, so mUseSameDimensionsForAllFields is only a flag until other
    // code acts on it.
    static constexpr XMLField<XMLGameFields> kFields[] = {
        Attr<&XMLGameFields::mName>(D::XMLGameFieldsNameAttributeName),
        List<&XMLGameFields::mFields>(D::XMLGameFieldsFieldElementName),
        Elem<&XMLGameFields::mAllFieldsLengthInFeet>(D::XMLGameFieldsAllLengthInFeetElementName),
        Elem<&XMLGameFields::mAllFieldsWidthInFeet>(D::XMLGameFieldsAllWidthInFeetElementName),
        Elem<&XMLGameFields::mDrawFixedAspectRatio>(D::XMLGameFieldsDrawFixedAspectRatioElementName),
        Elem<&XMLGameFields::mEndZoneLengthInFeet>(D::XMLGameFieldsEndZoneLengthInFeetElementName),
        Elem<&XMLGameFields::mStartingLocationInFeet>(D::XMLGameFieldsStartingLocationInFeetElementName),
        Elem<&XMLGameFields::mUseExactPositioning>(D::XMLGameFieldsUseExactPositioningElementName),
        Elem<&XMLGameFields::mUseSameDimensionsForAllFields>(
            D::XMLGameFieldsUseSameDimensionsForAllFieldsElementName),
    };
};

// mOriginalName comes from the name attribute and mUniqueName from the nickname attribute.
// XML3DMaterial has members of the same names bound to differently named constants, so rows cannot
// be copied between the two.
template <>
struct XMLBinding<XMLGamePosition> {
    static constexpr XMLField<XMLGamePosition> kFields[] = {
        Attr<&XMLGamePosition::mOriginalName>(D::XMLGamePositionNameAttributeName),
        Attr<&XMLGamePosition::mUniqueName>(D::XMLGamePositionNicknameAttributeName),
        Elem<&XMLGamePosition::m3DModel>(D::XMLGamePositionThreeDModelElementName),
        Elem<&XMLGamePosition::mPositionCenterOfPlay>(D::XMLGamePositionCenterOfPlayElementName),
        Elem<&XMLGamePosition::mSymbol>(D::XMLGamePositionSymbolElementName),
    };
};

// Used in two places: straight under the game and inside each team. A row added here applies to
// both.
template <>
struct XMLBinding<XMLGamePositions> {
    static constexpr XMLField<XMLGamePositions> kFields[] = {
        Attr<&XMLGamePositions::mName>(D::XMLGamePositionsNameAttributeName),
        List<&XMLGamePositions::mPositions>(D::XMLGamePositionsPositionElementName),
    };
};

// The positions of a team are a single optional group, so a team may have none of its own. No row
// falls back to the list held by the game.
template <>
struct XMLBinding<XMLGameTeam> {
    static constexpr XMLField<XMLGameTeam> kFields[] = {
        Attr<&XMLGameTeam::mName>(D::XMLGameTeamNameAttributeName),
        Attr<&XMLGameTeam::mNickname>(D::XMLGameTeamNicknameAttributeName),
        Elem<&XMLGameTeam::mPositions>(D::XMLGameTeamPositionsElementName),
    };
};

// Needs the team table before it, which in turn needs the positions table. Keep that order when
// moving any of the three.
template <>
struct XMLBinding<XMLGameTeams> {
    static constexpr XMLField<XMLGameTeams> kFields[] = {
        Attr<&XMLGameTeams::mName>(D::XMLGameTeamsNameAttributeName),
        List<&XMLGameTeams::mTeams>(D::XMLGameTeamsTeamElementName),
    };
};

// The root of the sport document, placed after every record it contains.
template <>
struct XMLBinding<XMLGameContainer> {
    // The models row is a List while the other child elements use Elem: two Models elements under
    // the root give m3DModels two groups. With no such element the vector is empty, where the
    // optional members would be none.
    static constexpr XMLField<XMLGameContainer> kFields[] = {
        Attr<&XMLGameContainer::mFileVersion>(D::XMLGameContainerFileVersionAttributeName),
        Elem<&XMLGameContainer::mOverview>(D::XMLGameContainerOverviewElementName),
        Elem<&XMLGameContainer::mNomenclature>(D::XMLGameContainerNomenclatureElementName),
        List<&XMLGameContainer::m3DModels>(D::XMLGameContainerModelsElementName),
        Elem<&XMLGameContainer::mBalls>(D::XMLGameContainerBallsElementName),
        Elem<&XMLGameContainer::mFields>(D::XMLGameContainerFieldsElementName),
        Elem<&XMLGameContainer::mLights>(D::XMLGameContainerLightsElementName),
        Elem<&XMLGameContainer::m3DModelSequences>(D::XMLGameContainerModelSequencesElementName),
        Elem<&XMLGameContainer::mPositions>(D::XMLGameContainerPositionsElementName),
        Elem<&XMLGameContainer::mTeams>(D::XMLGameContainerTeamsElementName),
    };
};

// Colours are expressed as groups of models: mColoredModels is filled from repeated Models
// elements, the same kind of row as m3DModels in the game container.
template <>
struct XMLBinding<XMLTeamColors> {
    static constexpr XMLField<XMLTeamColors> kFields[] = {
        Attr<&XMLTeamColors::mName>(D::XMLTeamColorsNameAttributeName),
        List<&XMLTeamColors::mColoredModels>(D::XMLTeamColorsModelsElementName),
    };
};

// Has a lights member of its own, apart from the lights in the game document. No row merges the
// two or ranks one above the other.
template <>
struct XMLBinding<XML3DEnvironment> {
    static constexpr XMLField<XML3DEnvironment> kFields[] = {
        Attr<&XML3DEnvironment::mName>(D::XML3DEnvironmentNameAttributeName),
        Elem<&XML3DEnvironment::mBackgroundColor>(D::XML3DEnvironmentBackgroundColorElementName),
        Elem<&XML3DEnvironment::mLights>(D::XML3DEnvironmentLightsElementName),
    };
};

// The member is spelled mMinMapLevel but the constant says MipMapLevel. Search for the constant's
// spelling when following this setting from a document to the code.
template <>
struct XMLBinding<XML3DRendering> {
    static constexpr XMLField<XML3DRendering> kFields[] = {
        Attr<&XML3DRendering::mName>(D::XML3DRenderingNameAttributeName),
        Elem<&XML3DRendering::mMinMapLevel>(D::XML3DRenderingMipMapLevelElementName),
    };
};

// The root of the configuration document. Unlike the game and playbook roots, it has a name
// attribute beside the file version.
template <>
struct XMLBinding<XMLConfigurationContainer> {
    static constexpr XMLField<XMLConfigurationContainer> kFields[] = {
        Attr<&XMLConfigurationContainer::mFileVersion>(D::XMLConfigurationContainerFileVersionAttributeName),
        Attr<&XMLConfigurationContainer::mName>(D::XMLConfigurationContainerNameAttributeName),
        Elem<&XMLConfigurationContainer::mTeamColors>(D::XMLConfigurationContainerTeamColorsElementName),
        Elem<&XMLConfigurationContainer::m3DEnvironment>(
            D::XMLConfigurationContainerThreeDEnvironmentElementName),
        Elem<&XMLConfigurationContainer::m3DRendering>(
            D::XMLConfigurationContainerThreeDRenderingElementName),
    };
};

// Shared by the boxes of a page and by the field of a play, so a new row or a renamed element
// changes how both are read.
template <>
struct XMLBinding<XMLEntityBox> {
    // The field settings and the drawing settings sit in one flat table. mFieldMarkingsName and
    // mShowFieldMarkings are independent rows, so a name can be given while the flag is false.
    static constexpr XMLField<XMLEntityBox> kFields[] = {
        Attr<&XMLEntityBox::mName>(D::XMLEntityBoxNameAttributeName),
        Elem<&XMLEntityBox::m2DCellGrid>(D::XMLEntityBoxTwoDCellGridElementName),
        Elem<&XMLEntityBox::m2DCoords>(D::XMLEntityBoxTwoDCoordsElementName),
        Elem<&XMLEntityBox::mColor>(D::XMLEntityBoxColorElementName),
        Elem<&XMLEntityBox::mFieldMarkingsName>(D::XMLEntityBoxFieldMarkingsNameElementName),
        Elem<&XMLEntityBox::mFieldStartingYardline>(D::XMLEntityBoxFieldStartingYardlineElementName),
        Elem<&XMLEntityBox::mFillColor>(D::XMLEntityBoxFillColorElementName),
        Elem<&XMLEntityBox::mFillType>(D::XMLEntityBoxFillTypeElementName),
        Elem<&XMLEntityBox::mIsLineDashed>(D::XMLEntityBoxIsLineDashedElementName),
        Elem<&XMLEntityBox::mLineWidthIndex>(D::XMLEntityBoxLineWidthIndexElementName),
        Elem<&XMLEntityBox::mNumFieldYardsVisible>(D::XMLEntityBoxNumFieldYardsVisibleElementName),
        Elem<&XMLEntityBox::mShowFieldMarkings>(D::XMLEntityBoxShowFieldMarkingsElementName),
        Elem<&XMLEntityBox::mShowFieldNumbers>(D::XMLEntityBoxShowFieldNumbersElementName),
        Elem<&XMLEntityBox::mVisible>(D::XMLEntityBoxVisibleElementName),
    };
};

// The boxes of one page. The field of a play is not among them; it is bound directly in the play's
// table.
template <>
struct XMLBinding<XMLEntityBoxes> {
    static constexpr XMLField<XMLEntityBoxes> kFields[] = {
        Attr<&XMLEntityBoxes::mName>(D::XMLEntityBoxesNameAttributeName),
        List<&XMLEntityBoxes::mBoxes>(D::XMLEntityBoxesBoxElementName),
    };
};

// Of these rows only the name is an attribute. Positions and colours have to be elements, since
// their coordinates are attributes of the element itself.
template <>
struct XMLBinding<XMLEntityBall> {
    // The document gives the height in an element of its own because both positions have just two
    // coordinates. A ball at x 10, y 20 and elevation 3 is thus spread over two elements.
    static constexpr XMLField<XMLEntityBall> kFields[] = {
        Attr<&XMLEntityBall::mName>(D::XMLEntityBallNameAttributeName),
        Elem<&XMLEntityBall::m2DOffsetScale>(D::XMLEntityBallTwoDOffsetScaleElementName),
        Elem<&XMLEntityBall::m2DScale>(D::XMLEntityBallTwoDScaleElementName),
        Elem<&XMLEntityBall::m2DScaleCenter>(D::XMLEntityBallTwoDScaleCenterElementName),
        Elem<&XMLEntityBall::m2DTruePosition>(D::XMLEntityBallTwoDTruePositionElementName),
        Elem<&XMLEntityBall::m2DVisualPosition>(D::XMLEntityBallTwoDVisualPositionElementName),
        Elem<&XMLEntityBall::m3DElevation>(D::XMLEntityBallThreeDElevationElementName),
        Elem<&XMLEntityBall::m3DModelName>(D::XMLEntityBallThreeDModelNameElementName),
        Elem<&XMLEntityBall::m3DScale>(D::XMLEntityBallThreeDScaleElementName),
        Elem<&XMLEntityBall::mAnimationTypeIndex>(D::XMLEntityBallAnimationTypeIndexElementName),
        Elem<&XMLEntityBall::mColor>(D::XMLEntityBallColorElementName),
        Elem<&XMLEntityBall::mFeatured>(D::XMLEntityBallFeaturedElementName),
        Elem<&XMLEntityBall::mFillColor>(D::XMLEntityBallFillColorElementName),
        Elem<&XMLEntityBall::mFontSize>(D::XMLEntityBallFontSizeElementName),
        Elem<&XMLEntityBall::mInitials>(D::XMLEntityBallInitialsElementName),
        Elem<&XMLEntityBall::mSymbolIndex>(D::XMLEntityBallSymbolIndexElementName),
        Elem<&XMLEntityBall::mSymbolSize>(D::XMLEntityBallSymbolSizeElementName),
        Elem<&XMLEntityBall::mVisible>(D::XMLEntityBallVisibleElementName),
    };
};

// The balls of one play. The same element idea exists in the game document, but with another
// record and other name constants, so the two tables change independently.
template <>
struct XMLBinding<XMLEntityBalls> {
    static constexpr XMLField<XMLEntityBalls> kFields[] = {
        Attr<&XMLEntityBalls::mName>(D::XMLEntityBallsNameAttributeName),
        List<&XMLEntityBalls::mBalls>(D::XMLEntityBallsBallElementName),
    };
};

// Camera position and look-at vector both come in a true and a visual form, four 2D elements in
// all, and their heights are two further scalars.
template <>
struct XMLBinding<XMLEntityCameraShot> {
    // mIsDefault and mVisible are separate rows, so a shot can be the default one and still not be
    // visible. Nothing in the table links them.
    static constexpr XMLField<XMLEntityCameraShot> kFields[] = {
        Attr<&XMLEntityCameraShot::mName>(D::XMLEntityCameraShotNameAttributeName),
        Elem<&XMLEntityCameraShot::m2DOffsetScale>(D::XMLEntityCameraShotTwoDOffsetScaleElementName),
        Elem<&XMLEntityCameraShot::m2DScale>(D::XMLEntityCameraShotTwoDScaleElementName),
        Elem<&XMLEntityCameraShot::m2DScaleCenter>(D::XMLEntityCameraShotTwoDScaleCenterElementName),
        Elem<&XMLEntityCameraShot::m2DTrueCameraPosition>(
            D::XMLEntityCameraShotTwoDTrueCameraPositionElementName),
        Elem<&XMLEntityCameraShot::m2DTrueLookAtVector>(
            D::XMLEntityCameraShotTwoDTrueLookAtVectorElementName),
        Elem<&XMLEntityCameraShot::m2DVisualCameraPosition>(
            D::XMLEntityCameraShotTwoDVisualCameraPositionElementName),
        Elem<&XMLEntityCameraShot::m2DVisualLookAtVector>(
            D::XMLEntityCameraShotTwoDVisualLookAtVectorElementName),
        Elem<&XMLEntityCameraShot::m3DAspectRatio>(D::XMLEntityCameraShotThreeDAspectRatioElementName),
        Elem<&XMLEntityCameraShot::m3DCameraElevation>(
            D::XMLEntityCameraShotThreeDCameraElevationElementName),
        Elem<&XMLEntityCameraShot::m3DFieldOfViewInRadians>(
            D::XMLEntityCameraShotThreeDFieldOfViewInRadiansElementName),
        Elem<&XMLEntityCameraShot::m3DLookAtElevation>(
            D::XMLEntityCameraShotThreeDLookAtElevationElementName),
        Elem<&XMLEntityCameraShot::mColor>(D::XMLEntityCameraShotColorElementName),
        Elem<&XMLEntityCameraShot::mDescription>(D::XMLEntityCameraShotDescriptionElementName),
        Elem<&XMLEntityCameraShot::mIsDefault>(D::XMLEntityCameraShotIsDefaultElementName),
        Elem<&XMLEntityCameraShot::mVisible>(D::XMLEntityCameraShotVisibleElementName),
    };
};

// Keeps the shots in a vector under an optional group. A play may thus have no group at all or a
// group without shots, and code that looks for the default shot must handle both.
template <>
struct XMLBinding<XMLEntityCameraShots> {
    static constexpr XMLField<XMLEntityCameraShots> kFields[] = {
        Attr<&XMLEntityCameraShots::mName>(D::XMLEntityCameraShotsNameAttributeName),
        List<&XMLEntityCameraShots::mCameraShots>(D::XMLEntityCameraShotsCameraShotElementName),
    };
};

// The scale row is named for the player, where balls, props and targets have a plain scale row. A
// shared helper for these rows would need the member as a parameter.
template <>
struct XMLBinding<XMLEntityPlayer> {
    static constexpr XMLField<XMLEntityPlayer> kFields[] = {
        Attr<&XMLEntityPlayer::mName>(D::XMLEntityPlayerNameAttributeName),
        Elem<&XMLEntityPlayer::m2DOffsetScale>(D::XMLEntityPlayerTwoDOffsetScaleElementName),
        Elem<&XMLEntityPlayer::m2DPlayerScale>(D::XMLEntityPlayerTwoDPlayerScaleElementName),
        Elem<&XMLEntityPlayer::m2DScaleCenter>(D::XMLEntityPlayerTwoDScaleCenterElementName),
        Elem<&XMLEntityPlayer::m2DTruePosition>(D::XMLEntityPlayerTwoDTruePositionElementName),
        Elem<&XMLEntityPlayer::m2DVisualPosition>(D::XMLEntityPlayerTwoDVisualPositionElementName),
        Elem<&XMLEntityPlayer::m3DModelName>(D::XMLEntityPlayerThreeDModelNameElementName),
        Elem<&XMLEntityPlayer::mColor>(D::XMLEntityPlayerColorElementName),
        Elem<&XMLEntityPlayer::mFeatured>(D::XMLEntityPlayerFeaturedElementName),
        Elem<&XMLEntityPlayer::mFillColor>(D::XMLEntityPlayerFillColorElementName),
        Elem<&XMLEntityPlayer::mFontSize>(D::XMLEntityPlayerFontSizeElementName),
        Elem<&XMLEntityPlayer::mInitials>(D::XMLEntityPlayerInitialsElementName),
        Elem<&XMLEntityPlayer::mIsCenterOfPlay>(D::XMLEntityPlayerIsCenterOfPlayElementName),
        Elem<&XMLEntityPlayer::mRunBackwards>(D::XMLEntityPlayerRunBackwardsElementName),
        Elem<&XMLEntityPlayer::mSymbolIndex>(D::XMLEntityPlayerSymbolIndexElementName),
        Elem<&XMLEntityPlayer::mSymbolSize>(D::XMLEntityPlayerSymbolSizeElementName),
        Elem<&XMLEntityPlayer::mVisible>(D::XMLEntityPlayerVisibleElementName),
    };
};

// Stands for one team: the group's name is the attribute, and its players are the repeated
// children. Several of these groups can occur in one play.
template <>
struct XMLBinding<XMLEntityPlayers> {
    static constexpr XMLField<XMLEntityPlayers> kFields[] = {
        Attr<&XMLEntityPlayers::mName>(D::XMLEntityPlayersNameAttributeName),
        List<&XMLEntityPlayers::mPlayers>(D::XMLEntityPlayersPlayerElementName),
    };
};

// Carries three colours: m3DColor besides the colour and fill colour that balls and players have
// too. Each has its own element, so changing one in a document leaves the others alone.
template <>
struct XMLBinding<XMLEntityProp> {
    static constexpr XMLField<XMLEntityProp> kFields[] = {
        Attr<&XMLEntityProp::mName>(D::XMLEntityPropNameAttributeName),
        Elem<&XMLEntityProp::m2DOffsetScale>(D::XMLEntityPropTwoDOffsetScaleElementName),
        Elem<&XMLEntityProp::m2DScale>(D::XMLEntityPropTwoDScaleElementName),
        Elem<&XMLEntityProp::m2DScaleCenter>(D::XMLEntityPropTwoDScaleCenterElementName),
        Elem<&XMLEntityProp::m2DTruePosition>(D::XMLEntityPropTwoDTruePositionElementName),
        Elem<&XMLEntityProp::m2DVisualPosition>(D::XMLEntityPropTwoDVisualPositionElementName),
        Elem<&XMLEntityProp::m3DColor>(D::XMLEntityPropThreeDColorElementName),
        Elem<&XMLEntityProp::m3DElevation>(D::XMLEntityPropThreeDElevationElementName),
        Elem<&XMLEntityProp::m3DModelName>(D::XMLEntityPropThreeDModelNameElementName),
        Elem<&XMLEntityProp::m3DRotationInRadians>(D::XMLEntityPropThreeDRotationInRadiansElementName),
        Elem<&XMLEntityProp::m3DScale>(D::XMLEntityPropThreeDScaleElementName),
        Elem<&XMLEntityProp::mColor>(D::XMLEntityPropColorElementName),
        Elem<&XMLEntityProp::mFillColor>(D::XMLEntityPropFillColorElementName),
        Elem<&XMLEntityProp::mFontSize>(D::XMLEntityPropFontSizeElementName),
        Elem<&XMLEntityProp::mInitials>(D::XMLEntityPropInitialsElementName),
        Elem<&XMLEntityProp::mSymbolIndex>(D::XMLEntityPropSymbolIndexElementName),
        Elem<&XMLEntityProp::mSymbolSize>(D::XMLEntityPropSymbolSizeElementName),
        Elem<&XMLEntityProp::mVisible>(D::XMLEntityPropVisibleElementName),
    };
};

// An optional group in the play, so a play without props simply has none here. Each prop names its
// model by text, as balls and players do.
template <>
struct XMLBinding<XMLEntityProps> {
    static constexpr XMLField<XMLEntityProps> kFields[] = {
        Attr<&XMLEntityProps::mName>(D::XMLEntityPropsNameAttributeName),
        List<&XMLEntityProps::mProps>(D::XMLEntityPropsPropElementName),
    };
};

// The largest of the entity tables. It joins three concerns in one element: where the waypoint
// lies, which model or sequence applies, and what happens with a ball.
template <>
struct XMLBinding<XMLEntityWaypoint> {
    // The ball is given by name, not by index, so reordering the balls of a play does not break
    // this link, but renaming one does. The rotation is in degrees, and the route and segment
    // lengths are bound as plain values.
    static constexpr XMLField<XMLEntityWaypoint> kFields[] = {
        Attr<&XMLEntityWaypoint::mName>(D::XMLEntityWaypointNameAttributeName),
        Elem<&XMLEntityWaypoint::m2DOffsetScale>(D::XMLEntityWaypointTwoDOffsetScaleElementName),
        Elem<&XMLEntityWaypoint::m2DScaleCenter>(D::XMLEntityWaypointTwoDScaleCenterElementName),
        Elem<&XMLEntityWaypoint::m2DTruePosition>(D::XMLEntityWaypointTwoDTruePositionElementName),
        Elem<&XMLEntityWaypoint::m2DVisualPosition>(D::XMLEntityWaypointTwoDVisualPositionElementName),
        Elem<&XMLEntityWaypoint::m3DModelName>(D::XMLEntityWaypointThreeDModelNameElementName),
        Elem<&XMLEntityWaypoint::m3DModelSequenceName>(
            D::XMLEntityWaypointThreeDModelSequenceNameElementName),
        Elem<&XMLEntityWaypoint::m3DModelTypeIndex>(D::XMLEntityWaypointThreeDModelTypeIndexElementName),
        Elem<&XMLEntityWaypoint::mBallActionIndex>(D::XMLEntityWaypointBallActionIndexElementName),
        Elem<&XMLEntityWaypoint::mBallAttachHeight>(D::XMLEntityWaypointBallAttachHeightElementName),
        Elem<&XMLEntityWaypoint::mBallAttachTypeIndex>(D::XMLEntityWaypointBallAttachTypeIndexElementName),
        Elem<&XMLEntityWaypoint::mBallFlightTimeInSeconds>(
            D::XMLEntityWaypointBallFlightTimeInSecondsElementName),
        Elem<&XMLEntityWaypoint::mBallName>(D::XMLEntityWaypointBallNameElementName),
        Elem<&XMLEntityWaypoint::mBallTrajectoryTypeIndex>(
            D::XMLEntityWaypointBallTrajectoryTypeIndexElementName),
        Elem<&XMLEntityWaypoint::mDelayInSeconds>(D::XMLEntityWaypointDelayInSecondsElementName),
        Elem<&XMLEntityWaypoint::mDeltaTimeInSeconds>(D::XMLEntityWaypointDeltaTimeInSecondsElementName),
        Elem<&XMLEntityWaypoint::mReverseDirection>(D::XMLEntityWaypointReverseDirectionElementName),
        Elem<&XMLEntityWaypoint::mRotationInDegrees>(D::XMLEntityWaypointRotationInDegreesElementName),
        Elem<&XMLEntityWaypoint::mRotationTypeIndex>(D::XMLEntityWaypointRotationTypeIndexElementName),
        Elem<&XMLEntityWaypoint::mRouteLength>(D::XMLEntityWaypointRouteLengthElementName),
        Elem<&XMLEntityWaypoint::mSegmentStyleIndex>(D::XMLEntityWaypointSegmentStyleIndexElementName),
        Elem<&XMLEntityWaypoint::mSegmentLength>(D::XMLEntityWaypointSegmentLengthElementName),
        Elem<&XMLEntityWaypoint::mVisible>(D::XMLEntityWaypointVisibleElementName),
    };
};

// Sits inside a route, not a play, so its table has to come before XMLEntityRoute. The waypoints
// of two routes never share a vector.
template <>
struct XMLBinding<XMLEntityWaypoints> {
    static constexpr XMLField<XMLEntityWaypoints> kFields[] = {
        Attr<&XMLEntityWaypoints::mName>(D::XMLEntityWaypointsNameAttributeName),
        List<&XMLEntityWaypoints::mWaypoints>(D::XMLEntityWaypointsWaypointElementName),
    };
};

// Holds line style and timing for the path as a whole. It has no position row: the places it
// passes through come from its waypoints.
template <>
struct XMLBinding<XMLEntityRoute> {
    // Both the route and its waypoints have a segment style row. The table keeps both values and
    // does not say which one applies to a segment.
    static constexpr XMLField<XMLEntityRoute> kFields[] = {
        Attr<&XMLEntityRoute::mName>(D::XMLEntityRouteNameAttributeName),
        Elem<&XMLEntityRoute::m2DOffsetScale>(D::XMLEntityRouteTwoDOffsetScaleElementName),
        Elem<&XMLEntityRoute::mAnimationTypeIndex>(D::XMLEntityRouteAnimationTypeIndexElementName),
        Elem<&XMLEntityRoute::mColor>(D::XMLEntityRouteColorElementName),
        Elem<&XMLEntityRoute::mDelayInSeconds>(D::XMLEntityRouteDelayInSecondsElementName),
        Elem<&XMLEntityRoute::mEndcapStyleIndex>(D::XMLEntityRouteEndcapStyleIndexElementName),
        Elem<&XMLEntityRoute::mIsLineDashed>(D::XMLEntityRouteIsLineDashedElementName),
        Elem<&XMLEntityRoute::mLineWidthIndex>(D::XMLEntityRouteLineWidthIndexElementName),
        Elem<&XMLEntityRoute::mRateFactor>(D::XMLEntityRouteRateFactorElementName),
        Elem<&XMLEntityRoute::mSegmentStyleIndex>(D::XMLEntityRouteSegmentStyleIndexElementName),
        Elem<&XMLEntityRoute::mUseFirstModelCameraAttachOffset>(
            D::XMLEntityRouteUseFirstModelCameraAttachOffsetElementName),
        Elem<&XMLEntityRoute::mWaypoints>(D::XMLEntityRouteWaypointsElementName),
        Elem<&XMLEntityRoute::mVisible>(D::XMLEntityRouteVisibleElementName),
    };
};

// The routes of one play in a vector. A route has no row that refers to a player, so any such
// pairing has to come from other data, such as names or order.
template <>
struct XMLBinding<XMLEntityRoutes> {
    static constexpr XMLField<XMLEntityRoutes> kFields[] = {
        Attr<&XMLEntityRoutes::mName>(D::XMLEntityRoutesNameAttributeName),
        List<&XMLEntityRoutes::mRoutes>(D::XMLEntityRoutesRouteElementName),
    };
};

// Repeats the ball rows of a waypoint except the attach type, and adds a time of its own. A change
// to the ball handling of waypoints often needs the same look here.
template <>
struct XMLBinding<XMLEntityTarget> {
    static constexpr XMLField<XMLEntityTarget> kFields[] = {
        Attr<&XMLEntityTarget::mName>(D::XMLEntityTargetNameAttributeName),
        Elem<&XMLEntityTarget::m2DOffsetScale>(D::XMLEntityTargetTwoDOffsetScaleElementName),
        Elem<&XMLEntityTarget::m2DScale>(D::XMLEntityTargetTwoDScaleElementName),
        Elem<&XMLEntityTarget::m2DScaleCenter>(D::XMLEntityTargetTwoDScaleCenterElementName),
        Elem<&XMLEntityTarget::m2DTruePosition>(D::XMLEntityTargetTwoDTruePositionElementName),
        Elem<&XMLEntityTarget::m2DVisualPosition>(D::XMLEntityTargetTwoDVisualPositionElementName),
        Elem<&XMLEntityTarget::mBallActionIndex>(D::XMLEntityTargetBallActionIndexElementName),
        Elem<&XMLEntityTarget::mBallAttachHeight>(D::XMLEntityTargetBallAttachHeightElementName),
        Elem<&XMLEntityTarget::mBallFlightTimeInSeconds>(
            D::XMLEntityTargetBallFlightTimeInSecondsElementName),
        Elem<&XMLEntityTarget::mBallName>(D::XMLEntityTargetBallNameElementName),
        Elem<&XMLEntityTarget::mBallTrajectoryTypeIndex>(
            D::XMLEntityTargetBallTrajectoryTypeIndexElementName),
        Elem<&XMLEntityTarget::mColor>(D::XMLEntityTargetColorElementName),
        Elem<&XMLEntityTarget::mTimeInSeconds>(D::XMLEntityTargetTimeInSecondsElementName),
        Elem<&XMLEntityTarget::mVisible>(D::XMLEntityTargetVisibleElementName),
    };
};

// Completes the groups that a play contains. Like the others, it can be left out of a play, and
// the member is then none.
template <>
struct XMLBinding<XMLEntityTargets> {
    static constexpr XMLField<XMLEntityTargets> kFields[] = {
        Attr<&XMLEntityTargets::mName>(D::XMLEntityTargetsNameAttributeName),
        List<&XMLEntityTargets::mTargets>(D::XMLEntityTargetsTargetElementName),
    };
};

// Brings together the entity groups, so each of their tables has to stand above this one.
template <>
struct XMLBinding<XMLEntityPlay> {
    // Two members have names that differ from their elements: mTeams collects the repeated Players
    // elements, and mField is read from the Box element. A play with two Players elements gives
    // mTeams two entries, and the first player of the second team is mTeams[1].mPlayers[0].
    static constexpr XMLField<XMLEntityPlay> kFields[] = {
        Attr<&XMLEntityPlay::mName>(D::XMLEntityPlayNameAttributeName),
        Elem<&XMLEntityPlay::m2DBallScale>(D::XMLEntityPlayTwoDBallScaleElementName),
        Elem<&XMLEntityPlay::m2DPlayScale>(D::XMLEntityPlayTwoDPlayScaleElementName),
        Elem<&XMLEntityPlay::m2DPlayerScale>(D::XMLEntityPlayTwoDPlayerScaleElementName),
        Elem<&XMLEntityPlay::m2DPropScale>(D::XMLEntityPlayTwoDPropScaleElementName),
        Elem<&XMLEntityPlay::m2DTargetScale>(D::XMLEntityPlayTwoDTargetScaleElementName),
        Elem<&XMLEntityPlay::mBalls>(D::XMLEntityPlayBallsElementName),
        Elem<&XMLEntityPlay::mCameraShots>(D::XMLEntityPlayCameraShotsElementName),
        List<&XMLEntityPlay::mTeams>(D::XMLEntityPlayPlayersElementName),
        Elem<&XMLEntityPlay::mField>(D::XMLEntityPlayBoxElementName),
        Elem<&XMLEntityPlay::mProps>(D::XMLEntityPlayPropsElementName),
        Elem<&XMLEntityPlay::mRoutes>(D::XMLEntityPlayRoutesElementName),
        Elem<&XMLEntityPlay::mTargets>(D::XMLEntityPlayTargetsElementName),
        Elem<&XMLEntityPlay::mVisible>(D::XMLEntityPlayVisibleElementName),
    };
};

// The plays of one page. A play's index counts within its page, so the page is needed as well to
// find it again.
template <>
struct XMLBinding<XMLEntityPlays> {
    static constexpr XMLField<XMLEntityPlays> kFields[] = {
        Attr<&XMLEntityPlays::mName>(D::XMLEntityPlaysNameAttributeName),
        List<&XMLEntityPlays::mPlays>(D::XMLEntityPlaysPlayElementName),
    };
};

// Name and page number are attributes and the number stays text. Boxes and plays are optional
// groups, so a page can consist of either one alone, or of neither.
template <>
struct XMLBinding<XMLEntityPage> {
    static constexpr XMLField<XMLEntityPage> kFields[] = {
        Attr<&XMLEntityPage::mName>(D::XMLEntityPageNameAttributeName),
        Attr<&XMLEntityPage::mPageNumber>(D::XMLEntityPagePageNumberAttributeName),
        Elem<&XMLEntityPage::mBoxes>(D::XMLEntityPageBoxesElementName),
        Elem<&XMLEntityPage::mPlays>(D::XMLEntityPagePlaysElementName),
        Elem<&XMLEntityPage::mVisible>(D::XMLEntityPageVisibleElementName),
    };
};

// The one child that the playbook root has. Page order is that of the vector; no row sorts by page
// number.
template <>
struct XMLBinding<XMLEntityPages> {
    static constexpr XMLField<XMLEntityPages> kFields[] = {
        Attr<&XMLEntityPages::mName>(D::XMLEntityPagesNameAttributeName),
        List<&XMLEntityPages::mPages>(D::XMLEntityPagesPageElementName),
    };
};

// The root of the playbook document, with just the file version and the pages. The version is
// bound as text and is not compared here, so a document with a different version is not turned
// away by this table.
template <>
struct XMLBinding<XMLPlaybookContainer> {
    static constexpr XMLField<XMLPlaybookContainer> kFields[] = {
        Attr<&XMLPlaybookContainer::mFileVersion>(D::XMLPlaybookContainerFileVersionAttributeName),
        Elem<&XMLPlaybookContainer::mPages>(D::XMLPlaybookContainerPagesElementName),
    };
};

// Uses XMLBox2f for its place, as XMLEntityBox does, so text is laid out in an area and not at a
// point. The font is a nested record with a table of its own.
template <>
struct XMLBinding<XMLEntityText> {
    // Content is an optional string: an absent element leaves none. The bounding box flag and the
    // coordinates are separate rows, so the flag can be set when no coordinates are given.
    static constexpr XMLField<XMLEntityText> kFields[] = {
        Attr<&XMLEntityText::mName>(D::XMLEntityTextNameAttributeName),
        Elem<&XMLEntityText::m2DCoords>(D::XMLEntityTextTwoDCoordsElementName),
        Elem<&XMLEntityText::mContent>(D::XMLEntityTextContentElementName),
        Elem<&XMLEntityText::mDrawBoundingBox>(D::XMLEntityTextDrawBoundingBoxElementName),
        Elem<&XMLEntityText::mFont>(D::XMLEntityTextFontElementName),
        Elem<&XMLEntityText::mTextColor>(D::XMLEntityTextTextColorElementName),
        Elem<&XMLEntityText::mVisible>(D::XMLEntityTextVisibleElementName),
    };
};

// Follows the common pattern of a group, with the text record's table directly above it as the
// order of these tables requires.
template <>
struct XMLBinding<XMLEntityTexts> {
    static constexpr XMLField<XMLEntityTexts> kFields[] = {
        Attr<&XMLEntityTexts::mName>(D::XMLEntityTextsNameAttributeName),
        List<&XMLEntityTexts::mTexts>(D::XMLEntityTextsTextElementName),
    };
};

}  // namespace kelv::xmlbind
