/*
 * Builds a jointed body out of boxes, tubes and spheres, and turns poses given as angles into a
 * matrix for each joint. The constructor fixes the scale and the joint offsets first, because the
 * part building reads that scale for all its sizes. Poses take a separate path: small helpers
 * start from a neutral stance and set angles, a table built once keeps the results by name, and a
 * right-hand name is answered by mirroring its left-hand twin. Solve then joins the two sides,
 * combining the stored offsets with a pose's angles from the hips outwards. It changes nothing in
 * the figure, so one figure can serve many poses.
 */
#include "content/Figure.h"

#include <glm/gtc/matrix_transform.hpp>
#include <map>

namespace kelv::content {

namespace {

// Indexed by Joint. A parent's number is lower than its child's, which lets Solve finish in one
// forward pass; a new joint must be placed after its parent, and kOther extended to match.
constexpr int kParent[kJointCount] = {-1,    kHips, kSpine, kSpine, kShoulderL, kSpine, kShoulderR,
                                      kHips, kHipL, kKneeL, kHips,  kHipR,      kKneeR};

// Left and right of each joint.
constexpr int kOther[kJointCount] = {kHips, kSpine, kNeck,   kShoulderR, kElbowR, kShoulderL, kElbowL,
                                     kHipR, kKneeR, kAnkleR, kHipL,      kKneeL,  kAnkleL};

// The angles become one rotation that turns about x first, then y, then z. The order matters where
// a pose sets two of them: in Touch the leg swings forward about x and that swung leg is then
// turned outwards about y.
Quat Turn(const Vec3& degrees) { return Quat(glm::radians(degrees)); }

struct Colour {
    const char* name;
    float r, g, b;
};

}  // namespace

// A mirror across the figure's middle plane flips x positions, keeps turns about x and reverses
// turns about y and z. Sides are swapped as well: a left shoulder of (0, 0, 8) becomes a right
// shoulder of (0, 0, -8). Mirroring twice gives the first pose back.
Pose Pose::Mirrored() const {
    Pose m;
    m.offset = Vec3(-offset.x, offset.y, offset.z);
    m.body = Vec3(body.x, -body.y, -body.z);
    for (int j = 0; j < kJointCount; ++j) {
        const Vec3& a = joints[static_cast<size_t>(kOther[j])];
        m.joints[static_cast<size_t>(j)] = Vec3(a.x, -a.y, -a.z);
    }
    return m;
}

// Mixes the angles number by number and not as rotations, so 170 to -170 degrees passes through 0
// and not through 180. t is not clamped; 0 gives a, 1 gives b, and values outside that range
// extrapolate.
Pose Pose::Lerp(const Pose& a, const Pose& b, float t) {
    Pose p;
    p.offset = glm::mix(a.offset, b.offset, t);
    p.body = glm::mix(a.body, b.body, t);
    for (size_t j = 0; j < kJointCount; ++j) p.joints[j] = glm::mix(a.joints[j], b.joints[j], t);
    return p;
}

Figure::Figure(FigureKind kind, float height) {
    const bool girl = kind == FigureKind::Girl || kind == FigureKind::GirlKeeper;
    // Written as a negated comparison so that zero, negative heights and NaN all take the default.
    // The mannequin shares the 1.75 m of the boys.
    if (!(height > 0.f)) height = girl ? 1.65f : 1.75f;
    mScale = height / 1.78f;  // the joint offsets below are those of a 1.78 m figure
    const float s = mScale;
    // Each offset is measured from the parent joint, the hips' from the ground. Down the leg that
    // gives 0.95 - 0.02 - 0.44 - 0.42 = 0.07 m for the ankle before scaling.
    mOffsets[kHips] = Vec3(0.f, 0.95f, 0.f) * s;
    mOffsets[kSpine] = Vec3(0.f, 0.08f, 0.f) * s;
    mOffsets[kNeck] = Vec3(0.f, 0.50f, 0.f) * s;
    mOffsets[kShoulderL] = Vec3(0.20f, 0.46f, 0.f) * s;
    mOffsets[kShoulderR] = Vec3(-0.20f, 0.46f, 0.f) * s;
    mOffsets[kElbowL] = mOffsets[kElbowR] = Vec3(0.f, -0.28f, 0.f) * s;
    mOffsets[kHipL] = Vec3(0.10f, -0.02f, 0.f) * s;
    mOffsets[kHipR] = Vec3(-0.10f, -0.02f, 0.f) * s;
    mOffsets[kKneeL] = mOffsets[kKneeR] = Vec3(0.f, -0.44f, 0.f) * s;
    mOffsets[kAnkleL] = mOffsets[kAnkleR] = Vec3(0.f, -0.42f, 0.f) * s;
    Build(kind);
}

// An unknown name falls back to the first material. The mannequin relies on this: it has a single
// material, so parts asking for a jersey or skin all get index 0.
int Figure::MaterialIndex(const std::string& name) const {
    for (size_t i = 0; i < mMaterials.size(); ++i) {
        if (mMaterials[i].name == name) return static_cast<int>(i);
    }
    return 0;
}

void Figure::Build(FigureKind kind) {
    namespace M = FigureMaterial;
    const bool keeper = kind == FigureKind::BoyKeeper || kind == FigureKind::GirlKeeper;
    const bool girl = kind == FigureKind::Girl || kind == FigureKind::GirlKeeper;
    if (kind == FigureKind::Mannequin) {
        // A training dummy: one colour all over, no team colours.
        mMaterials.push_back({"Mannequin", {0.95f, 0.55f, 0.1f, 1.f}, false});
    } else {
        // The jersey's own colour shows until a team's colours replace it; a keeper's stands apart.
        const Colour colours[] = {
            {M::kJersey, keeper ? 0.2f : 0.85f, keeper ? 0.7f : 0.85f, keeper ? 0.25f : 0.85f},
            {M::kShorts, 0.1f, 0.1f, 0.15f},
            {M::kSocks, 0.9f, 0.9f, 0.9f},
            {M::kSkin, 0.87f, 0.68f, 0.55f},
            {M::kHair, 0.25f, 0.17f, 0.1f},
            {M::kBoots, 0.08f, 0.08f, 0.08f},
            {M::kGloves, 0.95f, 0.9f, 0.3f}};
        for (const Colour& c : colours) {
            // Gloves stand last in the list, so leaving them out shifts no other material's index.
            if (!keeper && std::string(c.name) == M::kGloves) continue;
            mMaterials.push_back({c.name, {c.r, c.g, c.b, 1.f}, false});
        }
    }
    const float s = mScale;
    // The returned reference points into mParts and may dangle once another part is added, so a
    // part's shapes must be finished before the next call. The hair, made of up to two shapes,
    // keeps its reference just that long.
    auto part = [&](const std::string& name, int joint, const char* material) -> Primitive& {
        mParts.push_back({name, joint, {}});
        mParts.back().geometry.material = MaterialIndex(material);
        return mParts.back().geometry;
    };
    constexpr int kSeg = 6;
    part("Pelvis", kHips, M::kShorts).AddBox(Vec3(0.f, -0.02f, 0.f) * s, Vec3(0.34f, 0.18f, 0.2f) * s);
    part("Torso", kSpine, M::kJersey).AddBox(Vec3(0.f, 0.26f, 0.f) * s, Vec3(0.38f, 0.5f, 0.22f) * s);
    part("Neck", kNeck, M::kSkin).AddTube(Vec3(0.f), Vec3(0.f, 0.08f, 0.f) * s, 0.05f * s, 0.05f * s, kSeg);
    part("Head", kNeck, M::kSkin).AddSphere(Vec3(0.f, 0.19f, 0.01f) * s, 0.11f * s, 4, 8);
    Primitive& hair = part("Hair", kNeck, M::kHair);
    hair.AddBox(Vec3(0.f, 0.27f, -0.01f) * s, Vec3(0.2f, 0.06f, 0.2f) * s);
    if (girl) hair.AddSphere(Vec3(0.f, 0.2f, -0.13f) * s, 0.06f * s, 3, 6);
    // Both sides use the same shapes, centred on x = 0 in the joint's frame; the mirrored joint
    // offsets put them left and right.
    for (const bool left : {true, false}) {
        const std::string side = left ? "L" : "R";
        const int shoulder = left ? kShoulderL : kShoulderR, elbow = left ? kElbowL : kElbowR;
        const int hip = left ? kHipL : kHipR, knee = left ? kKneeL : kKneeR, ankle = left ? kAnkleL : kAnkleR;
        part("Sleeve" + side, shoulder, M::kJersey)
            .AddTube(Vec3(0.f), Vec3(0.f, -0.14f, 0.f) * s, 0.065f * s, 0.06f * s, kSeg);
        // Starts at -0.14 where the sleeve stops and ends at -0.28, the elbow's offset, so the arm
        // has no gap at rest. The leg follows the same scheme with -0.16 and the knee's -0.44.
        part("UpperArm" + side, shoulder, M::kSkin)
            .AddTube(Vec3(0.f, -0.14f, 0.f) * s, Vec3(0.f, -0.28f, 0.f) * s, 0.05f * s, 0.045f * s, kSeg);
        part("Forearm" + side, elbow, M::kSkin)
            .AddTube(Vec3(0.f), Vec3(0.f, -0.25f, 0.f) * s, 0.045f * s, 0.04f * s, kSeg);
        part("Hand" + side, elbow, keeper ? M::kGloves : M::kSkin)
            .AddBox(Vec3(0.f, -0.3f, 0.f) * s, Vec3(keeper ? 0.1f : 0.08f, 0.1f, 0.05f) * s);
        part("Thigh" + side, hip, M::kShorts)
            .AddTube(Vec3(0.f), Vec3(0.f, -0.16f, 0.f) * s, 0.085f * s, 0.08f * s, kSeg);
        part("Leg" + side, hip, M::kSkin)
            .AddTube(Vec3(0.f, -0.16f, 0.f) * s, Vec3(0.f, -0.44f, 0.f) * s, 0.07f * s, 0.06f * s, kSeg);
        part("Shin" + side, knee, M::kSocks)
            .AddTube(Vec3(0.f), Vec3(0.f, -0.40f, 0.f) * s, 0.055f * s, 0.045f * s, kSeg);
        part("Foot" + side, ankle, M::kBoots)
            .AddBox(Vec3(0.f, -0.045f, 0.05f) * s, Vec3(0.1f, 0.08f, 0.25f) * s);
    }
}

// The offset is applied before the rotation in each local matrix, so a joint turns about its own
// point and carries its children along. Multiplying by the parent's finished matrix adds all the
// turns above it.
std::array<Mat4, kJointCount> Figure::Solve(const Pose& pose) const {
    std::array<Mat4, kJointCount> world{};
    for (int j = 0; j < kJointCount; ++j) {
        Mat4 local = glm::translate(Mat4(1.f), mOffsets[static_cast<size_t>(j)]);
        // The pose's offset goes on the outside so that it moves the figure along the unturned
        // axes, however far the body is tilted. The body's turn sits inside the rest offset and
        // therefore pivots at the hips, not at the ground.
        if (j == kHips)
            local = glm::translate(Mat4(1.f), pose.offset) * local * glm::mat4_cast(Turn(pose.body));
        local = local * glm::mat4_cast(Turn(pose.joints[static_cast<size_t>(j)]));
        world[static_cast<size_t>(j)] =
            kParent[j] < 0 ? local : world[static_cast<size_t>(kParent[j])] * local;
    }
    return world;
}

// ---------------------------------------------------------------------------------------------
// The play models' poses. Each is written for the left side; "...R" is its mirror.
// ---------------------------------------------------------------------------------------------

namespace {

// A positive z angle moves the left arm outwards and a negative one the right arm, hence the
// opposite signs. The stance is its own mirror image.
Pose Neutral() {
    Pose p;
    p.joints[kShoulderL] = Vec3(0.f, 0.f, 8.f);
    p.joints[kShoulderR] = Vec3(0.f, 0.f, -8.f);
    p.joints[kElbowL] = p.joints[kElbowR] = Vec3(-10.f, 0.f, 0.f);
    return p;
}

// A stride with the left leg forward; `amount` 0..1 from a jog to a sprint.
Pose Stride(float amount) {
    // At 0.5 the body leans 9 degrees, the left thigh swings 45 forward and its knee bends 45. The
    // arms go against the legs: the left arm swings back while the left leg is in front.
    Pose p = Neutral();
    p.offset.y = -0.05f * amount;
    p.body.x = 4.f + 10.f * amount;
    p.joints[kHipL] = Vec3(-25.f - 40.f * amount, 0.f, 0.f);
    p.joints[kKneeL] = Vec3(25.f + 40.f * amount, 0.f, 0.f);
    p.joints[kHipR] = Vec3(20.f + 20.f * amount, 0.f, 0.f);
    p.joints[kKneeR] = Vec3(40.f + 50.f * amount, 0.f, 0.f);
    p.joints[kShoulderL] = Vec3(25.f + 25.f * amount, 0.f, 8.f);
    p.joints[kShoulderR] = Vec3(-25.f - 25.f * amount, 0.f, -8.f);
    p.joints[kElbowL] = p.joints[kElbowR] = Vec3(-80.f, 0.f, 0.f);
    return p;
}

// The left foot reaching forward: `lift` is the thigh's swing, `turn` the foot's turn out.
Pose Touch(float lift, float knee, float turn) {
    // lift is given as a positive number and negated here, since forward is a negative x angle.
    Pose p = Neutral();
    p.joints[kHipL] = Vec3(-lift, turn, 0.f);
    p.joints[kKneeL] = Vec3(knee, 0.f, 0.f);
    p.joints[kKneeR] = Vec3(10.f, 0.f, 0.f);
    p.joints[kShoulderL] = Vec3(20.f, 0.f, 25.f);
    p.joints[kShoulderR] = Vec3(-20.f, 0.f, -25.f);
    return p;
}

// The lean, thigh and knee angles balance out. At depth 1 the thigh stands at 20 - 60 = -40
// degrees and the shin at -40 + 80 = 40, which brings the foot back under the hip; legs of 0.86 m
// then shorten by about 0.2 m, the distance the hips drop.
Pose Crouch(float depth) {
    Pose p = Neutral();
    p.offset.y = -0.2f * depth;
    p.body.x = 20.f * depth;
    for (int hip : {kHipL, kHipR}) p.joints[static_cast<size_t>(hip)] = Vec3(-60.f * depth, 0.f, 0.f);
    for (int knee : {kKneeL, kKneeR}) p.joints[static_cast<size_t>(knee)] = Vec3(80.f * depth, 0.f, 0.f);
    // Set after the loops, which overwrite the whole vector. The outward spread does not depend on
    // depth.
    p.joints[kHipL].z = 10.f;
    p.joints[kHipR].z = -10.f;
    return p;
}

// The angle counts from hanging down: 90 is straight out to the side, 180 straight up. Arm angles
// already in the pose are lost, so arms are adjusted after this call.
Pose ArmsUp(Pose p, float angle) {
    p.joints[kShoulderL] = Vec3(0.f, 0.f, angle);
    p.joints[kShoulderR] = Vec3(0.f, 0.f, -angle);
    p.joints[kElbowL] = p.joints[kElbowR] = Vec3(0.f);
    return p;
}

// Two hands over the head, from behind it (0) to released forward (1).
Pose ThrowIn(float phase) {
    Pose p = Neutral();
    p.body.x = -10.f + 22.f * phase;
    // -180 is straight up, so the arms start 20 degrees behind that at -200 and end in front of it
    // at -120.
    const float arm = -200.f + 80.f * phase;
    p.joints[kShoulderL] = Vec3(arm, 0.f, 10.f);
    p.joints[kShoulderR] = Vec3(arm, 0.f, -10.f);
    p.joints[kElbowL] = p.joints[kElbowR] = Vec3(-60.f * (1.f - phase), 0.f, 0.f);
    p.joints[kHipL] = Vec3(-20.f, 0.f, 0.f);
    p.joints[kHipR] = Vec3(15.f, 0.f, 0.f);
    return p;
}

// A keeper's overarm throw with the right arm, from wound back (0) to released (1).
Pose OverarmThrow(float phase) {
    Pose p = Neutral();
    p.body.x = -8.f + 20.f * phase;
    // Goes from 60 degrees behind the body to -160, nearly overhead; halfway it is at -50.
    p.joints[kShoulderR] = Vec3(60.f - 220.f * phase, 0.f, -10.f);
    p.joints[kShoulderL] = Vec3(-80.f + 60.f * phase, 0.f, 20.f);
    p.joints[kHipL] = Vec3(-25.f, 0.f, 0.f);
    p.joints[kHipR] = Vec3(15.f, 0.f, 0.f);
    p.joints[kKneeR] = Vec3(20.f, 0.f, 0.f);
    return p;
}

// A dive to the left, `high` or along the ground.
Pose Dive(bool high) {
    Pose p = ArmsUp(Neutral(), 165.f);
    // A negative z turn tips the head towards +x, the figure's left. With the arms at 165 degrees
    // they reach out along the dive.
    p.body.z = high ? -55.f : -80.f;
    p.offset = high ? Vec3(0.6f, 0.3f, 0.f) : Vec3(0.55f, -0.6f, 0.f);
    p.joints[kHipR] = Vec3(-20.f, 0.f, 0.f);
    p.joints[kKneeR] = Vec3(50.f, 0.f, 0.f);
    p.joints[kHipL] = Vec3(0.f, 0.f, 10.f);
    return p;
}

}  // namespace

Pose PoseNamed(std::string name) {
    // "(1)" marks a second copy of a pose.
    if (const size_t copy = name.find('('); copy != std::string::npos) name.resize(copy);
    // The copy mark has to be gone by now, or "RunR(1)" would not end in R. The call recurses
    // once, as the new name ends in L. An unknown right-hand name yields the mirrored neutral
    // pose, which is neutral again.
    if (name.size() > 1 && name.back() == 'R') {
        Pose left = PoseNamed(name.substr(0, name.size() - 1) + "L");
        return left.Mirrored();
    }
    // Built on the first call and shared by later ones. Entries are stored first and then adjusted
    // in place, so an adjustment must follow the line that assigns its entry.
    static const std::map<std::string, Pose> poses = [] {
        std::map<std::string, Pose> p;
        p["JogL"] = Stride(0.f);
        p["RunMidL"] = Stride(0.5f);
        p["RunL"] = Stride(1.f);
        p["KickL"] = Touch(70.f, 10.f, 0.f);
        p["KickL"].body.x = -10.f;
        p["PassL"] = Touch(35.f, 15.f, 45.f);
        p["TapL"] = Touch(20.f, 20.f, 0.f);
        p["TapMidL"] = Touch(30.f, 30.f, 0.f);
        p["TrapL"] = Touch(30.f, 25.f, 20.f);
        p["TrapL"].joints[kAnkleL] = Vec3(-20.f, 0.f, 0.f);
        // ArmsUp replaces the arms that Touch set and keeps its raised left leg.
        p["Celebrate"] = ArmsUp(Touch(40.f, 70.f, 0.f), 155.f);
        p["Celebrate"].offset.y = 0.15f;
        p["Ready"] = Crouch(0.6f);
        p["Ready"].joints[kShoulderL] = Vec3(-50.f, 0.f, 20.f);
        p["Ready"].joints[kShoulderR] = Vec3(-50.f, 0.f, -20.f);
        p["Ready"].joints[kElbowL] = p["Ready"].joints[kElbowR] = Vec3(-30.f, 0.f, 0.f);
        p["SaveLowL"] = Crouch(0.8f);
        p["SaveLowL"].body.z = -25.f;
        p["SaveLowL"].offset.x = 0.2f;
        p["SaveLowL"].joints[kShoulderL] = Vec3(-40.f, 0.f, 35.f);
        p["SaveLowL"].joints[kShoulderR] = Vec3(-70.f, 0.f, 10.f);
        p["DiveUpL"] = Dive(true);
        p["DiveDnL"] = Dive(false);
        p["Up"] = ArmsUp(Neutral(), 170.f);
        p["Up"].offset.y = 0.3f;
        p["Wide"] = ArmsUp(Neutral(), 100.f);
        p["Wide"].joints[kHipL] = Vec3(0.f, 0.f, 20.f);
        p["Wide"].joints[kHipR] = Vec3(0.f, 0.f, -20.f);
        // Legs spread by 20 degrees reach about 0.05 m less far down, so the hips are lowered by
        // nearly as much.
        p["Wide"].offset.y = -0.04f;
        p["ThrowIn_a"] = ThrowIn(0.f);
        p["ThrowIn_b"] = ThrowIn(0.5f);
        p["ThrowIn_c"] = ThrowIn(1.f);
        p["Throw_a"] = OverarmThrow(0.f);
        p["Throw_b"] = OverarmThrow(0.5f);
        p["Throw_c"] = OverarmThrow(1.f);
        return p;
    }();
    const auto found = poses.find(name);
    return found != poses.end() ? found->second : Neutral();
}

}  // namespace kelv::content
