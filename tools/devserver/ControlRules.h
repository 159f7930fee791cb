#pragma once
// Test controls of the stand-in server: rules that make a route slow, silent, broken or answer with a
// chosen status. One rule a line:
//
//     METHOD PATH ACTION...
//
// METHOD is a method word or "*"; PATH is the request path without its query, exact, or a prefix when
// it ends in "*". Actions: status=N, body=TEXT (double quotes for spaces), bytes=N (a body of N bytes),
// header=Name:Value (added to the reply, any number), delay=MS (wait, then answer), hang (never answer),
// drop (close the connection without a reply), chunk=BYTES and chunk-delay=MS (send the body in slices
// with a pause between them), stall-after=BYTES (send that much of the body, then nothing), times=N
// (the rule wears out after N requests). "#" starts a comment line.
//
// Rules come from the command line and from a control file that is read again whenever it changes, so
// a running test can change the server's behaviour. The control file's rules are tried first; the first
// rule that matches a request applies.

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelv::devserver {

struct ControlRule {
    std::string mMethod = "*";
    std::string mPath;
    std::optional<int> mStatus;
    std::optional<std::string> mBody;
    std::optional<size_t> mBytes;
    std::vector<std::pair<std::string, std::string>> mHeaders;
    int mDelayMs = 0;
    bool mHang = false;
    bool mDrop = false;
    size_t mChunkBytes = 0;
    int mChunkDelayMs = 0;
    std::optional<size_t> mStallAfter;
    int mTimesLeft = -1;  // -1: unlimited
    std::string mText;    // the rule as written, for the log

    bool Matches(std::string_view method, std::string_view path) const;
    // True when the reply body is sent in slices or stalls.
    bool Trickles() const { return mChunkBytes > 0 || mChunkDelayMs > 0 || mStallAfter.has_value(); }
};

// Parses one rule; false with the reason for a malformed one.
bool ParseControlRule(std::string_view line, ControlRule& rule, std::string& error);

class ControlRules {
public:
    bool AddRule(std::string_view line, std::string& error);
    // The control file (may not exist yet); read now and again whenever its time or size changes.
    void SetControlFile(const std::string& path);

    // The first matching rule, with one use taken from a counted rule; nothing when none matches.
    std::optional<ControlRule> Match(std::string_view method, std::string_view path);

private:
    void ReloadIfChanged();

    std::mutex mMutex;
    std::vector<ControlRule> mCommandLineRules;
    std::vector<ControlRule> mFileRules;
    std::string mControlFile;
    long long mFileStamp = -1;
    long long mFileSize = -1;
};

}  // namespace kelv::devserver
