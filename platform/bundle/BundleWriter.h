#pragma once
// Builds a content bundle (the layout is described in Bundle.h). Used by the packer and the
// build's content generators; the app itself only reads bundles.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bundle/Bundle.h"

namespace kelv::bundle {

class BundleWriter {
public:
    explicit BundleWriter(std::string bundleName) : mName(std::move(bundleName)) {}

    // Adds an asset; assets keep the order in which they were added. Refuses an invalid name
    // (InvalidName) and a name already added (DuplicateName), leaving the writer as it was.
    BundleError Add(std::string_view assetName, AssetKind kind, std::span<const uint8_t> bytes);
    BundleError AddText(std::string_view assetName, std::string_view text);

    size_t AssetCount() const { return mAssets.size(); }

    // The whole bundle file. InvalidName for a bundle name that is not valid, TooLarge when the
    // result would pass BundleLimits::maxBundleBytes.
    BundleError Serialize(Bytes& out, std::string& message) const;
    // Serializes and replaces the file atomically (temporary file, flush, rename), mode 0644.
    BundleError WriteFile(const std::string& path, std::string& message) const;

private:
    struct Pending {
        std::string name;
        AssetKind kind;
        Bytes bytes;
    };

    std::string mName;
    std::vector<Pending> mAssets;
};

}  // namespace kelv::bundle
