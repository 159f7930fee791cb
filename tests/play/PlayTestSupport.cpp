/*
 * Gives the play tests their input and their observation points. Fixtures are read as raw text or
 * turned into an EntityPlay through the playbook loader, while small finders pick players and
 * routes out of the result by name. The folder and log helpers tie their cleanup to object
 * lifetime, so a test that returns early still leaves nothing behind.
 */
#include "tests/play/PlayTestSupport.h"

#include "platform/crypto/Crypto.h"

#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sstream>

namespace kelv::playtest {

std::string ReadFixture(const std::string& name) {
    // A file that cannot be opened yields an empty string, not a failure, so callers must notice
    // missing text themselves.
    std::ifstream in(FixturePath(name), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TempFolder::TempFolder() {
    std::random_device random;
    mPath = std::filesystem::temp_directory_path() /
            ("kelv-play-test-" + std::to_string(random()) + std::to_string(random()));
    std::filesystem::create_directories(mPath);
}

TempFolder::~TempFolder() {
    // The overload with an error code reports failure without throwing, which matters inside a
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(mPath, ignored);
}

void TempFolder::Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::ofstream out(mPath / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void TempFolder::Write(const std::string& name, const std::string& text) const {
    std::ofstream out(mPath / name, std::ios::binary);
    out << text;
}

LogCapture::LogCapture() : mSink(std::make_shared<MemoryLogSink>()) { Log::AddSink(mSink); }
LogCapture::~LogCapture() { Log::RemoveSink(mSink); }

std::unique_ptr<EntityPlay> LoadFirstPlay(const std::string& fixture) {
    std::unique_ptr<XMLPlaybookContainer> document;
    auto code = XMLPlaybookContainer::LoadFromFile(FixturePath(fixture), document);
    // EXPECT is used because ASSERT needs a function returning void. The null returns below carry
    // the failure on, so callers assert on the pointer.
    EXPECT_EQ(code, XMLProcessingErrors::ErrorCodeEnum::Success) << fixture;
    if (!document || !document->mPages || document->mPages->mPages.empty()) return nullptr;
    const XMLEntityPage& page = document->mPages->mPages.front();
    if (!page.mPlays || page.mPlays->mPlays.empty()) return nullptr;
    std::string error;
    auto play = EntityPlay::CreateFromXML(&page.mPlays->mPlays.front(), &error);
    EXPECT_NE(play, nullptr) << error;
    return play;
}

EntityPlayer* FindPlayer(EntityPlay& play, const std::string& name) {
    for (auto& team : play.mTeams) {
        for (auto& player : team->mPlayers) {
            if (player->mName == name) return player.get();
        }
    }
    return nullptr;
}

EntityRoute* FindRoute(EntityPlay& play, const std::string& name) {
    for (auto& route : play.mRoutes) {
        if (route->mName == name) return route.get();
    }
    return nullptr;
}

std::vector<uint8_t> TestKey(uint8_t seed) {
    std::vector<uint8_t> key(16);
    // The cast wraps at 256: with seed 1 the last byte is 1 + 17 * 15 = 256, stored as 0.
    for (size_t i = 0; i < key.size(); ++i) key[i] = static_cast<uint8_t>(seed + 17 * i);
    return key;
}

std::vector<uint8_t> EncryptDocument(const std::string& text, const std::vector<uint8_t>& key) {
    crypto::Bytes out;
    auto result = crypto::AesCbcEncrypt(
        key, key, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()), out);
    EXPECT_EQ(result, crypto::CryptoResult::Ok);
    return out;
}

}  // namespace kelv::playtest
