// Feeds arbitrary bytes to the state-file parser, as a plain file's text and as an encrypted
// file's Base64 text. Whatever the input, the parse must not crash, and what it took in must
// write out and read back as the same table.

#include "core/AppEnvironment.h"
#include "core/StateManagerIO.h"
#include "platform/log/Log.h"
#include "platform/storage/DataFolders.h"
#include "platform/storage/Settings.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

using namespace kelv;

namespace {

// The entries of a written text, in a fixed order (the table's own order is not defined). A
// written text splits safely at " ; ": separators inside keys and values are escaped.
std::vector<std::string> SortedEntries(const std::string& text) {
    std::vector<std::string> entries;
    size_t start = 0;
    while (start <= text.size() && !text.empty()) {
        const size_t at = text.find(" ; ", start);
        entries.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + 3;
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

void CheckRoundTrip(const StateManagerIO& parsed) {
    const std::string written = parsed.Serialize();
    StateManagerIO again;
    again.Deserialize(written);
    if (SortedEntries(again.Serialize()) != SortedEntries(written)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        Log::SetStderrEnabled(false);
        storage::DataFolders::SetPersistentDataPath(
            (std::filesystem::temp_directory_path() / "kelv-fuzz-statefile").string());
        storage::Settings settings;
        settings.mStateFileKey = "fuzzkey1";  // the seed corpus's encrypted files use it
        AppEnvironment::SetSettings(settings);
        return true;
    }();
    (void)ready;
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    StateManagerIO plain;
    plain.Deserialize(text);
    CheckRoundTrip(plain);

    StateManagerIO encrypted;
    const std::string decrypted = encrypted.Decrypt(text);
    if (!decrypted.empty()) {
        encrypted.Deserialize(decrypted);
        CheckRoundTrip(encrypted);
    }
    return 0;
}
