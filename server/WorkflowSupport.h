#pragma once
// What the concrete workflows share: the rule that keeps a stored asset, the look-ups they make in
// the stored-asset registry, the queue-wide cancel, the outcome of a download reply and the debug
// logging of the replies. Main thread only, like the workflows themselves.

#include "core/GoLiveAndDebuggingConstants.h"
#include "core/StoredAsset.h"
#include "platform/log/Log.h"
#include "server/DownloadManager.h"
#include "server/DownloadWorkflowRecorder.h"

#include <any>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kelv {

class WorkflowSupport {
public:
    WorkflowSupport() = delete;

    using FinalState = DownloadWorkflowRecorder::FinalState;
    using DownloadStatus = DownloadManager::DownloadStatus;

    // The workflows' inputs: a blank text is kept as empty.
    static std::string BlankToEmpty(std::string_view text);

    // A copy of the registry's entry, or nothing (no entry, no registry).
    static std::optional<StoredAsset> FindStoredAsset(std::string_view assetID);
    // Kept: registered, available, and its recorded server version is not newer than its local one.
    static bool IsKept(const StoredAsset& asset);
    // When the asset is kept it is reserved (which stamps its last use) and the answer is true.
    static bool KeepStoredAsset(std::string_view assetID);
    // Registered and available (no version test); reserved when it is.
    static bool ReserveIfAvailable(std::string_view assetID);
    static bool IsAvailable(std::string_view assetID);

    // The name a built-in model or technique goes by: the entry's file base name, or else the file
    // name without extension of its server location.
    static std::string BuiltInBaseNameOf(const StoredAsset& asset);

    // Every request of the download queue is cancelled, whoever added it (nothing without a queue).
    static void CancelDownloadQueue();

    // The outcome of a file or description reply: Success and AssetAlreadyDownloaded are
    // Successful, Cancelled stays Cancelled, AssetNotFoundAtServer is NotFound when
    // `notFoundCounts`, anything else UnknownError.
    static FinalState OutcomeOfDownload(DownloadStatus status, bool notFoundCounts);

    // The recorder identifier a request carried as its user data, or nothing.
    static std::optional<int32_t> RecorderIDOf(const std::any& userData);
    // The identifier text a server request carried as its user data, or nothing when it is not a
    // non-blank text.
    static std::optional<std::string> IdentifierOf(const std::any& userData);

    // The reply's debug text goes to the log while the debug switch is on (records never hold a
    // password or token in their debug texts).
    template <class Record>
    static void LogProcessedCommunication(const Record& record) {
        if constexpr (GoLiveAndDebuggingConstants::SendProcessedCommunicationToDebugLog) {
            Log::Debug(record.ToString());
        }
    }
};

}  // namespace kelv
