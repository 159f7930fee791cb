/*
 * Turns the bytes of a glTF model, text or binary, into a ModelTemplate in left-handed space. Load
 * lets tinygltf parse from memory, with file callbacks that refuse and an image callback that
 * decodes pictures on the way. Converter then builds materials, meshes, skins, nodes and
 * animations in that order, each stage using tables the earlier ones filled. Reader stands between
 * these stages and the raw buffers and checks ranges before values are read. Damage to meshes,
 * skins or nodes refuses the model, while a bad picture or animation channel costs a warning.
 */
#include "platform/render/GltfModelLoader.h"

#include "platform/log/Log.h"
#include "platform/render/ImageCodec.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <functional>
#include <limits>
#include <map>
#include <tiny_gltf.h>

namespace kelv::gltf {

namespace {

// Messages can carry parser text or names from the file, whose length the file decides; Clip
// enforces this cap.
constexpr size_t kMaxMessageBytes = 400;

// ---------------------------------------------------------------------------------------------
// No file system: a model file is data only, and a path inside it must never reach the disk.
// ---------------------------------------------------------------------------------------------

// Set when the file asked for any other file: such a model is refused even when the loader would
// have gone on without it (an image it could not read).
struct FileGuard {
    bool asked = false;
};

// `user` is the FileGuard whose address Load hands to SetFsCallbacks, so that object has to
// outlive the parse. The other three callbacks rely on the same cast.
bool NoFileExists(const std::string&, void* user) {
    static_cast<FileGuard*>(user)->asked = true;
    return false;
}
// The path is returned as it came, with no variable or home directory filled in.
std::string NoExpand(const std::string& path, void* user) {
    static_cast<FileGuard*>(user)->asked = true;
    return path;
}
// The text ends up in the parser's error string, which Load appends to its own message.
bool NoRead(std::vector<unsigned char>*, std::string* err, const std::string&, void* user) {
    static_cast<FileGuard*>(user)->asked = true;
    if (err) *err += "model files may not refer to other files\n";
    return false;
}
bool NoWrite(std::string* err, const std::string&, const std::vector<unsigned char>&, void* user) {
    static_cast<FileGuard*>(user)->asked = true;
    if (err) *err += "model loading never writes files\n";
    return false;
}

// Images are decoded by our own codec (PNG and JPEG only, size limits checked before any pixel is
// allocated); a picture that does not decode leaves its material untextured.
struct ImageSink {
    // Keyed by glTF image index, the number a glTF texture keeps as its source, so TextureOf can
    // look pictures up directly. An image that failed to decode has no entry.
    std::map<int, std::shared_ptr<Texture>> textures;
    // Collected during the parse and logged by Load once the parse has succeeded.
    std::vector<std::string> warnings;
};

// tinygltf calls this for an image it has the bytes of. It returns true even when decoding fails,
// because false would make tinygltf give up the whole model; the failure shows as a warning and a
// missing map entry instead.
bool DecodeImageData(tinygltf::Image* image, const int index, std::string*, std::string*, int, int,
                     const unsigned char* bytes, int size, void* user) {
    auto* sink = static_cast<ImageSink*>(user);
    std::shared_ptr<Texture> texture;
    // The size arrives as a signed int. Testing it first reports zero bytes as Empty and keeps a
    // negative number from turning into a huge span length in the cast.
    const ImageResult result = size > 0
                                   ? DecodeImage(std::span<const uint8_t>(bytes, static_cast<size_t>(size)),
                                                 texture, image ? image->name : "")
                                   : ImageResult::Empty;
    if (result == ImageResult::Ok) {
        sink->textures[index] = std::move(texture);
    } else {
        sink->warnings.push_back(Format("image {0}: {1}", index, ImageResultName(result)));
    }
    return true;
}

// Trims the tail first, since parser messages such as the one in NoRead end in a newline, then
// keeps 400 bytes at most. A cut message is therefore 403 bytes long with its dots.
std::string Clip(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    if (text.size() > kMaxMessageBytes) text = text.substr(0, kMaxMessageBytes) + "...";
    return text;
}

// ---------------------------------------------------------------------------------------------
// Accessors, checked against their buffers before a byte is read.
// ---------------------------------------------------------------------------------------------

struct View {
    // Borrowed from the tinygltf model, so a View is good only while that model lives and its
    // buffers stay unchanged. The offsets of buffer view and accessor are already added in.
    const uint8_t* base = nullptr;
    // Bytes from the start of one element to the next, which is more than the element's own size
    // when attributes are interleaved.
    size_t stride = 0;
    size_t count = 0;
    int componentType = 0;
    int components = 0;
    bool normalized = false;
};

// Leads from an accessor index to plain values. Open does the range checks and fills a View;
// Floats, Indices and Joints add the type rules of their use and copy the elements out. Component
// and Index check no ranges, so they may be given only a View that Open filled and an element
// below its count.
class Reader {
public:
    explicit Reader(const tinygltf::Model& model) : mModel(model) {}

    // The accessor's elements, or false with `why` set.
    bool Open(int index, View& view, std::string& why) const {
        // tinygltf writes -1 for an absent reference, so the sign is tested before the cast would
        // turn it into a huge index.
        if (index < 0 || static_cast<size_t>(index) >= mModel.accessors.size()) {
            why = Format("accessor {0} does not exist", index);
            return false;
        }
        const tinygltf::Accessor& a = mModel.accessors[static_cast<size_t>(index)];
        // A sparse accessor keeps some elements apart from its base data, so reading the base
        // alone would give wrong values. The flag makes Converter::Damaged report Unsupported
        // instead of Damaged.
        if (a.sparse.isSparse) {
            why = Format("accessor {0} is sparse", index);
            mUnsupported = true;
            return false;
        }
        if (a.bufferView < 0 || static_cast<size_t>(a.bufferView) >= mModel.bufferViews.size()) {
            why = Format("accessor {0} has no buffer view", index);
            return false;
        }
        const tinygltf::BufferView& bv = mModel.bufferViews[static_cast<size_t>(a.bufferView)];
        if (bv.buffer < 0 || static_cast<size_t>(bv.buffer) >= mModel.buffers.size()) {
            why = Format("buffer view {0} has no buffer", a.bufferView);
            return false;
        }
        const std::vector<unsigned char>& data = mModel.buffers[static_cast<size_t>(bv.buffer)].data;
        // Both tinygltf helpers answer -1 for a code they do not know, which is why the results
        // stay signed until the test below has passed.
        const int componentSize = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(a.componentType));
        const int components = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a.type));
        if (componentSize <= 0 || components <= 0 || a.componentType == TINYGLTF_COMPONENT_TYPE_DOUBLE) {
            why = Format("accessor {0} has an unknown element type", index);
            return false;
        }
        const size_t element = static_cast<size_t>(componentSize) * static_cast<size_t>(components);
        // A byteStride of 0 means tightly packed. Three floats make an element of 12 bytes; with a
        // stride of 32, 20 bytes of other data lie between two elements.
        const size_t stride = bv.byteStride ? bv.byteStride : element;
        // Refusing a count of 0 keeps count - 1 below from wrapping around. A stride shorter than
        // the element would make neighbours overlap.
        if (stride < element || a.count == 0 || a.count > (size_t{1} << 26)) {
            why = Format("accessor {0} has a bad stride or count", index);
            return false;
        }
        // Every offset is checked with subtraction first, so no sum can wrap.
        if (bv.byteOffset > data.size() || bv.byteLength > data.size() - bv.byteOffset) {
            why = Format("buffer view {0} reaches past its buffer", a.bufferView);
            return false;
        }
        // The last element needs its own bytes and not a full stride: 10 elements of 12 bytes at
        // stride 32 take 9 * 32 + 12 = 300 bytes, not 320.
        const size_t span = (a.count - 1) * stride + element;  // count <= 2^26, stride <= view length
        if (stride > bv.byteLength || a.byteOffset > bv.byteLength || span > bv.byteLength - a.byteOffset) {
            why = Format("accessor {0} reaches past its buffer view", index);
            return false;
        }
        view.base = data.data() + bv.byteOffset + a.byteOffset;
        view.stride = stride;
        view.count = a.count;
        view.componentType = a.componentType;
        view.components = components;
        view.normalized = a.normalized;
        return true;
    }

    // Components as floats; integer components are scaled to 0..1 or -1..1 when normalised (and for
    // the kinds glTF only allows normalised, as colours and weights).
    static float Component(const View& v, size_t element, int component, bool forceNormalized) {
        const uint8_t* p = v.base + element * v.stride;
        const bool norm = v.normalized || forceNormalized;
        switch (v.componentType) {
            case TINYGLTF_COMPONENT_TYPE_FLOAT: {
                float f;
                // Offsets come from the file and may leave the address unaligned, so wider types
                // are copied out instead of being read through a cast pointer.
                std::memcpy(&f, p + 4 * component, 4);
                return f;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: {
                const float c = p[component];
                return norm ? c / 255.f : c;
            }
            case TINYGLTF_COMPONENT_TYPE_BYTE: {
                const float c = static_cast<int8_t>(p[component]);
                // Signed bytes reach -128, and -128 / 127 is about -1.008; the floor brings it
                // back to -1. Signed shorts have the same odd value at -32768.
                return norm ? std::max(c / 127.f, -1.f) : c;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                uint16_t s;
                std::memcpy(&s, p + 2 * component, 2);
                return norm ? s / 65535.f : static_cast<float>(s);
            }
            case TINYGLTF_COMPONENT_TYPE_SHORT: {
                int16_t s;
                std::memcpy(&s, p + 2 * component, 2);
                return norm ? std::max(s / 32767.f, -1.f) : static_cast<float>(s);
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
                uint32_t u;
                std::memcpy(&u, p + 4 * component, 4);
                // There is no scaled form for this type, and Floats turns it away before it calls
                // here.
                return static_cast<float>(u);
            }
            default:
                return 0.f;
        }
    }

    // Reads whole numbers without the detour through float, which cannot hold each integer above
    // 2^24. A type it does not know gives the largest uint32, a value that the vertex range check
    // in Mesh refuses.
    static uint32_t Index(const View& v, size_t element, int component) {
        const uint8_t* p = v.base + element * v.stride;
        switch (v.componentType) {
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                return p[component];
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                uint16_t s;
                std::memcpy(&s, p + 2 * component, 2);
                return s;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
                uint32_t u;
                std::memcpy(&u, p + 4 * component, 4);
                return u;
            }
            default:
                return std::numeric_limits<uint32_t>::max();
        }
    }

    // Floats of an accessor with exactly `components` per element and an allowed type.
    bool Floats(int index, int components, bool allowIntegers, std::vector<float>& out, size_t& count,
                std::string& why, bool forceNormalized = false) const {
        View v;
        if (!Open(index, v, why)) return false;
        if (v.components != components) {
            why = Format("accessor {0} has {1} components, {2} expected", index, v.components, components);
            return false;
        }
        // Floats are accepted everywhere and smaller integers where the caller allows them.
        // Unsigned 32-bit is refused in both cases, because glTF has no normalised form of it.
        if (v.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT &&
            (!allowIntegers || v.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT)) {
            why = Format("accessor {0} has a component type not allowed here", index);
            return false;
        }
        out.resize(v.count * static_cast<size_t>(components));
        for (size_t e = 0; e < v.count; ++e) {
            for (int c = 0; c < components; ++c) {
                const float f = Component(v, e, c, forceNormalized);
                // One NaN or infinity refuses the whole accessor, so positions, weights and key
                // times are finite once this returns true. After a failure `out` may be partly
                // filled, while `count` keeps its old value.
                if (!std::isfinite(f)) {
                    why = Format("accessor {0} holds a value that is not a number", index);
                    return false;
                }
                out[e * static_cast<size_t>(components) + static_cast<size_t>(c)] = f;
            }
        }
        count = v.count;
        return true;
    }

    // The values are not compared with a vertex count, which this class does not know; Mesh does
    // that before it uses them.
    bool Indices(int index, std::vector<uint32_t>& out, std::string& why) const {
        View v;
        if (!Open(index, v, why)) return false;
        if (v.components != 1 || (v.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
                                  v.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
                                  v.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT)) {
            why = Format("accessor {0} is not a list of unsigned indices", index);
            return false;
        }
        out.resize(v.count);
        for (size_t e = 0; e < v.count; ++e) out[e] = Index(v, e, 0);
        return true;
    }

    // Writes four numbers per vertex, so `out` is four times as long as `count` says. The numbers
    // are positions in a skin's joint list and not node indices.
    bool Joints(int index, std::vector<uint32_t>& out, size_t& count, std::string& why) const {
        View v;
        if (!Open(index, v, why)) return false;
        if (v.components != 4 || (v.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
                                  v.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT)) {
            why = Format("accessor {0} is not a list of joint quadruples", index);
            return false;
        }
        out.resize(v.count * 4);
        for (size_t e = 0; e < v.count; ++e) {
            for (int c = 0; c < 4; ++c) out[e * 4 + static_cast<size_t>(c)] = Index(v, e, c);
        }
        count = v.count;
        return true;
    }

    // An accessor asked for something this reader does not do (as opposed to damaged data).
    bool SawUnsupported() const { return mUnsupported; }

private:
    const tinygltf::Model& mModel;
    // Mutable because the const Open sets it. It is not cleared again, as Converter::Damaged reads
    // it after the failed call has returned.
    mutable bool mUnsupported = false;
};

// ---------------------------------------------------------------------------------------------
// Right-handed glTF to our left-handed space: mirror x.
// ---------------------------------------------------------------------------------------------

Vector3 MirrorPoint(float x, float y, float z) { return Vector3(-x, y, z); }
// Scaled down before normalising, so that huge components cannot overflow into a rotation of
// NaNs; a zero rotation stays zero (callers refuse it).
Quaternion MirrorRotation(double x, double y, double z, double w) {
    const double m = std::max({std::fabs(x), std::fabs(y), std::fabs(z), std::fabs(w)});
    // The negated comparison catches a NaN maximum as well as 0; dividing by either would spread
    // NaNs.
    if (!(m > 0.0) || !std::isfinite(m)) return Quaternion(0.f, 0.f, 0.f, 0.f);
    x /= m, y /= m, z /= m, w /= m;
    const double length = std::sqrt(x * x + y * y + z * z + w * w);
    // Mirroring x keeps turns about x and reverses those about y and z, hence the two signs. In x,
    // y, z, w order, a quarter turn about y, (0, 0.707, 0, 0.707), becomes (0, -0.707, 0, 0.707).
    // The constructor takes w first.
    return Quaternion(float(w / length), float(x / length), float(-y / length), float(-z / length));
}
// The mirror s is its own inverse, so the product reads: back to the file's space, apply m, mirror
// again. A translation of (2, 3, 4) becomes (-2, 3, 4). Two matrices mirrored this way multiply to
// the mirror of their product, so nested nodes can be converted one by one.
Matrix4 MirrorMatrix(const Matrix4& m) {
    const Matrix4 s = glm::scale(Matrix4(1.f), Vector3(-1.f, 1.f, 1.f));
    return s * m * s;
}

// The limit leaves room below float's maximum of about 3.4e38, because these doubles are cast to
// float afterwards. An empty list passes, so callers check the size themselves.
bool Finite(const std::vector<double>& values) {
    return std::all_of(values.begin(), values.end(),
                       [](double d) { return std::isfinite(d) && std::fabs(d) < 1e30; });
}

// A node matrix as translation, rotation and scale (shear is dropped).
void Decompose(const Matrix4& m, Vector3& position, Quaternion& rotation, Vector3& scale) {
    position = Vector3(m[3]);
    glm::mat3 r(m);
    // Each column of the 3x3 part is an axis after the transform, and its length is the scale
    // along that axis.
    scale = Vector3(glm::length(r[0]), glm::length(r[1]), glm::length(r[2]));
    // A negative determinant means the matrix mirrors, which no rotation can express, so one axis
    // has to carry the sign. Choosing x still works for a flip of z: scale (-1, 1, 1) with a half
    // turn about y gives (1, 1, -1).
    if (glm::determinant(r) < 0.f) scale.x = -scale.x;
    // Set before the loop because an axis of zero length returns early; position and scale are
    // complete by then and the rotation stays the identity.
    rotation = Quaternion(1.f, 0.f, 0.f, 0.f);
    for (int i = 0; i < 3; ++i) {
        if (!(std::fabs(scale[i]) > 1e-30f) || !std::isfinite(scale[i]))
            return;  // flattened: no turn to read
        r[i] /= scale[i];
    }
    const Quaternion q = glm::quat_cast(r);
    if (std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) &&
        glm::length(q) > 1e-6f) {
        // Shear can leave columns that are not at right angles, so the quaternion read from them
        // is brought to unit length.
        rotation = glm::normalize(q);
    }
}

struct Loaded {
    std::shared_ptr<Mesh> mesh;
    // These are glTF material numbers, with -1 for none. Materials adds one material per glTF
    // material in file order, so they can be passed on to the nodes as they are.
    std::vector<int> materials;  // per sub-mesh
};

// Builds one template from one parsed model. Its tables are appended to and not cleared, so an
// object is meant for a single Run. A stage reports failure by calling Damaged, which fills the
// message and mFailure, and then returning false.
class Converter {
public:
    Converter(std::string_view name, const tinygltf::Model& model, const ImageSink& images)
        : mName(name),
          mModel(model),
          mImages(images),
          mReader(model),
          mOut(ModelTemplate::Create(std::string(name))) {}

    ModelLoadResult Run(std::shared_ptr<ModelTemplate>& out, std::string& message) {
        // The order is fixed by the tables: AddNode looks up mMeshes and mBindPoses, and
        // Animations needs the node map that Nodes fills. The chain stops at the first failure, so
        // mFailure and the message belong to that stage.
        if (!Materials(message) || !Meshes(message) || !Skins(message) || !Nodes(message)) return mFailure;
        // Has no result to test, because keys it cannot use are left out with a warning and the
        // model still loads.
        Animations();
        // `out` is assigned only after the finished template has passed, so a caller does not
        // receive a half-built one. The collected warnings are likewise logged for accepted models
        // only.
        if (!mOut->Validate(message)) return ModelLoadResult::Damaged;
        for (const std::string& w : mWarnings) Log::Warning(Format("Model [{0}]: {1}", mName, w));
        out = mOut;
        return ModelLoadResult::Ok;
    }

private:
    // Returns false so that a stage can write `return Damaged(...)` in one statement.
    bool Damaged(std::string& message, std::string why) {
        message = std::move(why);
        mFailure = mReader.SawUnsupported() ? ModelLoadResult::Unsupported : ModelLoadResult::Damaged;
        return false;
    }
    // The same for AddNode, which signals failure by a negative index instead of false.
    int DamagedIndex(std::string& message, std::string why) {
        Damaged(message, std::move(why));
        return -1;
    }

    // Follows two references: material to texture, then texture to decoded image. A break in
    // either, such as an absent texture of -1 or a picture that did not decode, gives nullptr and
    // the material stays untextured.
    std::shared_ptr<Texture> TextureOf(int textureIndex) const {
        if (textureIndex < 0 || static_cast<size_t>(textureIndex) >= mModel.textures.size()) return nullptr;
        const int source = mModel.textures[static_cast<size_t>(textureIndex)].source;
        auto it = mImages.textures.find(source);
        return it != mImages.textures.end() ? it->second : nullptr;
    }

    // Adds a material for each entry even if its factors are malformed, since leaving one out
    // would shift the numbers the meshes use. A bad factor is skipped and the material keeps its
    // default. The result is true in all cases; the signature fits the chain in Run.
    bool Materials(std::string& message) {
        for (size_t i = 0; i < mModel.materials.size(); ++i) {
            const tinygltf::Material& g = mModel.materials[i];
            auto material =
                Material::Create(g.name.empty() ? Format("Material{0}", i) : g.name, ShaderKind::Standard);
            const auto& base = g.pbrMetallicRoughness.baseColorFactor;
            if (base.size() == 4 && Finite(base)) {
                material->SetColor(Color(static_cast<float>(base[0]), static_cast<float>(base[1]),
                                         static_cast<float>(base[2]), static_cast<float>(base[3])));
            }
            if (auto texture = TextureOf(g.pbrMetallicRoughness.baseColorTexture.index))
                material->SetMainTexture(texture);
            const auto& emissive = g.emissiveFactor;
            // Black is glTF's default and means no glow, so the emission keyword is enabled only
            // when a channel is above zero.
            if (emissive.size() == 3 && Finite(emissive) &&
                (emissive[0] > 0 || emissive[1] > 0 || emissive[2] > 0)) {
                material->EnableKeyword("_EMISSION");
                material->SetColor(MaterialProperty::EmissionColor,
                                   Color(static_cast<float>(emissive[0]), static_cast<float>(emissive[1]),
                                         static_cast<float>(emissive[2])));
                material->SetGlobalIlluminationFlags(GlobalIlluminationFlags::RealtimeEmissive);
            }
            // Any other mode, such as the default OPAQUE, leaves the queue that the material was
            // created with.
            if (g.alphaMode == "BLEND") material->SetRenderQueue(RenderQueue::Transparent);
            if (g.alphaMode == "MASK") material->SetRenderQueue(RenderQueue::AlphaTest);
            mOut->AddMaterial(std::move(material));
        }
        (void)message;
        return true;
    }

    // Keeps mMeshes in file order with one entry per glTF mesh, so a node's mesh number can index
    // it directly.
    bool Meshes(std::string& message) {
        for (size_t m = 0; m < mModel.meshes.size(); ++m) {
            Loaded loaded;
            if (!Mesh(mModel.meshes[m], m, loaded, message)) return false;
            mMeshes.push_back(std::move(loaded));
        }
        return true;
    }

    // Each triangle primitive becomes one sub-mesh over a shared set of vertex arrays. An
    // attribute array is padded up to `base` before a primitive appends to it and up to the new
    // vertex count afterwards, so slot i means the same vertex in every array in use.
    bool Mesh(const tinygltf::Mesh& g, size_t meshIndex, Loaded& loaded, std::string& message) {
        std::vector<Vector3> positions, normals;
        std::vector<Vector2> uvs;
        std::vector<Color> colors;
        std::vector<BoneWeight> weights;
        std::vector<std::vector<uint32_t>> subMeshes;
        bool anyNormals = false, allNormals = true, anyUVs = false, anyColors = false, anySkin = false;
        std::string why;
        for (size_t p = 0; p < g.primitives.size(); ++p) {
            const tinygltf::Primitive& prim = g.primitives[p];
            // A mode of -1 was never set, and glTF's default is triangles. A primitive left out
            // here adds neither a sub-mesh nor a material entry, so those two lists stay the same
            // length.
            if (prim.mode != -1 && prim.mode != TINYGLTF_MODE_TRIANGLES) {
                mWarnings.push_back(
                    Format("mesh {0} primitive {1} is not a triangle list; left out", meshIndex, p));
                continue;
            }
            auto attribute = [&](const char* key) {
                auto it = prim.attributes.find(key);
                return it == prim.attributes.end() ? -1 : it->second;
            };
            const int posIndex = attribute("POSITION");
            std::vector<float> f;
            size_t count = 0;
            if (posIndex < 0 || !mReader.Floats(posIndex, 3, false, f, count, why)) {
                return Damaged(message, Format("mesh {0} primitive {1}: {2}", meshIndex, p,
                                               posIndex < 0 ? std::string("no positions") : why));
            }
            // Where this primitive starts in the shared arrays. Its own indices count from 0 and
            // are shifted by this much: after a first primitive of 24 vertices, index 5 of the
            // second becomes 29.
            const size_t base = positions.size();
            if (base + count > ::kelv::Mesh::kMaxVertices)
                return Damaged(message, Format("mesh {0} has too many vertices", meshIndex));
            for (size_t i = 0; i < count; ++i)
                positions.push_back(MirrorPoint(f[3 * i], f[3 * i + 1], f[3 * i + 2]));

            // Records the failure itself, so callers return false without calling Damaged again.
            // Without equal counts the attributes would slip against the positions of later
            // primitives.
            auto sameCount = [&](size_t n, const char* what) {
                if (n == count) return true;
                Damaged(message, Format("mesh {0} primitive {1}: {2} count differs from positions", meshIndex,
                                        p, what));
                return false;
            };
            size_t n = 0;
            if (const int idx = attribute("NORMAL"); idx >= 0) {
                if (!mReader.Floats(idx, 3, false, f, n, why)) return Damaged(message, why);
                if (!sameCount(n, "normal")) return false;
                // Fills the slots of earlier primitives that had no normals. Those zeros are not
                // used: allNormals is false in that case and the normals are recalculated at the
                // end.
                normals.resize(base);
                for (size_t i = 0; i < n; ++i)
                    normals.push_back(Normalized(MirrorPoint(f[3 * i], f[3 * i + 1], f[3 * i + 2])));
                anyNormals = true;
            } else {
                allNormals = false;
            }
            if (const int idx = attribute("TEXCOORD_0"); idx >= 0) {
                if (!mReader.Floats(idx, 2, true, f, n, why, true)) return Damaged(message, why);
                if (!sameCount(n, "texture coordinate")) return false;
                uvs.resize(base);
                // glTF counts v from the top of the picture and this code from the bottom, so 0.25
                // becomes 0.75.
                for (size_t i = 0; i < n; ++i) uvs.emplace_back(f[2 * i], 1.f - f[2 * i + 1]);
                anyUVs = true;
            }
            if (const int idx = attribute("COLOR_0"); idx >= 0) {
                // Colours come with three or four components while Floats demands an exact number,
                // so the accessor is opened once just to learn which it is.
                View v;
                if (!mReader.Open(idx, v, why)) return Damaged(message, why);
                const int comps = v.components;
                if ((comps != 3 && comps != 4) || !mReader.Floats(idx, comps, true, f, n, why, true)) {
                    // When the component count is the trouble, Floats was not called and `why` is
                    // still empty, so a text is made here.
                    return Damaged(
                        message,
                        why.empty() ? Format("mesh {0}: colours are neither rgb nor rgba", meshIndex) : why);
                }
                if (!sameCount(n, "colour")) return false;
                colors.resize(base, Colors::White);
                for (size_t i = 0; i < n; ++i) {
                    const float* c = &f[i * static_cast<size_t>(comps)];
                    // Colours without alpha become opaque.
                    colors.emplace_back(c[0], c[1], c[2], comps == 4 ? c[3] : 1.f);
                }
                anyColors = true;
            }
            const int jointsIndex = attribute("JOINTS_0"), weightsIndex = attribute("WEIGHTS_0");
            // Joint numbers mean nothing without weights and the other way round, so a primitive
            // with just one of them counts as unskinned.
            if (jointsIndex >= 0 && weightsIndex >= 0) {
                std::vector<uint32_t> joints;
                if (!mReader.Joints(jointsIndex, joints, n, why)) return Damaged(message, why);
                if (!sameCount(n, "joint")) return false;
                if (!mReader.Floats(weightsIndex, 4, true, f, n, why, true)) return Damaged(message, why);
                if (!sameCount(n, "weight")) return false;
                weights.resize(base);
                for (size_t i = 0; i < n; ++i) {
                    BoneWeight w;
                    for (int k = 0; k < 4; ++k) {
                        w.boneIndex[k] = joints[4 * i + static_cast<size_t>(k)];
                        // A negative weight would push the vertex away from its bone's motion, so
                        // it is raised to 0.
                        w.weight[k] = std::max(0.f, f[4 * i + static_cast<size_t>(k)]);
                    }
                    weights.push_back(w);
                }
                anySkin = true;
            }
            // Attributes this primitive lacks but an earlier one had are padded later.
            normals.resize(anyNormals ? positions.size() : 0);
            uvs.resize(anyUVs ? positions.size() : 0);
            colors.resize(anyColors ? positions.size() : 0, Colors::White);
            weights.resize(anySkin ? positions.size() : 0);

            std::vector<uint32_t> indices;
            if (prim.indices >= 0) {
                if (!mReader.Indices(prim.indices, indices, why)) return Damaged(message, why);
            } else {
                // Without indices the vertices are used in order, three to a triangle. Writing the
                // list out lets the checks and the winding swap below serve both cases.
                indices.resize(count);
                for (size_t i = 0; i < count; ++i) indices[i] = static_cast<uint32_t>(i);
            }
            if (indices.size() % 3 != 0) {
                return Damaged(message, Format("mesh {0} primitive {1}: index count is not a multiple of 3",
                                               meshIndex, p));
            }
            for (size_t i = 0; i < indices.size(); i += 3) {
                for (size_t k = 0; k < 3; ++k) {
                    // Compared with this primitive's own count and before `base` is added;
                    // afterwards a wrong index could land unnoticed among another primitive's
                    // vertices.
                    if (indices[i + k] >= count) {
                        return Damaged(
                            message, Format("mesh {0} primitive {1}: index past its vertices", meshIndex, p));
                    }
                    indices[i + k] += static_cast<uint32_t>(base);
                }
                std::swap(indices[i + 1], indices[i + 2]);  // the mirror turns the winding
            }
            // -1 stands for no material and is kept; the count is cast to int because comparing -1
            // with an unsigned size would make it look huge.
            if (prim.material >= static_cast<int>(mModel.materials.size()) || prim.material < -1) {
                return Damaged(message,
                               Format("mesh {0} primitive {1}: material does not exist", meshIndex, p));
            }
            if (subMeshes.size() >= ::kelv::Mesh::kMaxSubMeshes)
                return Damaged(message, Format("mesh {0} has too many parts", meshIndex));
            subMeshes.push_back(std::move(indices));
            loaded.materials.push_back(prim.material);
        }
        auto mesh = ::kelv::Mesh::Create(g.name.empty() ? Format("Mesh{0}", meshIndex) : g.name);
        if (!mesh->SetVertices(std::move(positions)))
            return Damaged(message, Format("mesh {0} is too large", meshIndex));
        mesh->SetUVs(std::move(uvs));
        mesh->SetColors(std::move(colors));
        mesh->SetBoneWeights(std::move(weights));
        for (size_t s = 0; s < subMeshes.size(); ++s) {
            if (!mesh->SetTriangles(std::move(subMeshes[s]), s))
                return Damaged(message, Format("mesh {0} is too large", meshIndex));
        }
        // The file's normals are used only if each primitive that was kept brought its own, since
        // otherwise part of the array is zero padding. Recalculating works from the triangles, so
        // this comes after the loop that sets them.
        if (anyNormals && allNormals) {
            mesh->SetNormals(std::move(normals));
        } else {
            mesh->RecalculateNormals();
        }
        loaded.mesh = std::move(mesh);
        return true;
    }

    // Checks the skins and prepares their bind poses only. The joint lists have to wait for Nodes,
    // because a joint's place in the template is not known before the tree is walked.
    bool Skins(std::string& message) {
        std::string why;
        for (size_t s = 0; s < mModel.skins.size(); ++s) {
            const tinygltf::Skin& g = mModel.skins[s];
            // glTF lets a skin leave its matrices out, which means the identity for each joint.
            std::vector<Matrix4> bindPoses(g.joints.size(), Matrix4(1.f));
            if (g.inverseBindMatrices >= 0) {
                std::vector<float> f;
                size_t count = 0;
                if (!mReader.Floats(g.inverseBindMatrices, 16, false, f, count, why))
                    return Damaged(message, why);
                // Extra matrices are ignored, but with fewer than joints the loop below would read
                // past the end of `f`.
                if (count < g.joints.size())
                    return Damaged(message, Format("skin {0} has fewer bind matrices than joints", s));
                for (size_t j = 0; j < g.joints.size(); ++j) {
                    Matrix4 m;
                    std::memcpy(&m[0][0], &f[16 * j], sizeof(float) * 16);  // both column-major
                    // A bind matrix leads from the mesh's space to the joint's, and both are
                    // mirrored, so it needs the same treatment as a node matrix.
                    bindPoses[j] = MirrorMatrix(m);
                }
            }
            // Checked here because Nodes later uses these numbers, and the skeleton's, to index
            // mNodeOf without another test.
            for (int j : g.joints) {
                if (j < 0 || static_cast<size_t>(j) >= mModel.nodes.size()) {
                    return Damaged(message, Format("skin {0} names a node that does not exist", s));
                }
            }
            if (g.skeleton >= static_cast<int>(mModel.nodes.size()) || g.skeleton < -1) {
                return Damaged(message, Format("skin {0} has a root that does not exist", s));
            }
            mBindPoses.push_back(std::move(bindPoses));
        }
        return true;
    }

    // The tree: our root (named after the model) holds the scene's root nodes.
    bool Nodes(std::string& message) {
        const size_t count = mModel.nodes.size();
        // The extra one is our own root, which has no glTF counterpart.
        if (count + 1 > ModelTemplate::kMaxNodes) return Damaged(message, "too many nodes");
        // glTF stores child lists only. Turning them round shows a node claimed by two parents,
        // and leaves -1 for those that can be roots.
        std::vector<int> parentOf(count, -1);
        for (size_t i = 0; i < count; ++i) {
            for (int c : mModel.nodes[i].children) {
                if (c < 0 || static_cast<size_t>(c) >= count || static_cast<size_t>(c) == i) {
                    return Damaged(message, Format("node {0} has a child that does not exist", i));
                }
                if (parentOf[static_cast<size_t>(c)] != -1)
                    return Damaged(message, Format("node {0} has two parents", c));
                parentOf[static_cast<size_t>(c)] = static_cast<int>(i);
            }
        }
        std::vector<int> roots;
        // A file that names no default scene gets its first one. If that does not exist either,
        // the nodes without a parent become the roots below.
        const int sceneIndex = mModel.defaultScene >= 0 ? mModel.defaultScene : 0;
        if (static_cast<size_t>(sceneIndex) < mModel.scenes.size()) {
            for (int n : mModel.scenes[static_cast<size_t>(sceneIndex)].nodes) {
                // A scene node that also has a parent would be placed twice, once under our root
                // and once under that parent.
                if (n < 0 || static_cast<size_t>(n) >= count || parentOf[static_cast<size_t>(n)] != -1) {
                    return Damaged(message, "the scene names a node that does not exist or is not a root");
                }
                roots.push_back(n);
            }
        } else {
            for (size_t i = 0; i < count; ++i) {
                if (parentOf[i] == -1) roots.push_back(static_cast<int>(i));
            }
        }

        // Nodes refer to skins and skins refer to nodes. Adding empty skins first gives AddNode
        // valid numbers to store, and SetSkin fills them once the nodes are placed.
        for (size_t s = 0; s < mModel.skins.size(); ++s) mOut->AddSkin({});
        ModelNode root;
        root.name = mName;
        // It has to be the first node: the walk passes parent 0 for the scene's roots, joints
        // outside the scene fall back to 0, and PathOf stops there.
        mOut->AddNode(std::move(root));
        // -1 marks a node that has not been placed. Nodes outside the chosen scene keep it, which
        // is how Animations recognises them.
        mNodeOf.assign(count, -1);
        // Depth first; the child lists were checked for two parents, so a cycle can only hang off
        // no root and is never reached. A node is placed after its parent, as AddNode needs.
        std::vector<std::pair<int, int>> stack;  // (glTF node, our parent)
        // Pushed in reverse so that they come off the stack in file order, as the children are
        // below. With A holding B and C, the order is A, B, everything under B, then C.
        for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.emplace_back(*it, 0);
        while (!stack.empty()) {
            const auto [g, parent] = stack.back();
            stack.pop_back();
            // A scene may list the same root twice, which the parent check above does not notice.
            if (mNodeOf[static_cast<size_t>(g)] != -1)
                return Damaged(message, Format("node {0} is reached twice", g));
            const int ours = AddNode(static_cast<size_t>(g), parent, message);
            if (ours < 0) return false;
            mNodeOf[static_cast<size_t>(g)] = ours;
            const auto& children = mModel.nodes[static_cast<size_t>(g)].children;
            for (auto c = children.rbegin(); c != children.rend(); ++c) stack.emplace_back(*c, ours);
        }
        // Skins, now that every node has its place. A joint outside the scene has no object: the
        // root stands in for it.
        for (size_t s = 0; s < mModel.skins.size(); ++s) {
            ModelSkin skin;
            // The list keeps its length and order even where the root stands in, because vertex
            // joint numbers and bind poses count by position in it.
            for (int j : mModel.skins[s].joints)
                skin.joints.push_back(std::max(0, mNodeOf[static_cast<size_t>(j)]));
            const int skeleton = mModel.skins[s].skeleton;
            // Here a node outside the scene stays -1, the same value as for a skin that names no
            // skeleton, instead of falling back to our root.
            skin.rootBone = skeleton >= 0 ? mNodeOf[static_cast<size_t>(skeleton)] : -1;
            mOut->SetSkin(s, std::move(skin));
        }
        return true;
    }

    // Converts one glTF node, places it under our node `parent` and returns its template index, or
    // -1 with the message and mFailure set. The parent has to be in the template already.
    int AddNode(size_t g, int parent, std::string& message) {
        const tinygltf::Node& node = mModel.nodes[g];
        ModelNode ours;
        ours.name = node.name.empty() ? Format("Node{0}", g) : node.name;
        ours.parent = parent;
        // A node carries either a matrix or separate parts. The template keeps parts, so a matrix
        // is mirrored whole and then taken apart; if a file gives both, the matrix wins.
        if (node.matrix.size() == 16) {
            if (!Finite(node.matrix))
                return DamagedIndex(message, Format("node {0} has a matrix that is not numbers", g));
            Matrix4 m;
            // glTF and glm both store matrices column by column, so the numbers can be copied
            // straight across.
            for (int i = 0; i < 16; ++i)
                (&m[0][0])[i] = static_cast<float>(node.matrix[static_cast<size_t>(i)]);
            Decompose(MirrorMatrix(m), ours.position, ours.rotation, ours.scale);
        } else {
            const auto& t = node.translation;
            const auto& r = node.rotation;
            const auto& s = node.scale;
            // An empty list means the part was left out and the node's default stays. A part with
            // the wrong number of values is refused, which also makes the fixed indexing below
            // valid.
            if ((!t.empty() && (t.size() != 3 || !Finite(t))) ||
                (!r.empty() && (r.size() != 4 || !Finite(r))) ||
                (!s.empty() && (s.size() != 3 || !Finite(s)))) {
                return DamagedIndex(message, Format("node {0} has a bad translation, rotation or scale", g));
            }
            if (t.size() == 3) ours.position = MirrorPoint(float(t[0]), float(t[1]), float(t[2]));
            if (r.size() == 4) {
                // MirrorRotation would return a zero quaternion for this, which is no rotation at
                // all.
                if (std::fabs(r[0]) + std::fabs(r[1]) + std::fabs(r[2]) + std::fabs(r[3]) < 1e-9) {
                    return DamagedIndex(message, Format("node {0} has a zero rotation", g));
                }
                ours.rotation = MirrorRotation(r[0], r[1], r[2], r[3]);
            }
            // Scale works along each axis separately, so mirroring x changes nothing about it.
            if (s.size() == 3) ours.scale = Vector3(float(s[0]), float(s[1]), float(s[2]));
        }
        if (node.mesh >= 0) {
            if (static_cast<size_t>(node.mesh) >= mMeshes.size()) {
                return DamagedIndex(message, Format("node {0} names a mesh that does not exist", g));
            }
            // Without a skin, several nodes that name this mesh hand the same shared object to the
            // template.
            const Loaded& loaded = mMeshes[static_cast<size_t>(node.mesh)];
            std::shared_ptr<::kelv::Mesh> mesh = loaded.mesh;
            if (node.skin >= 0) {
                if (static_cast<size_t>(node.skin) >= mModel.skins.size()) {
                    return DamagedIndex(message, Format("node {0} names a skin that does not exist", g));
                }
                // Bind poses belong to the skin; a mesh shared by two skins gets a copy per skin.
                mesh = mesh->Clone();
                mesh->SetBindPoses(mBindPoses[static_cast<size_t>(node.skin)]);
                ours.skin = node.skin;  // every skin was added, empty, before the nodes
            }
            ours.mesh = mOut->AddMesh(std::move(mesh));
            ours.materials = loaded.materials;
        }
        const int index = mOut->AddNode(std::move(ours));
        if (index < 0)
            return DamagedIndex(message, Format("node {0} could not be placed (nested too deep?)", g));
        return index;
    }

    // Climbs from the node to the root and puts each name in front of the last. The root's own
    // name is left out because curve paths begin below it: Spine under Hips gives "Hips/Spine",
    // and the root gives an empty path.
    std::string PathOf(int node) const {
        std::string path;
        const auto& nodes = mOut->GetNodes();
        for (int n = node; n > 0; n = nodes[static_cast<size_t>(n)].parent) {
            path = path.empty() ? nodes[static_cast<size_t>(n)].name
                                : nodes[static_cast<size_t>(n)].name + "/" + path;
        }
        return path;
    }

    // Makes one clip per glTF animation. A channel moves one property of one node, so the channels
    // are gathered into a curve per node before they are added. A channel that fails a check is
    // left out with a warning, and the clip is added even if nothing remains in it.
    void Animations() {
        std::string why;
        for (size_t a = 0; a < mModel.animations.size(); ++a) {
            const tinygltf::Animation& g = mModel.animations[a];
            auto clip = AnimationClip::Create(g.name.empty() ? Format("Animation{0}", a) : g.name);
            clip->SetLegacy(true);
            // Translation, rotation and scale of the same node meet in one entry here, since a
            // clip's curve holds all three.
            std::map<int, TransformCurve> curves;  // by our node
            for (size_t c = 0; c < g.channels.size(); ++c) {
                const tinygltf::AnimationChannel& ch = g.channels[c];
                auto skip = [&](const std::string& reason) {
                    mWarnings.push_back(Format("animation {0} channel {1}: {2}; left out", a, c, reason));
                };
                // A node outside the chosen scene has no place in the template, so no path could
                // be given for it.
                if (ch.target_node < 0 || static_cast<size_t>(ch.target_node) >= mNodeOf.size() ||
                    mNodeOf[static_cast<size_t>(ch.target_node)] < 0) {
                    skip("no such node");
                    continue;
                }
                if (ch.sampler < 0 || static_cast<size_t>(ch.sampler) >= g.samplers.size()) {
                    skip("no such sampler");
                    continue;
                }
                const tinygltf::AnimationSampler& sampler = g.samplers[static_cast<size_t>(ch.sampler)];
                const bool cubic = sampler.interpolation == "CUBICSPLINE";
                // CUBICSPLINE becomes Linear: the keys themselves are met exactly, but the motion
                // between them is a straight blend without the stored tangents.
                const KeyInterpolation interpolation =
                    sampler.interpolation == "STEP" ? KeyInterpolation::Step : KeyInterpolation::Linear;
                std::vector<float> times, values;
                size_t keyCount = 0, valueCount = 0;
                if (!mReader.Floats(sampler.input, 1, false, times, keyCount, why)) {
                    skip(why);
                    continue;
                }
                const bool rotation = ch.target_path == "rotation";
                if (!rotation && ch.target_path != "translation" && ch.target_path != "scale") {
                    skip("only translation, rotation and scale are played");
                    continue;
                }
                const int comps = rotation ? 4 : 3;
                // glTF allows rotations as normalised integers, so `rotation` both permits
                // integers and forces the scaling. Translation and scale have to be floats.
                if (!mReader.Floats(sampler.output, comps, rotation, values, valueCount, why, rotation)) {
                    skip(why);
                    continue;
                }
                // A cubic sampler with 5 keys needs 15 values, others need 5. The loop below
                // indexes by key number, so a shorter list would be read past its end.
                if (valueCount != keyCount * (cubic ? 3 : 1)) {
                    skip("key and value counts differ");
                    continue;
                }
                // The entry is created after the last check, so a channel that was left out does
                // not leave an empty curve behind.
                TransformCurve& curve = curves[mNodeOf[static_cast<size_t>(ch.target_node)]];
                for (size_t k = 0; k < keyCount; ++k) {
                    // A cubic spline stores (in-tangent, value, out-tangent): the value is played.
                    const float* v = &values[(cubic ? 3 * k + 1 : k) * static_cast<size_t>(comps)];
                    if (rotation) {
                        // A zero rotation comes back as zero, and AddCurve then refuses the whole
                        // curve for its length.
                        curve.rotation.values.push_back(MirrorRotation(v[0], v[1], v[2], v[3]));
                    } else if (ch.target_path == "translation") {
                        curve.position.values.push_back(MirrorPoint(v[0], v[1], v[2]));
                    } else {
                        curve.scale.values.push_back(Vector3(v[0], v[1], v[2]));
                    }
                }
                Keyframes<Vector3>* vec = ch.target_path == "translation" ? &curve.position : &curve.scale;
                if (rotation) {
                    curve.rotation.times = times;
                    curve.rotation.interpolation = interpolation;
                } else {
                    vec->times = times;
                    vec->interpolation = interpolation;
                }
            }
            for (auto& [node, curve] : curves) {
                curve.path = PathOf(node);
                // Copied before the call because the curve is moved into it, and the warning still
                // needs the path.
                const std::string path = curve.path;
                if (!clip->AddCurve(std::move(curve))) {
                    mWarnings.push_back(Format(
                        "animation {0}: keys of [{1}] are out of order or not numbers; left out", a, path));
                }
            }
            mOut->AddClip(std::move(clip));
        }
    }

    std::string mName;
    // Borrowed from Load, like the images below; both have to outlive this object.
    const tinygltf::Model& mModel;
    const ImageSink& mImages;
    Reader mReader;
    std::shared_ptr<ModelTemplate> mOut;
    std::vector<Loaded> mMeshes;
    // One list per glTF skin, each in the order of that skin's joints. The matrices are already
    // mirrored.
    std::vector<std::vector<Matrix4>> mBindPoses;
    std::vector<int> mNodeOf;  // glTF node -> our node
    std::vector<std::string> mWarnings;
    // What Run returns when a stage fails; Damaged sets it before the stage returns false.
    ModelLoadResult mFailure = ModelLoadResult::Damaged;
};

}  // namespace

// Parses and then converts. TooLarge stands for a file or model that does not fit size or memory,
// Unsupported for references to other files and for sparse data, and Damaged for other failures;
// `message` then says why.
ModelLoadResult Load(std::string_view name, std::span<const uint8_t> bytes, bool binary,
                     std::shared_ptr<ModelTemplate>& out, std::string& message) {
    // tinygltf takes the length as an unsigned int, so a larger size would be cut short by the
    // casts below and part of the file parsed as if it were all.
    if (bytes.size() > std::numeric_limits<unsigned int>::max()) {
        message = "model file too large";
        return ModelLoadResult::TooLarge;
    }
    tinygltf::TinyGLTF loader;
    FileGuard guard;
    // Set before parsing, because tinygltf would otherwise use its own file access. The callbacks
    // receive plain pointers to `guard` and `images`, which live in this function until the parse
    // is over.
    loader.SetFsCallbacks({&NoFileExists, &NoExpand, &NoRead, &NoWrite, &guard});
    ImageSink images;
    loader.SetImageLoader(&DecodeImageData, &images);
    tinygltf::Model model;
    std::string err, warn;
    bool ok = false;
    // Failure normally comes back as false with `err` filled, but an exception such as one for
    // lack of memory can still get out; it is turned into the same kind of failure.
    try {
        ok = binary ? loader.LoadBinaryFromMemory(&model, &err, &warn, bytes.data(),
                                                  static_cast<unsigned int>(bytes.size()), "")
                    : loader.LoadASCIIFromString(&model, &err, &warn,
                                                 reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<unsigned int>(bytes.size()), "");
    } catch (const std::exception& e) {
        err = e.what();
        ok = false;
    }
    // Tested before `ok`, since the parse may succeed without the outside file, and when it fails
    // the missing file is the more useful thing to report.
    if (guard.asked) {
        message = Clip("glTF: the file refers to other files, which models may not do" +
                       (err.empty() ? std::string() : ": " + err));
        return ModelLoadResult::Unsupported;
    }
    if (!ok) {
        message = Clip("glTF: " + (err.empty() ? std::string("unreadable") : err));
        return ModelLoadResult::Damaged;
    }
    // Logged before the conversion, so a picture that did not decode is reported even if the model
    // is refused afterwards.
    for (const std::string& w : images.warnings) Log::Warning(Format("Model [{0}]: {1}", name, w));
    Converter converter(name, model, images);
    ModelLoadResult result = ModelLoadResult::Damaged;
    try {
        // A file can pass the count checks and still ask for more memory than there is, which is
        // reported as too large and not as damage.
        result = converter.Run(out, message);
    } catch (const std::bad_alloc&) {
        message = "out of memory";
        result = ModelLoadResult::TooLarge;
    }
    if (result != ModelLoadResult::Ok) {
        // Run leaves `out` alone when it fails, so a model the caller's pointer held before is
        // dropped here.
        out.reset();
        message = Clip(message);
    }
    return result;
}

}  // namespace kelv::gltf
