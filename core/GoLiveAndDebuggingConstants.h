#pragma once
// The build switches. Each is fixed when the app is compiled; code that reads one may rely on it
// never changing while the app runs, and a switched-off path may be left out by the compiler.

namespace kelv {

class GoLiveAndDebuggingConstants {
public:
    GoLiveAndDebuggingConstants() = delete;

    // The state file, the save/load-layer files, downloaded content other than audio and pictures,
    // and the content documents are stored encrypted.
    static constexpr bool LocalStorageEncryptionEnabled = true;
    // 3D models and techniques come from the content bundles instead of the built-in resources.
    static constexpr bool LoadAssetBundlesInsteadOfResouces = true;
    // The content bundles are encrypted containers.
    static constexpr bool UseEncryptedAssetBundles = true;
    // Workflows never download model files; server model descriptions are matched to the built-in
    // models by file base name.
    static constexpr bool BlockDownloadingOfFBXFiles = true;
    // Model files in the data folder are deleted when the stored-asset registry starts.
    static constexpr bool RemoveFBXFilesFromLocalStorage = true;
    // Server addresses use the secure scheme. Must stay on: sign-in sends passwords and every
    // request a token. Only a loopback host may be configured for plain http (tests).
    static constexpr bool UseSecureSockets = true;
    // Read by nothing.
    static constexpr bool ReviewResourceFolderForAssetsFirst = true;
    // Version readouts show the letter form with the build number instead of the dotted form.
    static constexpr bool VersionNumberInDevelopmentFormat = false;
    // Server replies and workflow results are written to the log.
    static constexpr bool SendProcessedCommunicationToDebugLog = false;
    // The web view loads a local page instead of the web UI.
    static constexpr bool LocalURLEnabled = false;
    // The splash scene checks for and fetches the Android expansion file.
    static constexpr bool UseAndroidSeparatedOBBFile = false;
    // Read by nothing.
    static constexpr bool TestingTouchesInEditorWhileTetheredToPhone = false;
};

}  // namespace kelv
