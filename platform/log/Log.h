#pragma once
// The app's log: levels, sinks and secret masking. Every line goes through Log::Write, which
// replaces every registered secret by "***" before any sink sees it, so a password, token or key
// that slips into a message never reaches stderr, a file or a test's capture.

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace kelv {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };

const char* LogLevelName(LogLevel level);

// A sink receives finished, masked lines. Sinks are called under the log's lock, from any thread.
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(LogLevel level, std::string_view line) = 0;
};

// Keeps every line in memory; tests read it back.
class MemoryLogSink : public LogSink {
public:
    void Write(LogLevel level, std::string_view line) override;
    std::vector<std::string> Lines() const;
    bool Contains(std::string_view text) const;
    size_t Count(std::string_view text) const;
    void Clear();

private:
    mutable std::mutex mMutex;
    std::vector<std::string> mLines;
};

class Log {
public:
    static void Debug(std::string_view text) { Write(LogLevel::Debug, text); }
    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }
    static void Write(LogLevel level, std::string_view text);

    // Lines below this level are dropped (Info by default; KELV_LOG_LEVEL=debug lowers it).
    static void SetMinimumLevel(LogLevel level);
    static LogLevel MinimumLevel();

    // stderr is a sink from the start; AddFileSink appends to a file (created 0600).
    static void AddSink(std::shared_ptr<LogSink> sink);
    static void RemoveSink(const std::shared_ptr<LogSink>& sink);
    static bool AddFileSink(const std::string& path);
    static void SetStderrEnabled(bool enabled);

    // A secret registered here is masked in every later line. Texts shorter than 4 characters
    // are ignored (they would mask ordinary words).
    static void RegisterSecret(std::string_view secret);
    static void ClearSecrets();
};

// Fills "{0}", "{1}", ... with the arguments, the way the app's log and user texts are written.
// A placeholder without an argument stays as it is.
std::string FormatText(std::string_view pattern, const std::vector<std::string>& args);

std::string ToText(const std::string& v);
std::string ToText(std::string_view v);
std::string ToText(const char* v);
std::string ToText(bool v);
std::string ToText(int v);
std::string ToText(long v);
std::string ToText(long long v);
std::string ToText(unsigned v);
std::string ToText(unsigned long v);
std::string ToText(unsigned long long v);
std::string ToText(float v);
std::string ToText(double v);

template <class... Args>
std::string Format(std::string_view pattern, const Args&... args) {
    return FormatText(pattern, std::vector<std::string>{ToText(args)...});
}

}  // namespace kelv
