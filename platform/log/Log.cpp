/*
 * Builds log lines, masks registered secrets in them and passes them to stderr and to the added
 * sinks. Log::Write drops a line below the minimum level before it takes the lock; the sinks, the
 * secrets and the stderr switch are guarded by one mutex, which stays held while the sinks write.
 * A sink must therefore not log or change the sinks from its Write, as its thread already holds
 * that mutex. FormatText and ToText prepare the text and use no shared state.
 */
#include "platform/log/Log.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <unistd.h>

namespace kelv {
namespace {

class StderrSink : public LogSink {
public:
    void Write(LogLevel, std::string_view line) override {
        // Written by length, since a string_view need not end in a null character.
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fputc('\n', stderr);
    }
};

// Owns the descriptor and closes it when the last shared pointer to the sink goes.
class FileSink : public LogSink {
public:
    explicit FileSink(int fd) : mFd(fd) {}
    ~FileSink() override { ::close(mFd); }
    void Write(LogLevel, std::string_view line) override {
        // Line and newline go out in one buffer, so that they are normally appended to the file in
        // one piece.
        std::string out(line);
        out.push_back('\n');
        const char* p = out.data();
        size_t left = out.size();
        while (left > 0) {
            // The system may take only part of the bytes, and the loop goes on from there; a
            // result of 0 or less gives up the rest of the line.
            ssize_t n = ::write(mFd, p, left);
            if (n <= 0) return;
            p += n;
            left -= static_cast<size_t>(n);
        }
    }

private:
    int mFd;
};

struct LogState {
    std::mutex mutex;
    std::vector<std::shared_ptr<LogSink>> sinks;
    std::shared_ptr<LogSink> stderrSink = std::make_shared<StderrSink>();
    bool stderrEnabled = true;
    std::vector<std::string> secrets;
    // Atomic, so that Write can test the level without the mutex.
    std::atomic<int> minimum{static_cast<int>(LogLevel::Info)};

    LogState() {
        // Read once, at the first use of the log; only the exact value "debug" changes the level.
        if (const char* level = std::getenv("KELV_LOG_LEVEL"); level && std::strcmp(level, "debug") == 0) {
            minimum = static_cast<int>(LogLevel::Debug);
        }
    }
};

LogState& State() {
    static LogState* state = new LogState();  // never destroyed: static destructors may still log
    return *state;
}

void MaskSecrets(std::string& line, const std::vector<std::string>& secrets) {
    for (const auto& secret : secrets) {
        size_t pos = 0;
        while ((pos = line.find(secret, pos)) != std::string::npos) {
            line.replace(pos, secret.size(), "***");
            // Steps over the stars just written. An empty secret would match forever here, which
            // the minimum length in RegisterSecret rules out.
            pos += 3;
        }
    }
}

}  // namespace

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "debug";
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}

void MemoryLogSink::Write(LogLevel, std::string_view line) {
    std::lock_guard lock(mMutex);
    mLines.emplace_back(line);
}

std::vector<std::string> MemoryLogSink::Lines() const {
    std::lock_guard lock(mMutex);
    return mLines;
}

// Takes no lock itself: Count does, and the mutex cannot be locked twice by one thread.
bool MemoryLogSink::Contains(std::string_view text) const { return Count(text) > 0; }

// Counts lines, not occurrences: a line that holds the text twice counts once.
size_t MemoryLogSink::Count(std::string_view text) const {
    std::lock_guard lock(mMutex);
    return static_cast<size_t>(std::count_if(mLines.begin(), mLines.end(), [&](const std::string& l) {
        return l.find(text) != std::string::npos;
    }));
}

void MemoryLogSink::Clear() {
    std::lock_guard lock(mMutex);
    mLines.clear();
}

void Log::Write(LogLevel level, std::string_view text) {
    auto& s = State();
    if (static_cast<int>(level) < s.minimum.load()) return;
    std::lock_guard lock(s.mutex);
    std::string line;
    // The longest prefix, "[warning] ", has 10 characters, so the line is built without growing.
    line.reserve(text.size() + 12);
    line += '[';
    line += LogLevelName(level);
    line += "] ";
    line += text;
    // Done before any sink sees the line, so stderr and the added sinks get the same masked text.
    MaskSecrets(line, s.secrets);
    if (s.stderrEnabled) s.stderrSink->Write(level, line);
    for (auto& sink : s.sinks) sink->Write(level, line);
}

void Log::SetMinimumLevel(LogLevel level) { State().minimum = static_cast<int>(level); }
LogLevel Log::MinimumLevel() { return static_cast<LogLevel>(State().minimum.load()); }

void Log::AddSink(std::shared_ptr<LogSink> sink) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.sinks.push_back(std::move(sink));
}

void Log::RemoveSink(const std::shared_ptr<LogSink>& sink) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // Removes every entry for this sink, even if it was added twice. Write holds the same mutex,
    // so no line is on its way to the sink once this returns.
    std::erase(s.sinks, sink);
}

bool Log::AddFileSink(const std::string& path) {
    // Appends to an existing file; a new one is readable and writable by its owner only. O_CLOEXEC
    // keeps the descriptor out of programs started with exec.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    AddSink(std::make_shared<FileSink>(fd));
    return true;
}

void Log::SetStderrEnabled(bool enabled) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.stderrEnabled = enabled;
}

void Log::RegisterSecret(std::string_view secret) {
    if (secret.size() < 4) return;
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (std::find(s.secrets.begin(), s.secrets.end(), secret) == s.secrets.end()) {
        s.secrets.emplace_back(secret);
        // Longer secrets first, so that one containing another is masked whole.
        std::sort(s.secrets.begin(), s.secrets.end(),
                  [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    }
}

void Log::ClearSecrets() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.secrets.clear();
}

std::string FormatText(std::string_view pattern, const std::vector<std::string>& args) {
    std::string out;
    out.reserve(pattern.size() + 16);
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '{') {
            size_t close = pattern.find('}', i + 1);
            // Accepts one to three digits between the braces; anything else stays as written. "{0}
            // of {7}" with the single argument "3" gives "3 of {7}".
            if (close != std::string_view::npos && close > i + 1 && close - i <= 4) {
                bool digits = true;
                size_t index = 0;
                for (size_t k = i + 1; k < close; ++k) {
                    if (pattern[k] < '0' || pattern[k] > '9') {
                        digits = false;
                        break;
                    }
                    index = index * 10 + static_cast<size_t>(pattern[k] - '0');
                }
                if (digits && index < args.size()) {
                    out += args[index];
                    // The loop's own step then moves past the brace. The inserted argument is not
                    // scanned, so braces inside it stay as they are.
                    i = close;
                    continue;
                }
            }
        }
        out += pattern[i];
    }
    return out;
}

std::string ToText(const std::string& v) { return v; }
std::string ToText(std::string_view v) { return std::string(v); }
std::string ToText(const char* v) { return v ? std::string(v) : std::string(); }
std::string ToText(bool v) { return v ? "True" : "False"; }
std::string ToText(int v) { return std::to_string(v); }
std::string ToText(long v) { return std::to_string(v); }
std::string ToText(long long v) { return std::to_string(v); }
std::string ToText(unsigned v) { return std::to_string(v); }
std::string ToText(unsigned long v) { return std::to_string(v); }
std::string ToText(unsigned long long v) { return std::to_string(v); }
std::string ToText(float v) {
    std::ostringstream s;
    // Keeps the decimal point a dot whatever the global locale is. The stream's default of six
    // significant digits applies, so 1234567 becomes 1.23457e+06.
    s.imbue(std::locale::classic());
    s << v;
    return s.str();
}
std::string ToText(double v) {
    std::ostringstream s;
    s.imbue(std::locale::classic());
    s << v;
    return s.str();
}

}  // namespace kelv
