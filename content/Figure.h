#pragma once
// The jointed figure of the player, keeper, mannequin and technique models: a skeleton of 13
// joints, rigid body parts hung on them, poses as joint angles, and forward kinematics.
//
// Angles are degrees about the joint's local x, y, z (glTF space: y up, the figure faces +z, its
// left side is +x). A limb hangs along -y at rest, so a negative x angle swings it forward.

#include "content/Glb.h"

#include <array>
#include <string>
#include <vector>

namespace kelv::content {

enum Joint : int {
    kHips = 0,
    kSpine,
    kNeck,
    kShoulderL,
    kElbowL,
    kShoulderR,
    kElbowR,
    kHipL,
    kKneeL,
    kAnkleL,
    kHipR,
    kKneeR,
    kAnkleR,
    kJointCount
};

struct Pose {
    Vec3 offset{0.f};  // metres the hips move from where they stand at rest
    Vec3 body{0.f};    // the whole figure's turn, about the hips
    std::array<Vec3, kJointCount> joints{};

    // The same pose done with the other side: left and right swapped, seen in a mirror.
    Pose Mirrored() const;
    static Pose Lerp(const Pose& a, const Pose& b, float t);
};

// The material names team colours are applied to (and the other parts' names).
namespace FigureMaterial {
inline constexpr const char* kJersey = "Jersey";
inline constexpr const char* kShorts = "Shorts";
inline constexpr const char* kSocks = "Socks";
inline constexpr const char* kSkin = "Skin";
inline constexpr const char* kHair = "Hair";
inline constexpr const char* kBoots = "Boots";
inline constexpr const char* kGloves = "Gloves";
}  // namespace FigureMaterial

enum class FigureKind { Boy, Girl, BoyKeeper, GirlKeeper, Mannequin };

struct FigurePart {
    std::string name;
    int joint;
    Primitive geometry;  // in the joint's frame; its material indexes FigureMaterials()
};

class Figure {
public:
    // `height` in metres; 0 takes the kind's usual height.
    explicit Figure(FigureKind kind, float height = 0.f);

    // Materials in the order the parts' primitives index them.
    const std::vector<GlbMaterial>& Materials() const { return mMaterials; }
    const std::vector<FigurePart>& Parts() const { return mParts; }
    // Every joint's placement in the figure's space for the pose.
    std::array<Mat4, kJointCount> Solve(const Pose& pose) const;

private:
    void Build(FigureKind kind);
    int MaterialIndex(const std::string& name) const;

    float mScale;
    std::array<Vec3, kJointCount> mOffsets{};
    std::vector<GlbMaterial> mMaterials;
    std::vector<FigurePart> mParts;
};

// The named pose of a play model ("RunL", "DiveUpR", "ThrowIn_b", ...); neutral for a name it does
// not know.
Pose PoseNamed(std::string name);

}  // namespace kelv::content
