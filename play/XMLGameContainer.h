#pragma once
// The sport definition document (root "Game", stored as "3pg"): the sport's model groups, balls,
// fields, lights, model sequences, positions and teams. Read only; the app never writes it.

#include "play/XML3DModelRecords.h"
#include "play/XMLDataDefinitions.h"
#include "play/XMLProcessingErrors.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelv {

// <Overview>
struct XMLGameOverview {
    std::optional<std::string> mGameName;
    std::optional<std::string> mGameVersion;
    std::optional<std::string> mDescription;
    int32_t mBallsPerGame = 0;
    int32_t mPlayersPerTeam = 0;
    std::optional<std::string> mSplashImageFileName;
    int32_t mTeamsPerGame = 0;
};

// <Nomenclature>
struct XMLGameNomenclature {
    std::optional<std::string> mName;
    std::optional<std::string> mBall;
    std::optional<std::string> mBallPlural;
    std::optional<std::string> mCatch;
    std::optional<std::string> mCatchPlural;
    std::optional<std::string> mField;
    std::optional<std::string> mFieldPlural;
    std::optional<std::string> mFormation;
    std::optional<std::string> mFormationPlural;
    std::optional<std::string> mGame;
    std::optional<std::string> mGamePlural;
    std::optional<std::string> mGoal;
    std::optional<std::string> mGoalPlural;
    std::optional<std::string> mHelmet;
    std::optional<std::string> mHelmetPlural;
    std::optional<std::string> mPlaybook;
    std::optional<std::string> mPlaybookPlural;
};

// <Ball>
struct XMLGameBall {
    std::optional<std::string> mName;
    std::optional<std::string> mNickname;
    float mElevation = 0.f;
    std::optional<std::string> mSymbol;
    std::optional<XMLThreeDModel> m3DModel;
};

// <Balls>
struct XMLGameBalls {
    std::optional<std::string> mName;
    std::vector<XMLGameBall> mBalls;
};

// <Field>
struct XMLGameField {
    std::optional<std::string> mName;
    std::optional<std::string> mNickname;
    std::optional<std::string> mLengthInFeet;
    std::optional<std::string> mWidthInFeet;
    std::optional<std::string> m2DModelIsEmbedded;
    std::optional<XMLTwoDModel> m2DModel;
    std::optional<XMLThreeDModel> m3DModel;
};

// <Fields>
struct XMLGameFields {
    std::optional<std::string> mName;
    std::vector<XMLGameField> mFields;
    float mAllFieldsLengthInFeet = 0.f;
    float mAllFieldsWidthInFeet = 0.f;
    bool mDrawFixedAspectRatio = false;
    float mEndZoneLengthInFeet = 0.f;
    float mStartingLocationInFeet = 0.f;
    bool mUseExactPositioning = false;
    bool mUseSameDimensionsForAllFields = false;
};

// <Position>
struct XMLGamePosition {
    std::optional<std::string> mOriginalName;
    std::optional<std::string> mUniqueName;
    std::optional<XMLThreeDModel> m3DModel;
    bool mPositionCenterOfPlay = false;
    std::optional<std::string> mSymbol;
};

// <Positions>
struct XMLGamePositions {
    std::optional<std::string> mName;
    std::vector<XMLGamePosition> mPositions;
};

// <Team>
struct XMLGameTeam {
    std::optional<std::string> mName;
    std::optional<std::string> mNickname;
    std::optional<XMLGamePositions> mPositions;
};

// <Teams>
struct XMLGameTeams {
    std::optional<std::string> mName;
    std::vector<XMLGameTeam> mTeams;
};

// <Game>
struct XMLGameContainer {
    std::optional<std::string> mFileVersion;
    std::optional<XMLGameOverview> mOverview;
    std::optional<XMLGameNomenclature> mNomenclature;
    std::vector<XML3DModels> m3DModels;
    std::optional<XMLGameBalls> mBalls;
    std::optional<XMLGameFields> mFields;
    std::optional<XML3DLights> mLights;
    std::optional<XML3DModelSequences> m3DModelSequences;
    std::optional<XMLGamePositions> mPositions;
    std::optional<XMLGameTeams> mTeams;

    static constexpr const char* kRootElementName = XMLDataDefinitions::XMLGameRootElementName;
    static constexpr const char* kClassName = "XMLGameContainer";

    // The four loaders. Each sets `out` to none first, returns a result code and never throws; a
    // parsing failure is logged with DumpException. LoadFromFile and LoadFromText may give Success
    // with no record (a nil root); callers treat a missing record as a failure whatever the code.
    static XMLProcessingErrors::ErrorCodeEnum LoadFromFile(const std::string& fileWithPath,
                                                           std::unique_ptr<XMLGameContainer>& out);
    // Decrypts with the local-storage key of XMLContainerSources (AES-128-CBC, the key also the IV).
    static XMLProcessingErrors::ErrorCodeEnum LoadFromEncryptedFile(const std::string& fileWithPath,
                                                                    std::unique_ptr<XMLGameContainer>& out);
    // The same with the 16 key bytes given by the caller.
    static XMLProcessingErrors::ErrorCodeEnum LoadFromEncryptedFile(const std::string& fileWithPath,
                                                                    std::span<const uint8_t> key,
                                                                    std::unique_ptr<XMLGameContainer>& out);
    static XMLProcessingErrors::ErrorCodeEnum LoadFromText(std::string_view text,
                                                           std::unique_ptr<XMLGameContainer>& out);
    // Loads the built-in text resource of that path through XMLContainerSources.
    static XMLProcessingErrors::ErrorCodeEnum LoadFromAssetBundle(const std::string& assetBundleName,
                                                                  std::unique_ptr<XMLGameContainer>& out);

    static void DumpException(const std::exception& ex);
    static void WriteExceptionInfo(const std::exception& ex);
};

}  // namespace kelv
