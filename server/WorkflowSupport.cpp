/*
 * Answers what the workflows ask about a stored asset, and turns download replies and request user
 * data into values they can act on. The asset look-ups by identifier go through FindStoredAsset,
 * so a blank identifier, an absent registry and an unknown asset all end in a negative answer. The
 * two reserving calls run their test first and leave the registry untouched when it fails. No
 * state is held here: the registry and the queue are fetched from their singletons on each call.
 */
#include "server/WorkflowSupport.h"

#include "core/StorageManager.h"
#include "core/VFile.h"
#include "core/VString.h"
#include "core/VVersion.h"

#include <vector>

namespace kelv {

std::string WorkflowSupport::BlankToEmpty(std::string_view text) {
    return VString::IsBlank(text) ? std::string() : std::string(text);
}

std::optional<StoredAsset> WorkflowSupport::FindStoredAsset(std::string_view assetID) {
    if (VString::IsBlank(assetID)) return std::nullopt;
    StorageManager* storage = StorageManager::Instance();
    if (!storage) return std::nullopt;
    return storage->GetAssetFromID(assetID);
}

// Equal versions count as up to date: server 3 against local 3 is kept, server 4 against local 3
// is not.
bool WorkflowSupport::IsKept(const StoredAsset& asset) {
    return asset.GetAvailable() &&
           !VVersion::IsAssetVersionGreaterThan(asset.GetServerVersion(), asset.GetVersion());
}

bool WorkflowSupport::KeepStoredAsset(std::string_view assetID) {
    const std::optional<StoredAsset> stored = FindStoredAsset(assetID);
    if (!stored || !IsKept(*stored)) return false;
    if (StorageManager* storage = StorageManager::Instance()) {
        const std::vector<std::string> ids{std::string(assetID)};
        storage->ReserveAssets(&ids);
    }
    return true;
}

bool WorkflowSupport::ReserveIfAvailable(std::string_view assetID) {
    if (!IsAvailable(assetID)) return false;
    if (StorageManager* storage = StorageManager::Instance()) {
        const std::vector<std::string> ids{std::string(assetID)};
        storage->ReserveAssets(&ids);
    }
    return true;
}

bool WorkflowSupport::IsAvailable(std::string_view assetID) {
    const std::optional<StoredAsset> stored = FindStoredAsset(assetID);
    return stored && stored->GetAvailable();
}

std::string WorkflowSupport::BuiltInBaseNameOf(const StoredAsset& asset) {
    if (!VString::IsBlank(asset.GetAssetFileBaseName())) return asset.GetAssetFileBaseName();
    return VFile::GetFileNameWithoutExtension(asset.GetServerLocation());
}

void WorkflowSupport::CancelDownloadQueue() {
    if (DownloadManager* downloads = DownloadManager::Instance()) downloads->CancelAll();
}

// A status without its own case falls to UnknownError, so one added later counts as a failure
// until it is given a case here.
WorkflowSupport::FinalState WorkflowSupport::OutcomeOfDownload(DownloadStatus status, bool notFoundCounts) {
    switch (status) {
        case DownloadStatus::Success:
        case DownloadStatus::AssetAlreadyDownloaded:
            return FinalState::Successful;
        case DownloadStatus::Cancelled:
            return FinalState::Cancelled;
        case DownloadStatus::AssetNotFoundAtServer:
            return notFoundCounts ? FinalState::NotFound : FinalState::UnknownError;
        default:
            return FinalState::UnknownError;
    }
}

// The pointer form of any_cast gives null instead of throwing. The type must match exactly: an
// empty value or an int64_t gives nothing.
std::optional<int32_t> WorkflowSupport::RecorderIDOf(const std::any& userData) {
    if (const auto* id = std::any_cast<int32_t>(&userData)) return *id;
    return std::nullopt;
}

std::optional<std::string> WorkflowSupport::IdentifierOf(const std::any& userData) {
    // Only a stored std::string matches; a string literal put into the any is held as const char*
    // and gives nothing.
    const auto* id = std::any_cast<std::string>(&userData);
    if (!id || VString::IsBlank(*id)) return std::nullopt;
    return *id;
}

}  // namespace kelv
