#pragma once
// The sport configuration document (root "Configuration", stored as "3pc"): team colours, the 3D
// environment and rendering. Read only.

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

// <TeamColors>
struct XMLTeamColors {
    std::optional<std::string> mName;
    std::vector<XML3DModels> mColoredModels;
};

// <ThreeDEnvironment>
struct XML3DEnvironment {
    std::optional<std::string> mName;
    std::optional<XMLVector3f> mBackgroundColor;
    std::optional<XML3DLights> mLights;
};

// <ThreeDRendering>
struct XML3DRendering {
    std::optional<std::string> mName;
    int32_t mMinMapLevel = 0;
};

// <Configuration>
struct XMLConfigurationContainer {
    std::optional<std::string> mFileVersion;
    std::optional<std::string> mName;
    std::optional<XMLTeamColors> mTeamColors;
    std::optional<XML3DEnvironment> m3DEnvironment;
    std::optional<XML3DRendering> m3DRendering;

    static constexpr const char* kRootElementName = XMLDataDefinitions::XMLConfigurationRootElementName;
    static constexpr const char* kClassName = "XMLConfigurationContainer";

    // The four loaders. Each sets `out` to none first, returns a result code and never throws; a
    // parsing failure is logged with DumpException. LoadFromFile and LoadFromText may give Success
    // with no record (a nil root); callers treat a missing record as a failure whatever the code.
    static XMLProcessingErrors::ErrorCodeEnum LoadFromFile(const std::string& fileWithPath,
                                                           std::unique_ptr<XMLConfigurationContainer>& out);
    // Decrypts with the local-storage key of XMLContainerSources (AES-128-CBC, the key also the IV).
    static XMLProcessingErrors::ErrorCodeEnum LoadFromEncryptedFile(
        const std::string& fileWithPath, std::unique_ptr<XMLConfigurationContainer>& out);
    // The same with the 16 key bytes given by the caller.
    static XMLProcessingErrors::ErrorCodeEnum LoadFromEncryptedFile(
        const std::string& fileWithPath, std::span<const uint8_t> key,
        std::unique_ptr<XMLConfigurationContainer>& out);
    static XMLProcessingErrors::ErrorCodeEnum LoadFromText(std::string_view text,
                                                           std::unique_ptr<XMLConfigurationContainer>& out);
    // Loads the built-in text resource of that path through XMLContainerSources.
    static XMLProcessingErrors::ErrorCodeEnum LoadFromAssetBundle(
        const std::string& assetBundleName, std::unique_ptr<XMLConfigurationContainer>& out);

    static void DumpException(const std::exception& ex);
    static void WriteExceptionInfo(const std::exception& ex);
};

}  // namespace kelv
