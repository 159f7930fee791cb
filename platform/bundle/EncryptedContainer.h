#pragma once
// The encrypted form of a content bundle: a container bundle that holds one Text asset whose bytes
// are the real bundle, encrypted with AES-128-CBC and ISO 10126 padding under the content-bundle
// key, which serves as key and as initialisation vector. Bundles written by the build and read by
// the app depend on exactly this, so it is part of the format. The container's own name is the
// name of its file ("playmodelsandenc"), the text asset's that of the bundle inside ("playmodels").

#include <span>
#include <string>
#include <string_view>

#include "platform/bundle/Bundle.h"

namespace kelv::bundle {

inline constexpr size_t kContentBundleKeyBytes = 16;

// Encrypts `innerBundle` (the bytes of a whole bundle) and writes the container around it.
BundleError SealContainer(std::span<const uint8_t> innerBundle, std::string_view containerName,
                          std::string_view textAssetName, std::span<const uint8_t> key, Bytes& containerOut,
                          std::string& message);

// Takes the container's Text asset of that name and decrypts it, giving the inner bundle's bytes
// (still to be loaded). MissingAsset when the container has no such Text asset, DecryptFailed for
// a wrong key, damaged cipher text or a key that is not 16 bytes. The key never reaches `message`.
BundleError UnsealContainer(Bundle& container, std::string_view textAssetName, std::span<const uint8_t> key,
                            Bytes& innerOut, std::string& message);

}  // namespace kelv::bundle
