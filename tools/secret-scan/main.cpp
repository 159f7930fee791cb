// kelv-secret-scan SETTINGS FILE...
//
// Reads the secrets of a settings file (the local-file password, the state-file key, the key block
// and every resident key cut from it, as text, hexadecimal and Base64) and looks for each of them
// in the given files. Exit status 0 when none is found, 1 when one is (the file and the kind of
// secret are named, never the secret), 2 when the settings cannot be read.

#include "platform/bundle/ContentBundleKey.h"
#include "platform/crypto/Crypto.h"
#include "platform/storage/Files.h"
#include "platform/storage/Settings.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Needle {
    std::string text;
    std::string kind;
};

std::string Upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

void AddBytes(std::vector<Needle>& out, std::span<const uint8_t> bytes, const std::string& kind) {
    const std::string hex = kelv::crypto::ToHex(bytes);
    out.push_back({hex, kind + " (hex)"});
    out.push_back({Upper(hex), kind + " (hex)"});
    std::string base64 = kelv::crypto::Base64Encode(bytes);
    while (!base64.empty() && base64.back() == '=') base64.pop_back();  // padding may differ in a line
    out.push_back({base64, kind + " (Base64)"});
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: kelv-secret-scan SETTINGS FILE...\n");
        return 2;
    }
    kelv::storage::Settings settings;
    const auto loaded = kelv::storage::Settings::LoadFile(argv[1], settings, kelv::storage::SettingsCheck::Present);
    if (!loaded) {
        std::fprintf(stderr, "kelv-secret-scan: %s\n", loaded.error.c_str());
        return 2;
    }

    std::vector<Needle> needles;
    if (!settings.mLocalFilePassword.empty()) needles.push_back({settings.mLocalFilePassword, "local-file password"});
    if (!settings.mStateFileKey.empty()) needles.push_back({settings.mStateFileKey, "state-file key"});
    if (!settings.mKeyBlock.empty()) {
        AddBytes(needles, settings.mKeyBlock, "key block");
        for (int value = 0; value < kelv::bundle::kResidentKeyCount; ++value) {
            const auto slot = kelv::bundle::ResidentKeySlotOf(value);
            if (!slot || slot->offset + slot->length > settings.mKeyBlock.size()) continue;
            AddBytes(needles,
                     std::span<const uint8_t>(settings.mKeyBlock.data() + slot->offset, slot->length),
                     "resident key " + std::to_string(value));
        }
    }

    int found = 0;
    for (int i = 2; i < argc; ++i) {
        std::string text;
        if (!kelv::storage::Files::ReadText(argv[i], text, size_t{1} << 30)) continue;  // a missing log holds nothing
        for (const auto& needle : needles) {
            if (needle.text.size() >= 4 && text.find(needle.text) != std::string::npos) {
                std::fprintf(stderr, "kelv-secret-scan: %s holds the %s\n", argv[i], needle.kind.c_str());
                ++found;
            }
        }
    }
    if (found == 0) std::printf("kelv-secret-scan: no secret in %d file(s)\n", argc - 2);
    return found ? 1 : 0;
}
