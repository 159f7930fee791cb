#pragma once
// Shared helpers of the play tests: fixture paths, a temporary folder, log capture, and the entity
// play of a fixture playbook.

#include "platform/log/Log.h"
#include "play/EntityPlay.h"
#include "play/XMLPlaybookContainer.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kelv::playtest {

inline std::string FixturePath(const std::string& name) {
    return std::string(KELV_SOURCE_DIR) + "/tests/fixtures/content/" + name;
}

std::string ReadFixture(const std::string& name);

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    std::string Path(const std::string& name) const { return (mPath / name).string(); }
    void Write(const std::string& name, const std::vector<uint8_t>& bytes) const;
    void Write(const std::string& name, const std::string& text) const;

private:
    std::filesystem::path mPath;
};

// Keeps every log line written while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    std::vector<std::string> Lines() const { return mSink->Lines(); }
    bool Contains(const std::string& text) const { return mSink->Contains(text); }

private:
    std::shared_ptr<MemoryLogSink> mSink;
};

// The first play of the first page of a fixture playbook, as entities; fails the test when the
// fixture does not load.
std::unique_ptr<EntityPlay> LoadFirstPlay(const std::string& fixture);

// The player or route of that name in the play; null when there is none.
EntityPlayer* FindPlayer(EntityPlay& play, const std::string& name);
EntityRoute* FindRoute(EntityPlay& play, const std::string& name);

// 16 key bytes used only by the tests.
std::vector<uint8_t> TestKey(uint8_t seed = 0x3c);
// The text encrypted as the app stores documents: AES-128-CBC, the key also the IV.
std::vector<uint8_t> EncryptDocument(const std::string& text, const std::vector<uint8_t>& key);

}  // namespace kelv::playtest
