// The stored-asset registry's hot paths beside the raw library doing the same work:
//   - loading a registry file of 1,000 entries (StorageManager) beside reading the same values
//     with the save/load layer's reader alone;
//   - DecryptBytes of a 1 MB downloaded file beside raw OpenSSL EVP (one context, padding off,
//     the pad length read from the last byte).

#include "core/AppEnvironment.h"
#include "core/EncryptionDecryption.h"
#include "core/EncryptionKey.h"
#include "core/StorageManager.h"
#include "platform/crypto/Crypto.h"
#include "platform/log/Log.h"
#include "platform/scene/Engine.h"
#include "platform/storage/DataFolders.h"
#include "platform/storage/SaveFile.h"
#include "platform/storage/Settings.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <memory>
#include <openssl/evp.h>
#include <optional>
#include <stdlib.h>
#include <string>

namespace {

using namespace kelv;
using Bytes = std::vector<uint8_t>;

constexpr int kEntries = 1000;
// 1 << 20 is 1,048,576 bytes, a whole number of 16-byte AES blocks.
constexpr size_t kPlainBytes = 1 << 20;

// ---- Registry of 1,000 entries ---------------------------------------------------------------

struct RegistryFixture {
    std::string folder;
    // Held by pointer so that it can be created after the data path and settings are in place, and
    // destroyed before the folder is removed.
    std::unique_ptr<Engine> engine;
    // Not owned: this is the StorageManager singleton, fetched once the engine exists.
    StorageManager* storage = nullptr;

    RegistryFixture() {
        Log::SetStderrEnabled(false);
        // mkdtemp replaces the XXXXXX in place, so it needs a writable buffer, and pattern holds
        // the real folder name afterwards. On failure folder stays empty, which the destructor
        // checks before removing anything.
        std::string pattern = (std::filesystem::temp_directory_path() / "kelv-bench-storage-XXXXXX").string();
        folder = ::mkdtemp(pattern.data()) ? pattern : std::string();
        storage::DataFolders::SetPersistentDataPath(folder);
        storage::Settings settings;
        storage::Settings::MakeFresh(settings);
        AppEnvironment::SetSettings(settings);
        engine = std::make_unique<Engine>();
        storage = StorageManager::Instance();
        // Each entry gets its own ID, name and size: i = 7 gives asset 100007, "Drill 7.3px" and
        // 40,007 bytes. Distinct IDs matter because the load benchmark expects exactly kEntries
        // assets.
        for (int i = 0; i < kEntries; ++i) {
            StoredAsset asset;
            asset.SetAssetID(std::to_string(100000 + i));
            asset.SetAssetName("Practice plan drill number " + std::to_string(i));
            asset.SetAssetFileName("Drill " + std::to_string(i) + ".3px");
            asset.SetFileFormat(StoredAsset::FileFormatEnum::Playbook);
            asset.SetServerLocation("https://assets.example.invalid/assets/" + std::to_string(100000 + i));
            asset.SetVersion("20240301120000");
            asset.SetDateLastUsed(StoredAsset::CurrentLocalRoundTripTime());
            asset.SetSizeInBytes(40000 + i);
            asset.GenerateLocalFileName();
            storage->RegisterAsset(&asset, StorageManager::UpdateScopeEnum::CreateIfDoesNotExist);
        }
        // Writes the registry file that both load benchmarks read back.
        storage->SaveStoredAssetDescriptions();
    }
    ~RegistryFixture() {
        // The engine goes first, while the folder is still there. The error_code overload of
        // remove_all reports failure without throwing, as an exception leaving a destructor would
        // end the program.
        engine.reset();
        std::error_code ignored;
        if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
    }
};

RegistryFixture& Registry() {
    // Built on the first call and shared by both load benchmarks. They call Registry() before
    // their timed loops, so the setup is not measured.
    static RegistryFixture fixture;
    return fixture;
}

void BM_LoadRegistry1000_StorageManager(benchmark::State& state) {
    RegistryFixture& f = Registry();
    for (auto _ : state) {
        // The count is checked as well as the result, so a load that reports success but yields a
        // different number of entries still fails the benchmark.
        if (!f.storage->LoadStoredAssetDescriptions() || f.storage->GetNumStoredAssets() != kEntries)
            state.SkipWithError("load failed");
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kEntries);
}

void BM_LoadRegistry1000_RawReader(benchmark::State& state) {
    RegistryFixture& f = Registry();
    // Path and options come from the manager, so the raw reader opens the same file in the same
    // way.
    const StorageManager::RegistryFile file = f.storage->BuildFileNameStringWithFeatures();
    for (auto _ : state) {
        // A new reader is made on every iteration, so opening the file is timed along with reading
        // it.
        storage::SaveFileReader reader(file.mOptions);
        if (reader.Open(file.mPath) != storage::SaveFileResult::Ok) state.SkipWithError("open failed");
        int32_t version = 0, count = 0;
        // Values are read by position, so these calls must follow the file's layout: version,
        // count, then for each entry nine texts, a 64-bit size and one more text. One call too
        // many or too few would shift all later reads.
        reader.ReadInt32(version);
        reader.ReadInt32(count);
        // One string is reused for all the texts and no StoredAsset is built, so this loop shows
        // the cost of reading alone.
        std::string text;
        int64_t size = 0;
        for (int32_t n = 0; n < count; ++n) {
            for (int t = 0; t < 9; ++t) reader.ReadText(text);
            reader.ReadInt64(size);
            reader.ReadText(text);
        }
        benchmark::DoNotOptimize(text.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kEntries);
}

// ---- DecryptBytes of 1 MB ----------------------------------------------------------------------

struct CipherFixture {
    // Declared before key because members are initialised in declaration order and key is built
    // from these bytes. 16 bytes is the key length of AES-128.
    Bytes keyBytes = Bytes(16, 0x5C);
    EncryptionKey key{keyBytes, 16, "bench"};
    Bytes cipher;
    CipherFixture() {
        Bytes plain(kPlainBytes);
        crypto::RandomBytes(plain);
        std::optional<Bytes> out;
        // The same key object fills both key arguments; the decrypt benchmarks do likewise, and
        // the raw one passes keyBytes as both key and IV.
        EncryptionDecryption::EncryptBytes(plain, &key, &key, out);
        cipher = std::move(*out);
    }
};

// One cipher text, made on first use outside the timed loops, serves both decrypt benchmarks, so
// they work on identical input.
const CipherFixture& Cipher() {
    static const CipherFixture fixture;
    return fixture;
}

void BM_DecryptBytes1MB_EncryptionDecryption(benchmark::State& state) {
    const CipherFixture& f = Cipher();
    std::optional<Bytes> out;
    for (auto _ : state) {
        if (EncryptionDecryption::DecryptBytes(f.cipher, &f.key, &f.key, out) !=
            EncryptionDecryption::ErrorCodeEnum::None)
            state.SkipWithError("decrypt failed");
        benchmark::DoNotOptimize(out->data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(f.cipher.size()));
}

void BM_DecryptBytes1MB_RawEvp(benchmark::State& state) {
    const CipherFixture& f = Cipher();
    // Fetched once outside the loop, so looking up the algorithm is not timed; the context below
    // is made anew in each iteration.
    EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "AES-128-CBC", nullptr);
    for (auto _ : state) {
        Bytes out(f.cipher.size());
        EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
        EVP_DecryptInit_ex2(ctx, cipher, f.keyBytes.data(), f.keyBytes.data(), nullptr);
        // With padding on, EVP_DecryptUpdate holds back the last block until a final call. With it
        // off, this one update writes every block, pad included.
        EVP_CIPHER_CTX_set_padding(ctx, 0);
        int written = 0;
        EVP_DecryptUpdate(ctx, out.data(), &written, f.cipher.data(), static_cast<int>(f.cipher.size()));
        EVP_CIPHER_CTX_free(ctx);
        // The last byte holds the pad length. The plain text is a multiple of 16 bytes, so the pad
        // is a full block of 16 and the size returns to 1,048,576.
        out.resize(out.size() - out.back());
        benchmark::DoNotOptimize(out.data());
    }
    EVP_CIPHER_free(cipher);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(f.cipher.size()));
}

// Each pair shares one unit, milliseconds for loading and microseconds for decrypting, so its two
// rows can be read side by side.
BENCHMARK(BM_LoadRegistry1000_StorageManager)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadRegistry1000_RawReader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecryptBytes1MB_EncryptionDecryption)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecryptBytes1MB_RawEvp)->Unit(benchmark::kMicrosecond);

}  // namespace
