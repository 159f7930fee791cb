// Decrypting a 1 MB content file: our AES-128-CBC with ISO 10126 padding beside raw OpenSSL EVP
// doing the same work (one context, padding off, the pad length read from the last byte).

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include "platform/crypto/Crypto.h"

namespace {

using kelv::crypto::Bytes;

constexpr size_t kPlainBytes = 1 << 20;

struct Fixture {
    Bytes key = Bytes(16, 0x11);
    Bytes cipher;
    Fixture() {
        Bytes plain(kPlainBytes);
        kelv::crypto::RandomBytes(plain);
        // Content files use one key as key and vector.
        kelv::crypto::AesCbcEncrypt(key, key, plain, cipher);
    }
};

const Fixture& Data() {
    static const Fixture fixture;
    return fixture;
}

void BM_AesCbcDecrypt_Ours(benchmark::State& state) {
    const Fixture& f = Data();
    Bytes out;
    for (auto _ : state) {
        if (kelv::crypto::AesCbcDecrypt(f.key, f.key, f.cipher, out) != kelv::crypto::CryptoResult::Ok) {
            state.SkipWithError("decrypt failed");
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(f.cipher.size()));
}

void BM_AesCbcDecrypt_RawEvp(benchmark::State& state) {
    const Fixture& f = Data();
    EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "AES-128-CBC", nullptr);
    Bytes out;
    for (auto _ : state) {
        EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
        EVP_DecryptInit_ex2(ctx, cipher, f.key.data(), f.key.data(), nullptr);
        EVP_CIPHER_CTX_set_padding(ctx, 0);
        out.resize(f.cipher.size());
        int n = 0, fin = 0;
        EVP_DecryptUpdate(ctx, out.data(), &n, f.cipher.data(), static_cast<int>(f.cipher.size()));
        EVP_DecryptFinal_ex(ctx, out.data() + n, &fin);
        out.resize(static_cast<size_t>(n + fin) - out[static_cast<size_t>(n + fin) - 1]);
        EVP_CIPHER_CTX_free(ctx);
        benchmark::DoNotOptimize(out.data());
    }
    EVP_CIPHER_free(cipher);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(f.cipher.size()));
}

}  // namespace

BENCHMARK(BM_AesCbcDecrypt_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AesCbcDecrypt_RawEvp)->Unit(benchmark::kMicrosecond);
