/*
 * Supplies the texts that tie the XML documents to the C++ records, as compile-time pointers to
 * string literals with no state and no order of use. XMLConfigurationContainer takes its root name
 * from here, and ParseDocument compares it byte for byte with the document's root, so a changed
 * spelling makes existing documents fail to load. A nested record usually shows up twice, as a
 * child name of its owner and as its own ElementName, and the two must keep the same text. Many
 * texts recur under different owners, so a name has a meaning only together with its parent
 * element.
 */
#pragma once
// The names of the content documents' elements and attributes, as the binding tables use them, and
// the documents' fixed texts. Named XML + what the name belongs to + ElementName or AttributeName.

namespace kelv {

// The members are static constexpr and so implicitly inline: including the header is enough and no
// source file has to define them. They are pointers, so compare them with strcmp or as string
// views; == would compare addresses, and equal literals need not share one.
class XMLDataDefinitions {
public:
    // The class is only a scope for names, so creating an object of it is a compile error.
    XMLDataDefinitions() = delete;

    // Every format is at this version; no reader checks it.
    static constexpr const char* XMLGameFileVersion = "1.0.0";
    // Each format has its own constant although the texts are equal now, so one format can move to
    // a new version without touching the other two. The value is text, not a number: as strings,
    // "1.10.0" sorts before "1.9.0".
    static constexpr const char* XMLConfigurationFileVersion = "1.0.0";
    static constexpr const char* XMLPlaybookFileVersion = "1.0.0";

    // The root elements of the three documents.
    static constexpr const char* XMLGameRootElementName = "Game";
    // Becomes XMLConfigurationContainer::kRootElementName. A document with another root, even one
    // differing only in case, is logged as "was not expected" and gives UnableToProcessXML.
    // XMLConfigurationContainerElementName below holds the same text and has to change with it.
    static constexpr const char* XMLConfigurationRootElementName = "Configuration";
    // The same text also appears as a child of Nomenclature. That does no harm to the root check,
    // because ParseDocument looks at the document element alone and not at names deeper in the
    // tree.
    static constexpr const char* XMLPlaybookRootElementName = "Playbook";

    // Team names that team branding knows, the field box's name, and the model group of the
    // sport's static models.
    static constexpr const char* XMLEntityPlayOffenseName = "Offense";
    // Spelling and case matter when this is compared with a name from a document: "defense" or
    // "Defence" would be a different team name.
    static constexpr const char* XMLEntityPlayDefenseName = "Defense";
    // Equal to the Field tag of the game document, but kept as a constant of its own because it
    // names a box. Changing one use must not silently change the other.
    static constexpr const char* XMLEntityPlayFieldName = "Field";
    static constexpr const char* XMLStaticModelElementName = "Static";

    // XMLVector2f
    static constexpr const char* XMLVector2fXAttributeName = "x";
    // Vector components are attributes in lower case, while names such as Name and Type are
    // capitalised. XML names are case-sensitive, so an attribute written X is not the x meant
    // here.
    static constexpr const char* XMLVector2fYAttributeName = "y";
    // XMLVector2i
    static constexpr const char* XMLVector2iXAttributeName = "x";
    // Same texts as for XMLVector2f, so nothing in the XML tells whole numbers from fractions. The
    // type of the record being filled decides how "3" or "3.5" is to be read.
    static constexpr const char* XMLVector2iYAttributeName = "y";
    // XMLVector3f
    static constexpr const char* XMLVector3fXAttributeName = "x";
    static constexpr const char* XMLVector3fYAttributeName = "y";
    // Colours use these names too: XML3DEnvironment holds its background colour as an XMLVector3f,
    // so the components are written as x, y and z, not as r, g and b, for example <BackgroundColor
    // x="0.5" y="0.25" z="1"/>.
    static constexpr const char* XMLVector3fZAttributeName = "z";
    // XMLVector4f
    static constexpr const char* XMLVector4fXAttributeName = "x";
    static constexpr const char* XMLVector4fYAttributeName = "y";
    static constexpr const char* XMLVector4fZAttributeName = "z";
    // Attributes have no order in XML, so w may be written before x. Match the four components by
    // name and never by their place in the element.
    static constexpr const char* XMLVector4fWAttributeName = "w";
    // XMLBox2f
    static constexpr const char* XMLBox2fXMinAttributeName = "xMin";
    // Mixed case, with a small axis letter and a capital Min or Max; "xmin" or "XMin" would be
    // other attributes. The box is given by two corners, not by a corner and a size: xMin 2 and
    // xMax 5 span a width of 3.
    static constexpr const char* XMLBox2fYMinAttributeName = "yMin";
    static constexpr const char* XMLBox2fXMaxAttributeName = "xMax";
    static constexpr const char* XMLBox2fYMaxAttributeName = "yMax";
    // XMLFont
    static constexpr const char* XMLFontElementName = "Font";
    // The only attribute of a font; its other values are child elements. Moving a value between
    // the two forms changes the format even if its name stays the same.
    static constexpr const char* XMLFontNameAttributeName = "Name";
    static constexpr const char* XMLFontCharSetElementName = "CharSet";
    static constexpr const char* XMLFontClipPrecisionElementName = "ClipPrecision";
    static constexpr const char* XMLFontEscapementElementName = "Escapement";
    // Separate from the Name attribute: one font element can carry both, and they may hold
    // different texts.
    static constexpr const char* XMLFontFaceNameElementName = "FaceName";
    static constexpr const char* XMLFontHeightElementName = "Height";
    static constexpr const char* XMLFontIsLogicalFontElementName = "IsLogicalFont";
    static constexpr const char* XMLFontItalicElementName = "Italic";
    static constexpr const char* XMLFontOrientationElementName = "Orientation";
    static constexpr const char* XMLFontOutPrecisionElementName = "OutPrecision";
    static constexpr const char* XMLFontPitchAndFamilyElementName = "PitchAndFamily";
    static constexpr const char* XMLFontQualityElementName = "Quality";
    // Stands beside Height as a value of its own, so setting one does not change the other in the
    // document. Balls, players and props have a FontSize child as well, without a Font element
    // around it.
    static constexpr const char* XMLFontFontSizeElementName = "FontSize";
    static constexpr const char* XMLFontStrikeOutElementName = "StrikeOut";
    static constexpr const char* XMLFontUnderlineElementName = "Underline";
    static constexpr const char* XMLFontWeightElementName = "Weight";
    static constexpr const char* XMLFontWidthElementName = "Width";
    // XML3DModels
    static constexpr const char* XML3DModelsElementName = "Models";
    // The usual shape of a list element: a Name attribute on the list itself and one repeated
    // child, here Model. The name belongs to the group, not to an entry in it.
    static constexpr const char* XML3DModelsNameAttributeName = "Name";
    // Same text as XML3DModelElementName just below: this one is the child as the list sees it,
    // the other the record's own tag. A rename has to cover both, or lists would look for a tag
    // that models no longer carry.
    static constexpr const char* XML3DModelsModelElementName = "Model";
    // XML3DModel
    static constexpr const char* XML3DModelElementName = "Model";
    static constexpr const char* XML3DModelNameAttributeName = "Name";
    // A second label next to Name, stored in its own attribute, so a lookup has to decide which of
    // the two it compares.
    static constexpr const char* XML3DModelNicknameAttributeName = "Nickname";
    static constexpr const char* XML3DModelScaleElementName = "Scale";
    static constexpr const char* XML3DModelFileNameElementName = "FileName";
    // Leads down two levels: Model holds Materials, which holds the repeated Material. The text
    // has to equal XML3DMaterialsElementName.
    static constexpr const char* XML3DModelMaterialsElementName = "Materials";
    static constexpr const char* XML3DModelBallAttachOffsetElementName = "BallAttachOffset";
    // Model sequences have a child with this same name. Whether the offset belongs to a single
    // model or to a whole sequence shows only in the parent element.
    static constexpr const char* XML3DModelCameraAttachOffsetElementName = "CameraAttachOffset";
    // XML3DMaterials
    static constexpr const char* XML3DMaterialsElementName = "Materials";
    static constexpr const char* XML3DMaterialsNameAttributeName = "Name";
    static constexpr const char* XML3DMaterialsMaterialElementName = "Material";
    // XML3DMaterial
    static constexpr const char* XML3DMaterialElementName = "Material";
    static constexpr const char* XML3DMaterialOriginalNameAttributeName = "OriginalName";
    // A material has no Name attribute but this and OriginalName. Code that reads Name from every
    // record alike finds nothing on a material.
    static constexpr const char* XML3DMaterialUniqueNameAttributeName = "UniqueName";
    static constexpr const char* XML3DMaterialShadingModeElementName = "ShadingMode";
    // The four colour names are repeated for XML3DLight with equal texts. They are separate
    // constants, so a change here leaves the colours of lights as they are.
    static constexpr const char* XML3DMaterialAmbientColorElementName = "AmbientColor";
    static constexpr const char* XML3DMaterialDiffuseColorElementName = "DiffuseColor";
    static constexpr const char* XML3DMaterialEmissiveColorElementName = "EmissiveColor";
    static constexpr const char* XML3DMaterialSpecularColorElementName = "SpecularColor";
    // XML3DModelSequences
    static constexpr const char* XML3DModelSequencesElementName = "ModelSequences";
    static constexpr const char* XML3DModelSequencesNameAttributeName = "Name";
    // The entry tag differs from its list tag by the final s only. Mixing up the two constants
    // still compiles, but then looks for the list inside the list.
    static constexpr const char* XML3DModelSequencesModelSequenceElementName = "ModelSequence";
    // XML3DModelSequence
    static constexpr const char* XML3DModelSequenceElementName = "ModelSequence";
    static constexpr const char* XML3DModelSequenceNameAttributeName = "Name";
    static constexpr const char* XML3DModelSequenceNicknameAttributeName = "Nickname";
    static constexpr const char* XML3DModelSequenceCameraAttachOffsetElementName = "CameraAttachOffset";
    // A sequence has its own Models element, with the same tag as the one directly under Game.
    // Look among direct children only: a search by name at any depth would mix the models of
    // sequences with the general ones.
    static constexpr const char* XML3DModelSequenceModelsElementName = "Models";
    static constexpr const char* XML3DModelSequenceStrideElementName = "Stride";
    // XMLThreeDModel
    static constexpr const char* XMLThreeDModelElementName = "ThreeDModel";
    // An extra level: ThreeDModel is a wrapper and the model itself is the Model element within.
    // The text spells out ThreeD because an XML name may not begin with a digit, so "3DModel"
    // would not be well-formed as a tag.
    static constexpr const char* XMLThreeDModelModelElementName = "Model";
    // XMLTwoDModel
    static constexpr const char* XMLTwoDModelElementName = "TwoDModel";
    // Has the same inner tag as ThreeDModel, so only the wrapper tells a flat model from a spatial
    // one. A reader has to keep the wrapper in view when it takes the Model element.
    static constexpr const char* XMLTwoDModelModelElementName = "Model";
    // XML3DLights
    static constexpr const char* XML3DLightsElementName = "Lights";
    static constexpr const char* XML3DLightsNameAttributeName = "Name";
    // Lights does not hold Light elements directly. They sit one level deeper, under AmbientLight
    // or DynamicLights, and that wrapper is what tells the two kinds apart.
    static constexpr const char* XML3DLightsAmbientLightElementName = "AmbientLight";
    static constexpr const char* XML3DLightsDynamicLightsElementName = "DynamicLights";
    // XML3DAmbientLight
    static constexpr const char* XML3DAmbientLightElementName = "AmbientLight";
    static constexpr const char* XML3DAmbientLightLightElementName = "Light";
    // XML3DDynamicLights
    static constexpr const char* XML3DDynamicLightsElementName = "DynamicLights";
    // Same tag as the light inside AmbientLight. The plural wrapper points to a list, the singular
    // AmbientLight to a single entry.
    static constexpr const char* XML3DDynamicLightsLightElementName = "Light";
    // XML3DLight
    static constexpr const char* XML3DLightElementName = "Light";
    static constexpr const char* XML3DLightNameAttributeName = "Name";
    // The switch and the type are attributes on the Light tag, while the direction, the position
    // and the colours are child elements with components of their own.
    static constexpr const char* XML3DLightOnAttributeName = "On";
    static constexpr const char* XML3DLightTypeAttributeName = "Type";
    static constexpr const char* XML3DLightDirectionElementName = "Direction";
    // The game document also uses Position as the entry tag of its Positions list. The two are
    // unrelated and told apart by their parent, Light or Positions.
    static constexpr const char* XML3DLightPositionElementName = "Position";
    static constexpr const char* XML3DLightAmbientColorElementName = "AmbientColor";
    static constexpr const char* XML3DLightDiffuseColorElementName = "DiffuseColor";
    static constexpr const char* XML3DLightEmissiveColorElementName = "EmissiveColor";
    static constexpr const char* XML3DLightSpecularColorElementName = "SpecularColor";
    // XMLGameContainer
    static constexpr const char* XMLGameContainerElementName = "Game";
    // The game root has a FileVersion but no Name among its attributes; the game's name is on the
    // Overview child. The configuration root, by contrast, carries both.
    static constexpr const char* XMLGameContainerFileVersionAttributeName = "FileVersion";
    static constexpr const char* XMLGameContainerOverviewElementName = "Overview";
    static constexpr const char* XMLGameContainerNomenclatureElementName = "Nomenclature";
    // Models, Balls, Fields and the other groups are siblings directly under Game, each wrapping
    // its own entries, so a reader goes through one group element before it meets any single item.
    static constexpr const char* XMLGameContainerModelsElementName = "Models";
    static constexpr const char* XMLGameContainerBallsElementName = "Balls";
    static constexpr const char* XMLGameContainerFieldsElementName = "Fields";
    static constexpr const char* XMLGameContainerLightsElementName = "Lights";
    static constexpr const char* XMLGameContainerModelSequencesElementName = "ModelSequences";
    // Positions is found at two depths: here for the whole game and again inside each Team. Both
    // use the same tag, so the path matters: Game/Positions is not Game/Teams/Team/Positions.
    static constexpr const char* XMLGameContainerPositionsElementName = "Positions";
    static constexpr const char* XMLGameContainerTeamsElementName = "Teams";
    // XMLGameOverview
    static constexpr const char* XMLGameOverviewElementName = "Overview";
    static constexpr const char* XMLGameOverviewNameAttributeName = "Name";
    // Not to be confused with FileVersion on the root. This one sits on Overview next to the
    // game's name, so the two can change independently.
    static constexpr const char* XMLGameOverviewVersionAttributeName = "Version";
    static constexpr const char* XMLGameOverviewDescriptionElementName = "Description";
    static constexpr const char* XMLGameOverviewBallsPerGameElementName = "BallsPerGame";
    // Text between tags, not an attribute: the count is written as
    // <PlayersPerTeam>11</PlayersPerTeam>, as are the counts of balls and teams.
    static constexpr const char* XMLGameOverviewPlayersPerTeamElementName = "PlayersPerTeam";
    static constexpr const char* XMLGameOverviewSplashImageFileNameElementName = "SplashImageFileName";
    static constexpr const char* XMLGameOverviewTeamsPerGameElementName = "TeamsPerGame";
    // XMLGameNomenclature
    static constexpr const char* XMLGameNomenclatureElementName = "Nomenclature";
    static constexpr const char* XMLGameNomenclatureNameAttributeName = "Name";
    static constexpr const char* XMLGameNomenclatureBallElementName = "Ball";
    // Each term comes as a pair, the singular and the same tag with Plural added. The plural
    // wording is stored rather than derived, so irregular forms need no rule in code.
    static constexpr const char* XMLGameNomenclatureBallPluralElementName = "BallPlural";
    static constexpr const char* XMLGameNomenclatureCatchElementName = "Catch";
    // The tag is formed mechanically and is not the plural word itself: the element is
    // CatchPlural, and a word such as "Catches" would be its content.
    static constexpr const char* XMLGameNomenclatureCatchPluralElementName = "CatchPlural";
    static constexpr const char* XMLGameNomenclatureFieldElementName = "Field";
    static constexpr const char* XMLGameNomenclatureFieldPluralElementName = "FieldPlural";
    static constexpr const char* XMLGameNomenclatureFormationElementName = "Formation";
    static constexpr const char* XMLGameNomenclatureFormationPluralElementName = "FormationPlural";
    // Same text as the root element, here with a term as its content. It shows why these names
    // have to be looked up under Nomenclature and not in the whole document.
    static constexpr const char* XMLGameNomenclatureGameElementName = "Game";
    static constexpr const char* XMLGameNomenclatureGamePluralElementName = "GamePlural";
    static constexpr const char* XMLGameNomenclatureGoalElementName = "Goal";
    static constexpr const char* XMLGameNomenclatureGoalPluralElementName = "GoalPlural";
    static constexpr const char* XMLGameNomenclatureHelmetElementName = "Helmet";
    static constexpr const char* XMLGameNomenclatureHelmetPluralElementName = "HelmetPlural";
    static constexpr const char* XMLGameNomenclaturePlaybookElementName = "Playbook";
    // Closes the eight pairs. A new term needs both its constants, or one of the two wordings has
    // no place in the document.
    static constexpr const char* XMLGameNomenclaturePlaybookPluralElementName = "PlaybookPlural";
    // XMLGameBalls
    static constexpr const char* XMLGameBallsElementName = "Balls";
    static constexpr const char* XMLGameBallsNameAttributeName = "Name";
    // Same texts as the Balls and Ball of the playbook, but the children differ: a ball here has
    // Elevation, Symbol and ThreeDModel, one in a play has positions, colours and scales. The
    // constants stay apart so that each format can change alone.
    static constexpr const char* XMLGameBallsBallElementName = "Ball";
    // XMLGameBall
    static constexpr const char* XMLGameBallElementName = "Ball";
    static constexpr const char* XMLGameBallNameAttributeName = "Name";
    static constexpr const char* XMLGameBallNicknameAttributeName = "Nickname";
    // The playbook's ball writes its height as ThreeDElevation instead. Swapping the two constants
    // compiles without complaint and looks for a tag that the other document does not have.
    static constexpr const char* XMLGameBallElevationElementName = "Elevation";
    static constexpr const char* XMLGameBallSymbolElementName = "Symbol";
    static constexpr const char* XMLGameBallThreeDModelElementName = "ThreeDModel";
    // XMLGameFields
    static constexpr const char* XMLGameFieldsElementName = "Fields";
    static constexpr const char* XMLGameFieldsNameAttributeName = "Name";
    static constexpr const char* XMLGameFieldsFieldElementName = "Field";
    // Fields is a list with settings mixed in: these elements are siblings of the repeated Field.
    // Walking over all children as if each were a field would take AllLengthInFeet for one, so
    // pick entries by tag.
    static constexpr const char* XMLGameFieldsAllLengthInFeetElementName = "AllLengthInFeet";
    static constexpr const char* XMLGameFieldsAllWidthInFeetElementName = "AllWidthInFeet";
    static constexpr const char* XMLGameFieldsDrawFixedAspectRatioElementName = "DrawFixedAspectRatio";
    static constexpr const char* XMLGameFieldsEndZoneLengthInFeetElementName = "EndZoneLengthInFeet";
    // The unit is part of the tag, as in the other InFeet names. Storing another unit under this
    // tag would change the meaning of existing documents while they still parse.
    static constexpr const char* XMLGameFieldsStartingLocationInFeetElementName = "StartingLocationInFeet";
    static constexpr const char* XMLGameFieldsUseExactPositioningElementName = "UseExactPositioning";
    // The longest of the group settings, split over two lines only for width; the text is one name
    // without a space.
    static constexpr const char* XMLGameFieldsUseSameDimensionsForAllFieldsElementName =
        "UseSameDimensionsForAllFields";
    // XMLGameField
    static constexpr const char* XMLGameFieldElementName = "Field";
    static constexpr const char* XMLGameFieldNameAttributeName = "Name";
    static constexpr const char* XMLGameFieldNicknameAttributeName = "Nickname";
    // On a single field the length and width are attributes, while the settings for all fields,
    // AllLengthInFeet and AllWidthInFeet, are child elements of the list. The prefix and the form
    // differ, so the constants are not interchangeable.
    static constexpr const char* XMLGameFieldLengthInFeetAttributeName = "LengthInFeet";
    static constexpr const char* XMLGameFieldWidthInFeetAttributeName = "WidthInFeet";
    // An attribute whose text starts like the TwoDModel child element. The flag can be read from
    // the Field tag before any child is looked at.
    static constexpr const char* XMLGameFieldTwoDModelIsEmbeddedAttributeName = "TwoDModelIsEmbedded";
    static constexpr const char* XMLGameFieldTwoDModelElementName = "TwoDModel";
    static constexpr const char* XMLGameFieldThreeDModelElementName = "ThreeDModel";
    // XMLGamePositions
    static constexpr const char* XMLGamePositionsElementName = "Positions";
    static constexpr const char* XMLGamePositionsNameAttributeName = "Name";
    // Has the same text as the position of a light, which is a point in space, whereas this one is
    // a list entry with a name, a symbol and a model.
    static constexpr const char* XMLGamePositionsPositionElementName = "Position";
    // XMLGamePosition
    static constexpr const char* XMLGamePositionElementName = "Position";
    static constexpr const char* XMLGamePositionNameAttributeName = "Name";
    static constexpr const char* XMLGamePositionNicknameAttributeName = "Nickname";
    static constexpr const char* XMLGamePositionThreeDModelElementName = "ThreeDModel";
    // In the playbook the matching text on a player is IsCenterOfPlay. The prefix makes them
    // different tags, so neither constant can stand in for the other.
    static constexpr const char* XMLGamePositionCenterOfPlayElementName = "CenterOfPlay";
    static constexpr const char* XMLGamePositionSymbolElementName = "Symbol";
    // XMLGameTeams
    static constexpr const char* XMLGameTeamsElementName = "Teams";
    static constexpr const char* XMLGameTeamsNameAttributeName = "Name";
    // Path to a team's positions: Teams, Team, Positions, Position. The last two steps use the
    // same tags as the list directly under Game.
    static constexpr const char* XMLGameTeamsTeamElementName = "Team";
    // XMLGameTeam
    static constexpr const char* XMLGameTeamElementName = "Team";
    static constexpr const char* XMLGameTeamNameAttributeName = "Name";
    static constexpr const char* XMLGameTeamNicknameAttributeName = "Nickname";
    // Repeats XMLGameContainerPositionsElementName for a different owner. If the tag of the
    // positions list is ever renamed, this constant, that one and XMLGamePositionsElementName have
    // to change together.
    static constexpr const char* XMLGameTeamPositionsElementName = "Positions";
    // XMLConfigurationContainer
    static constexpr const char* XMLConfigurationContainerElementName = "Configuration";
    // The record keeps this in a std::optional, so a missing attribute can be told from an empty
    // one. The root is accepted or refused by its tag and nil mark, not by this version.
    static constexpr const char* XMLConfigurationContainerFileVersionAttributeName = "FileVersion";
    static constexpr const char* XMLConfigurationContainerNameAttributeName = "Name";
    static constexpr const char* XMLConfigurationContainerTeamColorsElementName = "TeamColors";
    // The C++ names say 3D, as in m3DEnvironment, while the documents say ThreeD. A search for one
    // spelling does not find the other.
    static constexpr const char* XMLConfigurationContainerThreeDEnvironmentElementName = "ThreeDEnvironment";
    static constexpr const char* XMLConfigurationContainerThreeDRenderingElementName = "ThreeDRendering";
    // XMLTeamColors
    static constexpr const char* XMLTeamColorsElementName = "TeamColors";
    static constexpr const char* XMLTeamColorsNameAttributeName = "Name";
    // XMLTeamColors keeps a vector of XML3DModels, so this tag may occur several times in one
    // TeamColors element, each time as a complete group with its own Name and Model entries.
    static constexpr const char* XMLTeamColorsModelsElementName = "Models";
    // XML3DEnvironment
    static constexpr const char* XML3DEnvironmentElementName = "ThreeDEnvironment";
    static constexpr const char* XML3DEnvironmentNameAttributeName = "Name";
    static constexpr const char* XML3DEnvironmentBackgroundColorElementName = "BackgroundColor";
    // The lights of the environment use the same record type and the same inner names as those of
    // the game document. A change to the XML3DLights names therefore touches both formats.
    static constexpr const char* XML3DEnvironmentLightsElementName = "Lights";
    // XML3DRendering
    static constexpr const char* XML3DRenderingElementName = "ThreeDRendering";
    static constexpr const char* XML3DRenderingNameAttributeName = "Name";
    // The matching record field is spelled mMinMapLevel, so search for both spellings when
    // changing this setting. The field is a plain integer starting at 0, which means that a record
    // cannot show whether the element was missing or held 0.
    static constexpr const char* XML3DRenderingMipMapLevelElementName = "MipMapLevel";
    // XMLPlaybookContainer
    static constexpr const char* XMLPlaybookContainerElementName = "Playbook";
    // Like the game root and unlike the configuration root, the playbook root has no Name
    // attribute listed.
    static constexpr const char* XMLPlaybookContainerFileVersionAttributeName = "FileVersion";
    static constexpr const char* XMLPlaybookContainerPagesElementName = "Pages";
    // XMLEntityPages
    static constexpr const char* XMLEntityPagesElementName = "Pages";
    static constexpr const char* XMLEntityPagesNameAttributeName = "Name";
    // The nesting of a playbook runs Playbook, Pages, Page, Plays, Play, and a play then holds its
    // own lists of balls, players, routes and so on. Each list level adds one element between
    // owner and entry.
    static constexpr const char* XMLEntityPagesPageElementName = "Page";
    // XMLEntityPage
    static constexpr const char* XMLEntityPageElementName = "Page";
    static constexpr const char* XMLEntityPageNameAttributeName = "Name";
    // The number is written as data, apart from the place of the Page among its siblings, so
    // moving a page in the document does not by itself renumber it.
    static constexpr const char* XMLEntityPagePageNumberAttributeName = "PageNumber";
    static constexpr const char* XMLEntityPageBoxesElementName = "Boxes";
    // A page holds its Boxes and Plays side by side. The link between a box and a play is not
    // expressed by nesting one list in the other.
    static constexpr const char* XMLEntityPagePlaysElementName = "Plays";
    static constexpr const char* XMLEntityPageVisibleElementName = "Visible";
    // XMLEntityBoxes
    static constexpr const char* XMLEntityBoxesElementName = "Boxes";
    static constexpr const char* XMLEntityBoxesNameAttributeName = "Name";
    // A play has a Box child too, but without this list around it. The entry tag is the same in
    // both places.
    static constexpr const char* XMLEntityBoxesBoxElementName = "Box";
    // XMLEntityPlays
    static constexpr const char* XMLEntityPlaysElementName = "Plays";
    static constexpr const char* XMLEntityPlaysNameAttributeName = "Name";
    static constexpr const char* XMLEntityPlaysPlayElementName = "Play";
    // XMLEntityPlay
    static constexpr const char* XMLEntityPlayElementName = "Play";
    static constexpr const char* XMLEntityPlayNameAttributeName = "Name";
    // The five scale elements of a play differ only in the middle word, so take care when copying
    // a line. TwoDPlayerScale also exists on each single player; the parent says whether it
    // applies to the play or to one player.
    static constexpr const char* XMLEntityPlayTwoDBallScaleElementName = "TwoDBallScale";
    static constexpr const char* XMLEntityPlayTwoDPlayScaleElementName = "TwoDPlayScale";
    static constexpr const char* XMLEntityPlayTwoDPlayerScaleElementName = "TwoDPlayerScale";
    static constexpr const char* XMLEntityPlayTwoDPropScaleElementName = "TwoDPropScale";
    static constexpr const char* XMLEntityPlayTwoDTargetScaleElementName = "TwoDTargetScale";
    static constexpr const char* XMLEntityPlayBallsElementName = "Balls";
    static constexpr const char* XMLEntityPlayCameraShotsElementName = "CameraShots";
    static constexpr const char* XMLEntityPlayPlayersElementName = "Players";
    // The only singular name among the item groups of a play: one Box element stands directly
    // under Play, while balls, players, props, routes, camera shots and targets come wrapped in
    // plural lists.
    static constexpr const char* XMLEntityPlayBoxElementName = "Box";
    static constexpr const char* XMLEntityPlayPropsElementName = "Props";
    // Routes go one level deeper than the other lists of a play, since each Route contains a
    // Waypoints list of its own.
    static constexpr const char* XMLEntityPlayRoutesElementName = "Routes";
    static constexpr const char* XMLEntityPlayTargetsElementName = "Targets";
    static constexpr const char* XMLEntityPlayVisibleElementName = "Visible";
    // XMLEntityBalls
    static constexpr const char* XMLEntityBallsElementName = "Balls";
    static constexpr const char* XMLEntityBallsNameAttributeName = "Name";
    // Camera shots, players, props, routes, targets, waypoints and texts follow the same pattern
    // as balls: a plural list tag, an optional label in Name and a singular entry tag. A new kind
    // of entry needs all three names.
    static constexpr const char* XMLEntityBallsBallElementName = "Ball";
    // XMLEntityCameraShots
    static constexpr const char* XMLEntityCameraShotsElementName = "CameraShots";
    static constexpr const char* XMLEntityCameraShotsNameAttributeName = "Name";
    static constexpr const char* XMLEntityCameraShotsCameraShotElementName = "CameraShot";
    // XMLEntityPlayers
    static constexpr const char* XMLEntityPlayersElementName = "Players";
    static constexpr const char* XMLEntityPlayersNameAttributeName = "Name";
    static constexpr const char* XMLEntityPlayersPlayerElementName = "Player";
    // XMLEntityProps
    static constexpr const char* XMLEntityPropsElementName = "Props";
    static constexpr const char* XMLEntityPropsNameAttributeName = "Name";
    static constexpr const char* XMLEntityPropsPropElementName = "Prop";
    // XMLEntityRoutes
    static constexpr const char* XMLEntityRoutesElementName = "Routes";
    static constexpr const char* XMLEntityRoutesNameAttributeName = "Name";
    // An entry here is itself the owner of a list, so reading Routes means reading a list within
    // each item of a list: Routes, Route, Waypoints, Waypoint.
    static constexpr const char* XMLEntityRoutesRouteElementName = "Route";
    // XMLEntityTargets
    static constexpr const char* XMLEntityTargetsElementName = "Targets";
    static constexpr const char* XMLEntityTargetsNameAttributeName = "Name";
    static constexpr const char* XMLEntityTargetsTargetElementName = "Target";
    // XMLEntityWaypoints
    static constexpr const char* XMLEntityWaypointsElementName = "Waypoints";
    static constexpr const char* XMLEntityWaypointsNameAttributeName = "Name";
    // Waypoints hang under a single Route, not under the play. The same waypoint name may
    // therefore occur in several routes, and a name alone does not identify one.
    static constexpr const char* XMLEntityWaypointsWaypointElementName = "Waypoint";
    // XMLEntityTexts
    static constexpr const char* XMLEntityTextsElementName = "Texts";
    static constexpr const char* XMLEntityTextsNameAttributeName = "Name";
    // Texts has names here like the other lists, although Page and Play above name no Texts child.
    static constexpr const char* XMLEntityTextsTextElementName = "Text";
    // XMLEntityBox
    static constexpr const char* XMLEntityBoxElementName = "Box";
    static constexpr const char* XMLEntityBoxNameAttributeName = "Name";
    static constexpr const char* XMLEntityBoxTwoDCellGridElementName = "TwoDCellGrid";
    // Text entries use this tag as well. Coordinates of a box and of a text share the spelling but
    // not the constant.
    static constexpr const char* XMLEntityBoxTwoDCoordsElementName = "TwoDCoords";
    static constexpr const char* XMLEntityBoxColorElementName = "Color";
    static constexpr const char* XMLEntityBoxFieldMarkingsNameElementName = "FieldMarkingsName";
    static constexpr const char* XMLEntityBoxFieldStartingYardlineElementName = "FieldStartingYardline";
    static constexpr const char* XMLEntityBoxFillColorElementName = "FillColor";
    // Separate from FillColor: the colour can be present whatever the type says, so code that
    // draws has to read both.
    static constexpr const char* XMLEntityBoxFillTypeElementName = "FillType";
    static constexpr const char* XMLEntityBoxIsLineDashedElementName = "IsLineDashed";
    // A name ending in Index stands for a choice from a set, not for a measure: a 2 here is not a
    // width of 2. Routes use the same tag.
    static constexpr const char* XMLEntityBoxLineWidthIndexElementName = "LineWidthIndex";
    static constexpr const char* XMLEntityBoxNumFieldYardsVisibleElementName = "NumFieldYardsVisible";
    // Markings and numbers have a switch each, so one can be shown without the other;
    // FieldMarkingsName gives a name and does not act as a switch.
    static constexpr const char* XMLEntityBoxShowFieldMarkingsElementName = "ShowFieldMarkings";
    static constexpr const char* XMLEntityBoxShowFieldNumbersElementName = "ShowFieldNumbers";
    static constexpr const char* XMLEntityBoxVisibleElementName = "Visible";
    // XMLEntityBall
    static constexpr const char* XMLEntityBallElementName = "Ball";
    static constexpr const char* XMLEntityBallNameAttributeName = "Name";
    static constexpr const char* XMLEntityBallTwoDOffsetScaleElementName = "TwoDOffsetScale";
    // Balls, props, camera shots and targets call this TwoDScale, but a player calls it
    // TwoDPlayerScale. Code shared between the entity kinds has to allow for that exception.
    static constexpr const char* XMLEntityBallTwoDScaleElementName = "TwoDScale";
    static constexpr const char* XMLEntityBallTwoDScaleCenterElementName = "TwoDScaleCenter";
    // Positions come in pairs, a true and a visual one, stored side by side. Writing only one of
    // them leaves the other at its old value in the document.
    static constexpr const char* XMLEntityBallTwoDTruePositionElementName = "TwoDTruePosition";
    static constexpr const char* XMLEntityBallTwoDVisualPositionElementName = "TwoDVisualPosition";
    static constexpr const char* XMLEntityBallThreeDElevationElementName = "ThreeDElevation";
    // Refers to a model by name instead of containing one, unlike the ThreeDModel wrapper in the
    // game document, so the text has to be resolved elsewhere to reach the model.
    static constexpr const char* XMLEntityBallThreeDModelNameElementName = "ThreeDModelName";
    static constexpr const char* XMLEntityBallThreeDScaleElementName = "ThreeDScale";
    static constexpr const char* XMLEntityBallAnimationTypeIndexElementName = "AnimationTypeIndex";
    static constexpr const char* XMLEntityBallColorElementName = "Color";
    static constexpr const char* XMLEntityBallFeaturedElementName = "Featured";
    static constexpr const char* XMLEntityBallFillColorElementName = "FillColor";
    static constexpr const char* XMLEntityBallFontSizeElementName = "FontSize";
    static constexpr const char* XMLEntityBallInitialsElementName = "Initials";
    // An index here, while the game document's ball has a Symbol element. The tags differ, so a
    // value cannot be carried over by name alone.
    static constexpr const char* XMLEntityBallSymbolIndexElementName = "SymbolIndex";
    static constexpr const char* XMLEntityBallSymbolSizeElementName = "SymbolSize";
    static constexpr const char* XMLEntityBallVisibleElementName = "Visible";
    // XMLEntityCameraShot
    static constexpr const char* XMLEntityCameraShotElementName = "CameraShot";
    static constexpr const char* XMLEntityCameraShotNameAttributeName = "Name";
    static constexpr const char* XMLEntityCameraShotTwoDOffsetScaleElementName = "TwoDOffsetScale";
    static constexpr const char* XMLEntityCameraShotTwoDScaleElementName = "TwoDScale";
    static constexpr const char* XMLEntityCameraShotTwoDScaleCenterElementName = "TwoDScaleCenter";
    // A camera shot needs two points, where it stands and where it looks, and each exists in a
    // true and a visual form. That makes four elements whose names differ in one or two words.
    static constexpr const char* XMLEntityCameraShotTwoDTrueCameraPositionElementName =
        "TwoDTrueCameraPosition";
    static constexpr const char* XMLEntityCameraShotTwoDTrueLookAtVectorElementName = "TwoDTrueLookAtVector";
    static constexpr const char* XMLEntityCameraShotTwoDVisualCameraPositionElementName =
        "TwoDVisualCameraPosition";
    static constexpr const char* XMLEntityCameraShotTwoDVisualLookAtVectorElementName =
        "TwoDVisualLookAtVector";
    static constexpr const char* XMLEntityCameraShotThreeDAspectRatioElementName = "ThreeDAspectRatio";
    // The flat positions carry no height, so the camera and the point it looks at each have a
    // separate elevation element. Moving a shot in space may mean changing a TwoD element and a
    // ThreeD one.
    static constexpr const char* XMLEntityCameraShotThreeDCameraElevationElementName =
        "ThreeDCameraElevation";
    // The angle is in radians by its tag: a field of view of 60 degrees is written as about 1.047.
    // A value of 60 would still be a valid number and raise no parse error.
    static constexpr const char* XMLEntityCameraShotThreeDFieldOfViewInRadiansElementName =
        "ThreeDFieldOfViewInRadians";
    static constexpr const char* XMLEntityCameraShotThreeDLookAtElevationElementName =
        "ThreeDLookAtElevation";
    static constexpr const char* XMLEntityCameraShotColorElementName = "Color";
    static constexpr const char* XMLEntityCameraShotDescriptionElementName = "Description";
    // A flag on the single shot and not a reference held by the list, so the XML itself does not
    // stop two shots from both being marked.
    static constexpr const char* XMLEntityCameraShotIsDefaultElementName = "IsDefault";
    static constexpr const char* XMLEntityCameraShotVisibleElementName = "Visible";
    // XMLEntityPlayer
    static constexpr const char* XMLEntityPlayerElementName = "Player";
    static constexpr const char* XMLEntityPlayerNameAttributeName = "Name";
    static constexpr const char* XMLEntityPlayerTwoDOffsetScaleElementName = "TwoDOffsetScale";
    // Same text as the scale on the play, but for this player alone. It takes the place of the
    // TwoDScale that the other scaled entities have.
    static constexpr const char* XMLEntityPlayerTwoDPlayerScaleElementName = "TwoDPlayerScale";
    static constexpr const char* XMLEntityPlayerTwoDScaleCenterElementName = "TwoDScaleCenter";
    static constexpr const char* XMLEntityPlayerTwoDTruePositionElementName = "TwoDTruePosition";
    static constexpr const char* XMLEntityPlayerTwoDVisualPositionElementName = "TwoDVisualPosition";
    static constexpr const char* XMLEntityPlayerThreeDModelNameElementName = "ThreeDModelName";
    static constexpr const char* XMLEntityPlayerColorElementName = "Color";
    static constexpr const char* XMLEntityPlayerFeaturedElementName = "Featured";
    static constexpr const char* XMLEntityPlayerFillColorElementName = "FillColor";
    static constexpr const char* XMLEntityPlayerFontSizeElementName = "FontSize";
    static constexpr const char* XMLEntityPlayerInitialsElementName = "Initials";
    static constexpr const char* XMLEntityPlayerIsCenterOfPlayElementName = "IsCenterOfPlay";
    // Applies to the player as a whole; a waypoint has its own ReverseDirection, under a different
    // tag.
    static constexpr const char* XMLEntityPlayerRunBackwardsElementName = "RunBackwards";
    static constexpr const char* XMLEntityPlayerSymbolIndexElementName = "SymbolIndex";
    static constexpr const char* XMLEntityPlayerSymbolSizeElementName = "SymbolSize";
    static constexpr const char* XMLEntityPlayerVisibleElementName = "Visible";
    // XMLEntityProp
    static constexpr const char* XMLEntityPropElementName = "Prop";
    static constexpr const char* XMLEntityPropNameAttributeName = "Name";
    static constexpr const char* XMLEntityPropTwoDOffsetScaleElementName = "TwoDOffsetScale";
    static constexpr const char* XMLEntityPropTwoDScaleElementName = "TwoDScale";
    static constexpr const char* XMLEntityPropTwoDScaleCenterElementName = "TwoDScaleCenter";
    static constexpr const char* XMLEntityPropTwoDTruePositionElementName = "TwoDTruePosition";
    static constexpr const char* XMLEntityPropTwoDVisualPositionElementName = "TwoDVisualPosition";
    // A prop has three colour elements: this one, Color and FillColor. The ThreeD prefix is what
    // keeps the colour of the model apart from those of the flat drawing.
    static constexpr const char* XMLEntityPropThreeDColorElementName = "ThreeDColor";
    static constexpr const char* XMLEntityPropThreeDElevationElementName = "ThreeDElevation";
    static constexpr const char* XMLEntityPropThreeDModelNameElementName = "ThreeDModelName";
    // In radians by its tag, whereas a waypoint's rotation is in degrees. Copying between them
    // needs a conversion: 90 degrees is about 1.571 here.
    static constexpr const char* XMLEntityPropThreeDRotationInRadiansElementName = "ThreeDRotationInRadians";
    static constexpr const char* XMLEntityPropThreeDScaleElementName = "ThreeDScale";
    static constexpr const char* XMLEntityPropColorElementName = "Color";
    static constexpr const char* XMLEntityPropFillColorElementName = "FillColor";
    static constexpr const char* XMLEntityPropFontSizeElementName = "FontSize";
    static constexpr const char* XMLEntityPropInitialsElementName = "Initials";
    static constexpr const char* XMLEntityPropSymbolIndexElementName = "SymbolIndex";
    static constexpr const char* XMLEntityPropSymbolSizeElementName = "SymbolSize";
    static constexpr const char* XMLEntityPropVisibleElementName = "Visible";
    // XMLEntityRoute
    static constexpr const char* XMLEntityRouteElementName = "Route";
    static constexpr const char* XMLEntityRouteNameAttributeName = "Name";
    static constexpr const char* XMLEntityRouteTwoDOffsetScaleElementName = "TwoDOffsetScale";
    static constexpr const char* XMLEntityRouteAnimationTypeIndexElementName = "AnimationTypeIndex";
    static constexpr const char* XMLEntityRouteColorElementName = "Color";
    // Waypoints have a DelayInSeconds too, so a delay can be given for the route and again at a
    // single point. The parent tells which one is meant.
    static constexpr const char* XMLEntityRouteDelayInSecondsElementName = "DelayInSeconds";
    static constexpr const char* XMLEntityRouteEndcapStyleIndexElementName = "EndcapStyleIndex";
    static constexpr const char* XMLEntityRouteIsLineDashedElementName = "IsLineDashed";
    static constexpr const char* XMLEntityRouteLineWidthIndexElementName = "LineWidthIndex";
    static constexpr const char* XMLEntityRouteRateFactorElementName = "RateFactor";
    // Occurs on waypoints as well, so a style can be stored for the whole route and for one
    // segment of it under the same tag.
    static constexpr const char* XMLEntityRouteSegmentStyleIndexElementName = "SegmentStyleIndex";
    // Refers by its wording to CameraAttachOffset, which models and model sequences carry. It is a
    // setting on the route and holds no offset itself.
    static constexpr const char* XMLEntityRouteUseFirstModelCameraAttachOffsetElementName =
        "UseFirstModelCameraAttachOffset";
    static constexpr const char* XMLEntityRouteWaypointsElementName = "Waypoints";
    static constexpr const char* XMLEntityRouteVisibleElementName = "Visible";
    // XMLEntityWaypoint
    static constexpr const char* XMLEntityWaypointElementName = "Waypoint";
    static constexpr const char* XMLEntityWaypointNameAttributeName = "Name";
    static constexpr const char* XMLEntityWaypointTwoDOffsetScaleElementName = "TwoDOffsetScale";
    // A waypoint has a scale centre and an offset scale but no TwoDScale of its own, so code
    // written for balls or props cannot expect the full set here.
    static constexpr const char* XMLEntityWaypointTwoDScaleCenterElementName = "TwoDScaleCenter";
    static constexpr const char* XMLEntityWaypointTwoDTruePositionElementName = "TwoDTruePosition";
    static constexpr const char* XMLEntityWaypointTwoDVisualPositionElementName = "TwoDVisualPosition";
    static constexpr const char* XMLEntityWaypointThreeDModelNameElementName = "ThreeDModelName";
    // A waypoint can name a single model, a model sequence or both in separate elements.
    // ThreeDModelTypeIndex below is a third, separate value, so keep the three consistent when
    // changing one.
    static constexpr const char* XMLEntityWaypointThreeDModelSequenceNameElementName =
        "ThreeDModelSequenceName";
    static constexpr const char* XMLEntityWaypointThreeDModelTypeIndexElementName = "ThreeDModelTypeIndex";
    static constexpr const char* XMLEntityWaypointBallActionIndexElementName = "BallActionIndex";
    static constexpr const char* XMLEntityWaypointBallAttachHeightElementName = "BallAttachHeight";
    // The one ball setting of a waypoint that a target lacks. The action, height, flight time,
    // ball name and trajectory have equal tags on both.
    static constexpr const char* XMLEntityWaypointBallAttachTypeIndexElementName = "BallAttachTypeIndex";
    static constexpr const char* XMLEntityWaypointBallFlightTimeInSecondsElementName =
        "BallFlightTimeInSeconds";
    // Points to a ball by its name, so renaming a ball in a play means updating this text in
    // waypoints and targets too.
    static constexpr const char* XMLEntityWaypointBallNameElementName = "BallName";
    static constexpr const char* XMLEntityWaypointBallTrajectoryTypeIndexElementName =
        "BallTrajectoryTypeIndex";
    static constexpr const char* XMLEntityWaypointDelayInSecondsElementName = "DelayInSeconds";
    // A delta, while a target stores TimeInSeconds. The tags keep a span of time apart from a
    // plain time, so the values should not be copied across unchanged.
    static constexpr const char* XMLEntityWaypointDeltaTimeInSecondsElementName = "DeltaTimeInSeconds";
    static constexpr const char* XMLEntityWaypointReverseDirectionElementName = "ReverseDirection";
    // The only angle named in degrees; camera shots and props use radians. A quarter turn is 90
    // here.
    static constexpr const char* XMLEntityWaypointRotationInDegreesElementName = "RotationInDegrees";
    static constexpr const char* XMLEntityWaypointRotationTypeIndexElementName = "RotationTypeIndex";
    static constexpr const char* XMLEntityWaypointRouteLengthElementName = "RouteLength";
    static constexpr const char* XMLEntityWaypointSegmentStyleIndexElementName = "SegmentStyleIndex";
    // Lengths are stored although the positions are stored as well, so moving a waypoint can leave
    // this and RouteLength out of step with the points until they are written again.
    static constexpr const char* XMLEntityWaypointSegmentLengthElementName = "SegmentLength";
    static constexpr const char* XMLEntityWaypointVisibleElementName = "Visible";
    // XMLEntityTarget
    static constexpr const char* XMLEntityTargetElementName = "Target";
    static constexpr const char* XMLEntityTargetNameAttributeName = "Name";
    static constexpr const char* XMLEntityTargetTwoDOffsetScaleElementName = "TwoDOffsetScale";
    static constexpr const char* XMLEntityTargetTwoDScaleElementName = "TwoDScale";
    static constexpr const char* XMLEntityTargetTwoDScaleCenterElementName = "TwoDScaleCenter";
    static constexpr const char* XMLEntityTargetTwoDTruePositionElementName = "TwoDTruePosition";
    static constexpr const char* XMLEntityTargetTwoDVisualPositionElementName = "TwoDVisualPosition";
    static constexpr const char* XMLEntityTargetBallActionIndexElementName = "BallActionIndex";
    // Same text as on a waypoint, with its own constant, so that a target's format can change
    // without touching routes.
    static constexpr const char* XMLEntityTargetBallAttachHeightElementName = "BallAttachHeight";
    static constexpr const char* XMLEntityTargetBallFlightTimeInSecondsElementName =
        "BallFlightTimeInSeconds";
    static constexpr const char* XMLEntityTargetBallNameElementName = "BallName";
    static constexpr const char* XMLEntityTargetBallTrajectoryTypeIndexElementName =
        "BallTrajectoryTypeIndex";
    static constexpr const char* XMLEntityTargetColorElementName = "Color";
    // Without the Delta or Delay prefix that waypoints use, this is a tag of its own; the shorter
    // text must not be taken as a common ending to match on.
    static constexpr const char* XMLEntityTargetTimeInSecondsElementName = "TimeInSeconds";
    static constexpr const char* XMLEntityTargetVisibleElementName = "Visible";
    // XMLEntityText
    static constexpr const char* XMLEntityTextElementName = "Text";
    static constexpr const char* XMLEntityTextNameAttributeName = "Name";
    static constexpr const char* XMLEntityTextTwoDCoordsElementName = "TwoDCoords";
    // The words to show are in a child element, not directly inside Text, so reading the value of
    // the Text element itself does not give them.
    static constexpr const char* XMLEntityTextContentElementName = "Content";
    static constexpr const char* XMLEntityTextDrawBoundingBoxElementName = "DrawBoundingBox";
    // Opens a nested XMLFont record, so the size of a text is found at Font/FontSize, whereas
    // balls, players and props have FontSize as a direct child.
    static constexpr const char* XMLEntityTextFontElementName = "Font";
    // Called TextColor and not Color as on most drawn entities, so shared colour code needs this
    // name passed in.
    static constexpr const char* XMLEntityTextTextColorElementName = "TextColor";
    // Every single entity from page to text has a Visible child with this text, and the plural
    // lists have none. Hiding a group therefore means setting the flag on its owner or on each
    // entry.
    static constexpr const char* XMLEntityTextVisibleElementName = "Visible";
};

}  // namespace kelv
