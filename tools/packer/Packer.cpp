// kelv-packer: writes a content bundle from a folder or a list of files, and with --encrypt wraps
// it in the encrypted container the app loads, under the content-bundle key of the settings file.
//
//   kelv-packer --name NAME --output FILE [--encrypt [--container-name NAME] [--text-asset NAME]]
//               [--settings FILE] (--folder DIR | --list FILE | FILE...)
//
// Each file becomes one asset named after the file without its extension; the extension sets its
// kind. The key comes from --settings, else $KELV_SETTINGS, else the user's settings file, else
// the file the build generated; it never appears in the output or in any message.

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bundle/BundleWriter.h"
#include "platform/bundle/ContentBundleKey.h"
#include "platform/bundle/EncryptedContainer.h"
#include "platform/crypto/Crypto.h"
#include "platform/log/Log.h"
#include "platform/storage/Files.h"
#include "platform/storage/Settings.h"

namespace {

using namespace kelv;
using bundle::AssetKind;
namespace fs = std::filesystem;

// Packs input files into one bundle in memory, optionally seals it, and writes the result in a
// single step at the end. ParseArguments fills these options, CollectFiles turns the chosen source
// into a list of paths, and main reads each file and adds it to a BundleWriter. The serialized
// bundle is either the output itself or the input to SealContainer, and the key is loaded only in
// that second case. Helpers report failure through an error text, which main prints before ending
// with status 1, so a failure before the write leaves the output path untouched.
struct Options {
    std::string name;
    std::string output;
    bool encrypt = false;
    std::string containerName;
    std::string textAssetName;
    std::string settings;
    std::string folder;
    std::string list;
    std::vector<std::string> files;
};

constexpr const char* kUsage =
    "usage: kelv-packer --name NAME --output FILE [--encrypt [--container-name NAME] [--text-asset NAME]]\n"
    "                   [--settings FILE] (--folder DIR | --list FILE | FILE...)\n";

// Returns the exit status, so main can print the message and leave in one statement.
int Fail(const std::string& text) {
    std::fprintf(stderr, "kelv-packer: %s\n", text.c_str());
    return 1;
}

// Expects the extension with its dot, as path::extension() gives it, and ignores case: ".PNG"
// becomes ".png" and gives Texture. An unlisted or empty extension gives Bytes, so no file is
// refused for its type. The lambda takes unsigned char because tolower is undefined for negative
// char values.
AssetKind KindOfExtension(std::string extension) {
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    static const std::map<std::string, AssetKind> kinds = {
        {".txt", AssetKind::Text},           {".json", AssetKind::Text},
        {".xml", AssetKind::Text},           {".csv", AssetKind::Text},
        {".mesh", AssetKind::Mesh},          {".gltf", AssetKind::ModelTemplate},
        {".glb", AssetKind::ModelTemplate},  {".model", AssetKind::ModelTemplate},
        {".anim", AssetKind::AnimationClip}, {".png", AssetKind::Texture},
        {".jpg", AssetKind::Texture},        {".jpeg", AssetKind::Texture},
        {".wav", AssetKind::Audio},          {".mp3", AssetKind::Audio},
    };
    const auto found = kinds.find(extension);
    return found == kinds.end() ? AssetKind::Bytes : found->second;
}

// An empty result has two meanings, told apart by error: a text means a bad command line, an empty
// text means help was asked for and main exits with 0. Arguments that do not start with "--",
// apart from -h, count as input files and may stand between options.
std::optional<Options> ParseArguments(int argc, char** argv, std::string& error) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) {
                error = std::string(arg) + " needs a value";
                return false;
            }
            into = argv[++i];
            return true;
        };
        bool ok = true;
        if (arg == "--name")
            ok = value(o.name);
        else if (arg == "--output")
            ok = value(o.output);
        else if (arg == "--encrypt")
            o.encrypt = true;
        else if (arg == "--container-name")
            ok = value(o.containerName);
        else if (arg == "--text-asset")
            ok = value(o.textAssetName);
        else if (arg == "--settings")
            ok = value(o.settings);
        else if (arg == "--folder")
            ok = value(o.folder);
        else if (arg == "--list")
            ok = value(o.list);
        else if (arg == "--help" || arg == "-h") {
            error.clear();
            return std::nullopt;
        } else if (arg.starts_with("--")) {
            error = "unknown option " + std::string(arg);
            return std::nullopt;
        } else {
            o.files.emplace_back(arg);
        }
        if (!ok) return std::nullopt;
    }
    // Counts the kinds of source, not the files: three file arguments make 1, while --folder with
    // one file makes 2 and is refused.
    const int sources = (o.folder.empty() ? 0 : 1) + (o.list.empty() ? 0 : 1) + (o.files.empty() ? 0 : 1);
    if (o.name.empty() || o.output.empty())
        error = "--name and --output are required";
    else if (sources != 1)
        error = "give exactly one of --folder, --list or files";
    else if (!o.encrypt && (!o.containerName.empty() || !o.textAssetName.empty()))
        error = "--container-name and --text-asset need --encrypt";
    if (!error.empty()) return std::nullopt;
    // The defaults are filled in after the checks, because the check above takes a non-empty name
    // without --encrypt as an error. With --output out/level.bin the container name becomes
    // "level.bin"; the text asset takes the bundle's name.
    if (o.containerName.empty()) o.containerName = fs::path(o.output).filename().string();
    if (o.textAssetName.empty()) o.textAssetName = o.name;
    return o;
}

// The input files, in a stable order: a folder's regular files sorted by name, or the list's lines
// (relative paths are taken from the list file's folder; blank lines and '#' comments skipped).
bool CollectFiles(const Options& o, std::vector<std::string>& files, std::string& error) {
    // ParseArguments lets exactly one source through, so the order of these branches decides
    // nothing. Files named on the command line keep the order they were given in.
    if (!o.files.empty()) {
        files = o.files;
        return true;
    }
    if (!o.folder.empty()) {
        std::vector<storage::FolderEntry> entries;
        const storage::FileStatus status = storage::Files::List(o.folder, entries);
        if (!status) {
            error = status.error;
            return false;
        }
        for (const storage::FolderEntry& entry : entries) {
            // A subfolder stops the run instead of being skipped, so its files cannot go missing
            // from the bundle unnoticed.
            if (entry.isFolder) {
                error = Format("[{0}] holds the folder [{1}]; bundles are flat, pack it separately", o.folder,
                               entry.name);
                return false;
            }
            if (!entry.isFile) {
                error = Format("[{0}] holds [{1}], which is not a regular file", o.folder, entry.name);
                return false;
            }
            files.push_back(storage::Files::Join(o.folder, entry.name));
        }
        return true;
    }
    std::string text;
    const storage::FileStatus status = storage::Files::ReadText(o.list, text);
    if (!status) {
        error = status.error;
        return false;
    }
    const fs::path base = fs::path(o.list).parent_path();
    size_t start = 0;
    // The <= lets a last line without a newline through and still ends: for "a\n" start goes 0, 2,
    // 3, and the pass at 2 yields an empty line that is skipped.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        // Removes the carriage return of Windows line endings, which would otherwise become part
        // of the file name. Leading blanks are kept, so '#' marks a comment only as the very first
        // character.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        if (line.empty() || line.front() == '#') continue;
        const fs::path path(line);
        // For a list given without a folder, such as "files.txt", base is empty and the entries
        // resolve against the current folder.
        files.push_back(path.is_absolute() ? line : (base / path).string());
    }
    return true;
}

// Takes the key from the key block in the settings and hands it out through key, which is written
// only on success. The caller owns that copy and has to wipe it after use.
bool ContentBundleKey(const Options& o, std::array<uint8_t, 16>& key, std::string& error) {
    storage::Settings settings;
    const storage::SettingsLoadResult loaded =
        storage::Settings::Load(storage::SettingsSources::Standard(o.settings, KELV_GENERATED_SETTINGS),
                                settings, storage::SettingsCheck::Present);
    if (!loaded) {
        error = loaded.error;
        return false;
    }
    const auto cut = bundle::ContentBundleKeyFromKeyBlock(settings.mKeyBlock);
    if (!cut) {
        error = Format("settings file [{0}]: field keyBlock is missing", loaded.path);
        return false;
    }
    key = *cut;
    // The key has been copied out by now, so the longer block it came from need not stay in
    // memory.
    crypto::SecureZero(settings.mKeyBlock);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    const std::optional<Options> options = ParseArguments(argc, argv, error);
    if (!options) {
        if (error.empty()) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        std::fputs(kUsage, stderr);
        return Fail(error);
    }
    const Options& o = *options;

    std::vector<std::string> files;
    if (!CollectFiles(o, files, error)) return Fail(error);
    if (files.empty()) return Fail("no input files");

    bundle::BundleWriter writer(o.name);
    for (const std::string& file : files) {
        storage::Bytes bytes;
        const storage::FileStatus status =
            storage::Files::ReadAll(file, bytes, bundle::BundleLimits::maxBundleBytes);
        if (!status) return Fail(status.error);
        const fs::path path(file);
        // Folder and extension are dropped, so "ui/door.png" and "sfx/door.wav" both give "door"
        // and the second is refused as a duplicate. Only the last extension goes: "a.b.txt" gives
        // "a.b".
        const std::string assetName = path.stem().string();
        const bundle::BundleError added =
            writer.Add(assetName, KindOfExtension(path.extension().string()), bytes);
        if (added == bundle::BundleError::DuplicateName) {
            return Fail(Format("two input files give the asset name [{0}] (second: [{1}])", assetName, file));
        }
        if (added != bundle::BundleError::None) {
            return Fail(Format("[{0}] gives an asset name that a bundle cannot hold", file));
        }
    }

    bundle::Bytes inner;
    bundle::BundleError result = writer.Serialize(inner, error);
    if (result != bundle::BundleError::None) return Fail(error);

    bundle::Bytes output;
    if (o.encrypt) {
        std::array<uint8_t, 16> key{};
        if (!ContentBundleKey(o, key, error)) return Fail(error);
        result = bundle::SealContainer(inner, o.containerName, o.textAssetName, key, output, error);
        // Wiped before the result is looked at, so the failure path does not leave the key behind
        // either.
        crypto::SecureZero(key);
        if (result != bundle::BundleError::None) return Fail(error);
    } else {
        output = std::move(inner);
    }
    const storage::FileStatus written = storage::Files::WriteAtomic(o.output, output, 0644);
    if (!written) return Fail(written.error);
    std::printf("kelv-packer: %zu assets into [%s]%s\n", files.size(), o.output.c_str(),
                o.encrypt ? " (encrypted)" : "");
    return 0;
}
