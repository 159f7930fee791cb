// libFuzzer harness for the bundle reader. The first input byte picks what the rest is fed to:
//   0  the bundle parser as it stands (most inputs stop at the checksum)
//   1  the parser after the header's length and checksum are made to match, so that the index and
//      name checks behind them see the fuzzer's bytes
//   2  an encrypted container: parse it, decrypt its text asset under a fixed key, parse the result
// Every loaded bundle is then walked as the app walks one.

#include <cstring>

#include "platform/bundle/Bundle.h"
#include "platform/bundle/EncryptedContainer.h"
#include "platform/crypto/Crypto.h"

namespace {

using namespace kelv::bundle;

const uint8_t kFuzzKey[16] = {0x0f, 0x1e, 0x2d, 0x3c, 0x4b, 0x5a, 0x69, 0x78,
                              0x87, 0x96, 0xa5, 0xb4, 0xc3, 0xd2, 0xe1, 0xf0};

void Walk(Bundle& bundle) {
    for (const std::string& name : bundle.AssetNames()) {
        if (!bundle.Contains(name)) __builtin_trap();
        const auto asset = bundle.LoadAsset(name);
        if (!asset) __builtin_trap();
        volatile uint8_t sink = 0;
        for (const uint8_t byte : asset->bytes) sink = sink ^ byte;
        (void)sink;
    }
    bundle.ReleaseLoadedObjects();
}

void FixHeader(Bytes& bytes) {
    if (bytes.size() < BundleLimits::kHeaderBytes) return;
    const uint64_t total = bytes.size();
    for (int i = 0; i < 8; ++i) bytes[16 + i] = static_cast<uint8_t>(total >> (8 * i));
    const auto digest =
        kelv::crypto::Sha256(std::span<const uint8_t>(bytes).subspan(BundleLimits::kHeaderBytes));
    std::memcpy(bytes.data() + 24, digest.data(), digest.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t mode = data[0] % 3;
    Bytes bytes(data + 1, data + size);
    if (mode == 1) FixHeader(bytes);

    std::unique_ptr<Bundle> bundle;
    std::string message;
    if (Bundle::Parse(std::move(bytes), bundle, message) != BundleError::None) {
        if (bundle || message.empty()) __builtin_trap();
        return 0;
    }
    if (mode == 2) {
        const std::vector<std::string> names = bundle->AssetNames();
        if (names.empty()) return 0;
        Bytes inner;
        if (UnsealContainer(*bundle, names.front(), kFuzzKey, inner, message) != BundleError::None) return 0;
        std::unique_ptr<Bundle> decrypted;
        if (Bundle::Parse(std::move(inner), decrypted, message) == BundleError::None) Walk(*decrypted);
    }
    Walk(*bundle);
    return 0;
}
