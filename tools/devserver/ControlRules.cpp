/*
 * Turns rule lines into ControlRule values and picks the one that applies to a request.
 * Command-line rules enter through AddRule and stay, while the control file's rules are rebuilt as
 * a whole by ReloadIfChanged. Match looks at the file first, so an edit takes effect on the next
 * request without a watcher thread. One mutex guards both lists, the file stamp and the remaining
 * use counts, because requests arrive on several threads.
 */
#include "tools/devserver/ControlRules.h"

#include <sys/stat.h>

#include <charconv>
#include <fstream>
#include <sstream>

#include "platform/log/Log.h"

namespace kelv::devserver {

namespace {

// Splits on blanks; double quotes group, and a backslash inside them escapes the next character.
bool Tokenize(std::string_view line, std::vector<std::string>& tokens, std::string& error) {
    std::string current;
    bool inQuotes = false;
    // Tells an empty token from no token: a bare "" sets it while current stays empty, so the
    // empty token is still stored.
    bool hasToken = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (inQuotes) {
            // A backslash that is the last character has nothing to escape and is kept as it
            // stands. The line then fails below, since its quote is still open.
            if (c == '\\' && i + 1 < line.size()) {
                current.push_back(line[++i]);
            } else if (c == '"') {
                inQuotes = false;
            } else {
                current.push_back(c);
            }
        } else if (c == '"') {
            inQuotes = true;
            hasToken = true;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            // The move leaves current in an unspecified state, so the clear that follows is needed
            // before it is filled again.
            if (hasToken) tokens.push_back(std::move(current));
            current.clear();
            hasToken = false;
        } else {
            current.push_back(c);
            hasToken = true;
        }
    }
    if (inQuotes) {
        error = "a quote is not closed";
        return false;
    }
    if (hasToken) tokens.push_back(std::move(current));
    return true;
}

// Takes the whole text or nothing: "12ms", an empty text and a number too large for T all fail.
// The check for value >= 0 matters for signed types, where from_chars accepts "-5".
template <class T>
bool ParseNumber(std::string_view text, T& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value >= 0;
}

}  // namespace

bool ControlRule::Matches(std::string_view method, std::string_view path) const {
    if (mTimesLeft == 0) return false;
    if (mMethod != "*" && mMethod != method) return false;
    if (mPath.ends_with('*')) return path.starts_with(std::string_view(mPath).substr(0, mPath.size() - 1));
    return path == mPath;
}

// The rule is reset first, so nothing from an earlier parse stays in it. After a false return it
// may be partly filled and must not be used. If an action is repeated the last one wins, except
// for headers, which add up.
bool ParseControlRule(std::string_view line, ControlRule& rule, std::string& error) {
    rule = ControlRule{};
    std::vector<std::string> tokens;
    if (!Tokenize(line, tokens, error)) return false;
    if (tokens.size() < 3) {
        error = "a rule needs a method, a path and at least one action";
        return false;
    }
    rule.mMethod = tokens[0];
    rule.mPath = tokens[1];
    rule.mText = std::string(line);
    if (rule.mPath.empty() || rule.mPath[0] != '/') {
        error = "the path must start with \"/\"";
        return false;
    }
    for (size_t i = 2; i < tokens.size(); ++i) {
        const std::string& token = tokens[i];
        // Only the first "=" splits, so body=a=b gives the key "body" and the value "a=b".
        const size_t equals = token.find('=');
        const std::string key = token.substr(0, equals);
        const std::string value = equals == std::string::npos ? std::string() : token.substr(equals + 1);
        const bool hasValue = equals != std::string::npos;
        bool ok = true;
        if (key == "hang" && !hasValue) {
            rule.mHang = true;
        } else if (key == "drop" && !hasValue) {
            rule.mDrop = true;
        } else if (key == "status" && hasValue) {
            int status = 0;
            ok = ParseNumber(value, status) && status >= 100 && status <= 599;
            rule.mStatus = status;
        } else if (key == "body" && hasValue) {
            rule.mBody = value;
        } else if (key == "bytes" && hasValue) {
            size_t bytes = 0;
            // The limit is 256 MiB, that is 268435456 bytes, because the body is later built in
            // memory.
            ok = ParseNumber(value, bytes) && bytes <= (size_t(256) << 20);
            rule.mBytes = bytes;
        } else if (key == "header" && hasValue) {
            // Splits at the first colon, so the value may hold more of them. Blanks after the
            // colon are kept as part of the value.
            const size_t colon = value.find(':');
            ok = colon != std::string::npos && colon > 0;
            if (ok) rule.mHeaders.emplace_back(value.substr(0, colon), value.substr(colon + 1));
        } else if (key == "delay" && hasValue) {
            ok = ParseNumber(value, rule.mDelayMs);
        } else if (key == "chunk" && hasValue) {
            ok = ParseNumber(value, rule.mChunkBytes) && rule.mChunkBytes > 0;
        } else if (key == "chunk-delay" && hasValue) {
            ok = ParseNumber(value, rule.mChunkDelayMs);
        } else if (key == "stall-after" && hasValue) {
            size_t bytes = 0;
            ok = ParseNumber(value, bytes);
            rule.mStallAfter = bytes;
        } else if (key == "times" && hasValue) {
            ok = ParseNumber(value, rule.mTimesLeft) && rule.mTimesLeft > 0;
        } else {
            error = "unknown action \"" + token + "\"";
            return false;
        }
        if (!ok) {
            error = "bad value in \"" + token + "\"";
            return false;
        }
    }
    return true;
}

// Parses before taking the lock; a malformed rule leaves the list as it was.
bool ControlRules::AddRule(std::string_view line, std::string& error) {
    ControlRule rule;
    if (!ParseControlRule(line, rule, error)) return false;
    std::lock_guard lock(mMutex);
    mCommandLineRules.push_back(std::move(rule));
    return true;
}

void ControlRules::SetControlFile(const std::string& path) {
    std::lock_guard lock(mMutex);
    mControlFile = path;
    // No stat result gives -1, neither a real file nor the -2 of a missing one, so the next call
    // always reads afresh.
    mFileStamp = -1;
    mFileSize = -1;
    ReloadIfChanged();
}

// The caller must hold mMutex. It is not recursive, so taking it here as well would deadlock.
void ControlRules::ReloadIfChanged() {
    if (mControlFile.empty()) return;
    struct stat info {};
    // Stays -2 when stat fails. A file that disappears thus counts as one change that clears its
    // rules, and later calls return early until it is back.
    long long stamp = -2;
    long long size = -2;
    if (stat(mControlFile.c_str(), &info) == 0) {
        // The inode is part of the stamp: a test that replaces the file by renaming is always seen.
        stamp = static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec +
                static_cast<long long>(info.st_ino) * 7919LL;
        size = static_cast<long long>(info.st_size);
    }
    if (stamp == mFileStamp && size == mFileSize) return;
    mFileStamp = stamp;
    mFileSize = size;
    // The rules are parsed anew, so the counts of times=N in the file start over after each
    // change. Command-line rules keep theirs.
    mFileRules.clear();
    if (stamp == -2) return;  // no file: no rules

    std::ifstream in(mControlFile);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // A "#" counts only as the first non-blank character. Later in a line it is read as an
        // action, and the line is rejected.
        const size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        ControlRule rule;
        std::string error;
        if (ParseControlRule(line, rule, error)) {
            mFileRules.push_back(std::move(rule));
        } else {
            Log::Warning(Format("devserver: control file line {0} ignored: {1}", number, error));
        }
    }
    Log::Info(Format("devserver: control file read, {0} rules", mFileRules.size()));
}

std::optional<ControlRule> ControlRules::Match(std::string_view method, std::string_view path) {
    std::lock_guard lock(mMutex);
    ReloadIfChanged();
    for (std::vector<ControlRule>* rules : {&mFileRules, &mCommandLineRules}) {
        for (ControlRule& rule : *rules) {
            if (!rule.Matches(method, path)) continue;
            // Works on the stored rule, so the count lasts between requests: times=2 goes 2, 1, 0
            // and then no longer matches. The caller gets a copy, which stays valid when another
            // thread reloads the list.
            if (rule.mTimesLeft > 0) --rule.mTimesLeft;
            return rule;
        }
    }
    return std::nullopt;
}

}  // namespace kelv::devserver
