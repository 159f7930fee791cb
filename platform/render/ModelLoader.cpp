/*
 * Turns the bytes of a model file into a ModelTemplate. LoadResource and LoadAsset only supply the
 * bytes and a name; both end in Load, which picks a reader from the leading bytes, not from a file
 * extension. Placeholder text is parsed here into a one-node template, while glTF goes to
 * gltf::Load. Failures travel back as a result code plus a message, and the output pointer is
 * emptied at the start and again after a failed read.
 */
#include "platform/render/ModelLoader.h"

#include "platform/bundle/Bundle.h"
#include "platform/bundle/Resources.h"
#include "platform/log/Log.h"
#include "platform/render/GltfModelLoader.h"
#include "platform/render/Primitives.h"

#include <charconv>
#include <cmath>
#include <map>
#include <vector>

namespace kelv {

const char* ModelLoadResultName(ModelLoadResult result) {
    switch (result) {
        case ModelLoadResult::Ok:
            return "Ok";
        case ModelLoadResult::NotFound:
            return "NotFound";
        case ModelLoadResult::ReadFailed:
            return "ReadFailed";
        case ModelLoadResult::Empty:
            return "Empty";
        case ModelLoadResult::TooLarge:
            return "TooLarge";
        case ModelLoadResult::UnsupportedFormat:
            return "UnsupportedFormat";
        case ModelLoadResult::UnsupportedVersion:
            return "UnsupportedVersion";
        case ModelLoadResult::Unsupported:
            return "Unsupported";
        case ModelLoadResult::Damaged:
            return "Damaged";
    }
    return "Unknown";
}

namespace {

constexpr std::string_view kPlaceholderMagic = "kelv-placeholder-mesh ";
constexpr size_t kMaxPlaceholderBytes = 64 * 1024;
constexpr size_t kMaxNameBytes = 255;
constexpr float kMaxPlaceholderMetres = 10000.f;

// Refuses empty text, ASCII control characters and DEL. Bytes from 0x80 up pass, so UTF-8 names
// are accepted, and the limit counts bytes rather than characters. The unsigned char matters: as a
// signed char those bytes would be negative and fall below 0x20.
bool IsPlainName(std::string_view s) {
    if (s.empty() || s.size() > kMaxNameBytes) return false;
    for (unsigned char c : s) {
        if (c < 0x20 || c == 0x7f) return false;
    }
    return true;
}

// The whole text has to be the number: from_chars stops at the first character it can't use, so
// "1.5m" leaves ptr short of end and is refused. It also reads "inf" and "nan", hence the isfinite
// test.
bool ParseFloat(std::string_view text, float& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

ModelLoadResult Fail(ModelLoadResult result, std::string& message, std::string text) {
    message = std::move(text);
    return result;
}

ModelLoadResult LoadPlaceholder(std::string_view name, std::string_view text,
                                std::shared_ptr<ModelTemplate>& out, std::string& message,
                                const ModelLoadOptions& options) {
    if (text.size() > kMaxPlaceholderBytes) {
        return Fail(ModelLoadResult::TooLarge, message,
                    Format("placeholder description of {0} bytes", text.size()));
    }
    std::vector<std::string_view> lines;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        // Steps over the newline. When the last line has none, start becomes size + 1, which still
        // ends the loop.
        start = end + 1;
    }
    // Load has already matched the magic, which contains no line break, so a first line exists and
    // is at least that long. The rest must be exactly "1", with no trailing space.
    const std::string_view version = lines.front().substr(kPlaceholderMagic.size());
    if (version != "1") {
        return Fail(ModelLoadResult::UnsupportedVersion, message,
                    "placeholder description of another version");
    }

    // Keys and values are views into text, not copies. Keys that nothing below looks up are
    // accepted without an error.
    std::map<std::string_view, std::string_view> fields;
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (line.empty()) continue;
        const size_t space = line.find(' ');
        // A space at position 0 would mean an empty key. The messages add 1 to i because the
        // vector counts lines from 0.
        if (space == std::string_view::npos || space == 0) {
            return Fail(ModelLoadResult::Damaged, message,
                        Format("placeholder line {0} has no value", i + 1));
        }
        if (!fields.emplace(line.substr(0, space), line.substr(space + 1)).second) {
            return Fail(ModelLoadResult::Damaged, message,
                        Format("placeholder line {0} repeats its key", i + 1));
        }
    }

    std::string modelName(name);
    if (auto it = fields.find("model"); it != fields.end()) modelName = std::string(it->second);
    std::string materialName = "Default";
    if (auto it = fields.find("material"); it != fields.end()) materialName = std::string(it->second);
    if (!IsPlainName(modelName) || !IsPlainName(materialName)) {
        return Fail(ModelLoadResult::Damaged, message,
                    "placeholder model or material name is empty or not plain text");
    }

    auto shapeIt = fields.find("shape");
    auto sizeIt = fields.find("size");
    if (shapeIt == fields.end() || sizeIt == fields.end()) {
        return Fail(ModelLoadResult::Damaged, message, "placeholder description without shape or size");
    }
    Vector3 size;
    {
        std::string_view rest = sizeIt->second;
        // Traced for "2 1 0.5": axis 0 takes "2" and leaves "1 0.5", axis 1 takes "1", and axis 2
        // takes all that remains. A fourth number therefore lands in the last part and makes
        // ParseFloat refuse it. A doubled space fails too, since it leaves an empty part or a
        // leading space.
        for (int axis = 0; axis < 3; ++axis) {
            const size_t space = rest.find(' ');
            const std::string_view part = axis < 2 ? rest.substr(0, space) : rest;
            if ((axis < 2 && space == std::string_view::npos) || !ParseFloat(part, size[axis]) ||
                !(size[axis] > 0.f) || size[axis] > kMaxPlaceholderMetres) {
                return Fail(ModelLoadResult::Damaged, message,
                            "placeholder size is not three positive numbers");
            }
            if (axis < 2) rest = rest.substr(space + 1);
        }
    }
    const float unit = options.placeholderUnitsPerMetre;
    if (!std::isfinite(unit) || !(unit > 0.f)) {
        return Fail(ModelLoadResult::Damaged, message, "placeholder unit scale is not a positive number");
    }
    // At the default of 0.01 units per metre, a size of 2 1 0.5 builds a mesh of 0.02 by 0.01 by
    // 0.005 units.
    const Vector3 scaled = size * unit;
    std::shared_ptr<Mesh> mesh;
    if (shapeIt->second == "box") {
        // Raising the centre by half the height puts the base at y = 0.
        mesh = Primitives::MakeBox(scaled, Vector3(0.f, scaled.y * 0.5f, 0.f));
    } else if (shapeIt->second == "cylinder") {
        // Only x and y shape a cylinder, yet the size line still needs a positive z.
        mesh = Primitives::MakeCylinder(scaled.x * 0.5f, scaled.y, 24, Vector3(0.f, scaled.y * 0.5f, 0.f));
    } else {
        return Fail(ModelLoadResult::Damaged, message, "placeholder shape is neither box nor cylinder");
    }
    mesh->SetName(modelName);

    auto model = ModelTemplate::Create(modelName);
    // Mesh and material go in before the node, because AddNode checks the node's indices against
    // what the template already holds.
    const int meshIndex = model->AddMesh(mesh);
    const int materialIndex = model->AddMaterial(Material::Create(materialName, ShaderKind::Standard));
    ModelNode root;
    root.name = modelName;
    root.mesh = meshIndex;
    root.materials = {materialIndex};
    model->AddNode(std::move(root));
    out = std::move(model);
    return ModelLoadResult::Ok;
}

}  // namespace

namespace ModelLoader {

ModelLoadResult Load(std::string_view name, std::span<const uint8_t> bytes,
                     std::shared_ptr<ModelTemplate>& out, std::string& message,
                     const ModelLoadOptions& options) {
    out.reset();
    message.clear();
    if (bytes.empty()) return Fail(ModelLoadResult::Empty, message, "no bytes");
    if (bytes.size() > kMaxModelFileBytes) {
        return Fail(ModelLoadResult::TooLarge, message, Format("model file of {0} bytes", bytes.size()));
    }
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    ModelLoadResult result;
    if (text.starts_with(kPlaceholderMagic)) {
        result = LoadPlaceholder(name, text, out, message, options);
    } else if (text.starts_with("glTF")) {
        result = gltf::Load(name, bytes, true, out, message);
    } else {
        // Skips leading white space and the bytes of a UTF-8 byte order mark, only to find the
        // opening brace of JSON; gltf::Load still gets the bytes from the start.
        const size_t first = text.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
        if (first == std::string_view::npos || text[first] != '{') {
            return Fail(ModelLoadResult::UnsupportedFormat, message,
                        "neither a placeholder description nor glTF");
        }
        result = gltf::Load(name, bytes, false, out, message);
    }
    if (result != ModelLoadResult::Ok) out.reset();
    return result;
}

ModelLoadResult LoadAsset(const bundle::BundleAsset& asset, std::shared_ptr<ModelTemplate>& out,
                          std::string& message, const ModelLoadOptions& options) {
    return Load(asset.name, asset.bytes, out, message, options);
}

ModelLoadResult LoadResource(const bundle::Resources& resources, std::string_view resourcePath,
                             std::shared_ptr<ModelTemplate>& out, std::string& message,
                             const ModelLoadOptions& options) {
    // Cleared here too, because the failure returns below never reach Load.
    out.reset();
    bundle::Bytes bytes;
    switch (resources.LoadBytes(resourcePath, bundle::ResourceType::Model, bytes, message)) {
        case bundle::ResourceError::None:
            break;
        // A malformed path and a missing resource give the caller the same result code.
        case bundle::ResourceError::InvalidPath:
        case bundle::ResourceError::NotFound:
            return ModelLoadResult::NotFound;
        case bundle::ResourceError::TooLarge:
            return ModelLoadResult::TooLarge;
        case bundle::ResourceError::ReadFailed:
            return ModelLoadResult::ReadFailed;
    }
    const size_t slash = resourcePath.rfind('/');
    const std::string_view name =
        slash == std::string_view::npos ? resourcePath : resourcePath.substr(slash + 1);
    return Load(name, bytes, out, message, options);
}

}  // namespace ModelLoader

}  // namespace kelv
