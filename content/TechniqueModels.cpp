// The technique models: the jointed figure and a ball performing one foot skill.
//
// A technique "SpinTurn_B_blu" (boy; "_G_" girl) is one GLB model "SpinTurn_B_blu.glb" holding
// one animation "SpinTurn_B_blu": the model and its clip both carry the technique's name. The
// scene's root node "Figure" holds one node per body part and the node "Ball"; the parts are
// rigid and animated as nodes, so every renderer sits two levels below the model's object, where
// the technique scene applies team colours.

#include "content/Figure.h"
#include "content/Generators.h"
#include "content/Glb.h"
#include "platform/storage/Files.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <map>

namespace kelv::content {

namespace {

constexpr float kBallRadius = 0.11f;
// One sample every 0.05 s. A 2.2 s motion such as Shoot gives 44 steps and so 45 samples, counting
// the one at time 0.
constexpr float kFramesPerSecond = 20.f;

// One moment of a motion that TechniqueGlb blends towards and away from. The keys of a Motion must
// stand in rising time order, because the sampler only searches forward through them.
struct Key {
    // Seconds from the start of the clip.
    float time;
    Pose pose;
    // The ball's centre in the same space as the solved joints. It is not attached to a foot, so a
    // key has to place it where the pose's foot really is.
    Vec3 ball;
};

using Motion = std::vector<Key>;

// glm stores matrices by column, and the fourth column holds the translation.
Vec3 PositionOf(const Mat4& m) { return Vec3(m[3]); }

// Where the ball sits at a foot: in front of its toes, on the ground or at the boot's height.
Vec3 BallAtFoot(const Figure& figure, const Pose& pose, bool left, float forward = 0.2f) {
    // Solving the pose gives the ankle where this figure's own proportions put it, so the same
    // pose yields different ball positions for the two kinds of figure.
    const Mat4 ankle = figure.Solve(pose)[left ? kAnkleL : kAnkleR];
    // The ankle's third column is its local Z axis, taken as the way the toes point. `forward` is
    // therefore measured along the foot and turns with it.
    const Vec3 toes = PositionOf(ankle) + glm::normalize(Vec3(ankle[2])) * forward;
    // The ball never sinks below its resting height: a point at y = 0.05 gives max(0.11, 0.07) =
    // 0.11, while a raised foot at 0.30 carries it at 0.32.
    return Vec3(toes.x, std::max(kBallRadius, toes.y + 0.02f), toes.z);
}

// The ball under a sole placed on it.
Vec3 BallUnderSole(const Figure& figure, const Pose& pose, bool left) {
    // Only the ankle's x and z are used. The pose itself has to bring the sole up to the top of
    // the ball.
    const Vec3 ankle = PositionOf(figure.Solve(pose)[left ? kAnkleL : kAnkleR]);
    // The 0.08 is along the model's Z, not along the foot, unlike the distance in BallAtFoot.
    return Vec3(ankle.x, kBallRadius, ankle.z + 0.08f);
}

// The resting pose that Lift and Shoot build on and that most motions start from or return to.
// Angles are in degrees, and a negative hip x swings the thigh forward.
Pose Stand() {
    Pose p = PoseNamed("");
    p.joints[kKneeL] = p.joints[kKneeR] = Vec3(10.f, 0.f, 0.f);
    p.joints[kHipL].x = p.joints[kHipR].x = -8.f;
    // Bent legs reach less far down, so the body comes down with them.
    p.offset.y = -0.01f;
    return p;
}

// Works on its own copy and adds to the pose's offset and yaw instead of replacing them. `by` is
// in model space and is not turned by `yaw`, so Turn rotates its steps into the new heading before
// calling this.
Pose Moved(Pose p, const Vec3& by, float yaw = 0.f) {
    p.offset += by;
    p.body.y += yaw;
    return p;
}

// The left foot raised in front, knee bent `knee`, turned out by `turn`.
Pose Lift(float thigh, float knee, float turn = 0.f) {
    // The right leg stays as Stand left it and carries the figure.
    Pose p = Stand();
    // The minus sign makes a positive `thigh` lift the leg forward. StepOver passes -40 to get the
    // opposite, a leg wound back.
    p.joints[kHipL] = Vec3(-thigh, turn, 0.f);
    p.joints[kKneeL] = Vec3(knee, 0.f, 0.f);
    p.joints[kShoulderL] = Vec3(10.f, 0.f, 30.f);
    p.joints[kShoulderR] = Vec3(-10.f, 0.f, -30.f);
    return p;
}

// Poses are written once, for the left foot, and mirrored for the right. Anything asked about the
// result, such as its ankle or the ball at it, must name the same foot.
Pose Side(const Pose& p, bool left) { return left ? p : p.Mirrored(); }

// Keeping the ball up: alternate feet (or thighs), with a bounce between touches or without.
Motion Juggle(const Figure& f, bool thighs, bool bounce) {
    Motion m;
    // The top of the ball's flight and the place where it bounces, both straight ahead of the
    // figure so that they serve either foot.
    const Vec3 peak(0.f, 1.1f, 0.35f), ground(0.f, kBallRadius, 0.4f);
    // The last key repeats this pose and ball position, so the clip can be repeated without a
    // jump.
    m.push_back({0.f, Stand(), peak});
    for (int i = 0; i < 4; ++i) {
        const bool left = i % 2 == 0;
        // Touches fall at 0.35, 1.05, 1.75 and 2.45 s, with the ball back at its peak 0.35 s after
        // each, so the motion lasts 2.8 s.
        const float t = 0.35f + 0.7f * static_cast<float>(i);
        const Pose touch = Side(thighs ? Lift(85.f, 95.f) : Lift(45.f, 40.f), left);
        const Mat4 knee = f.Solve(touch)[left ? kKneeL : kKneeR];
        // On the thigh, the contact is 0.14 above the knee joint and 0.12 back towards the hip,
        // which leaves the ball's radius of 0.11 clear of the joint line. For the laces it is 0.1
        // above the usual place at the foot.
        const Vec3 contact = thighs ? PositionOf(knee) + Vec3(0.f, 0.14f, -0.12f)
                                    : BallAtFoot(f, touch, left, 0.12f) + Vec3(0.f, 0.1f, 0.f);
        // This must come later than the previous peak, which is 0.35 s before the touch; the first
        // bounce is at 0.15 s and the second at 0.85 s, after the peak at 0.7 s.
        if (bounce) m.push_back({t - 0.2f, Stand(), ground});
        m.push_back({t, touch, contact});
        m.push_back({t + 0.35f, Stand(), peak});
    }
    return m;
}

enum class Strike { Laces, SideFoot, Outside };

// Two steps up to the ball and a strike with the right foot; a volley meets a dropping ball.
Motion Shoot(const Figure& f, Strike kind, bool volley) {
    Motion m;
    // The turn of the striking leg at the hip decides which face of the foot meets the ball. It is
    // the same in the plant, strike and follow-through, so the leg swings without twisting.
    const float turn = kind == Strike::SideFoot ? -55.f : kind == Strike::Outside ? 30.f : 0.f;
    Pose plant = Stand();
    // The body moves 0.12 to the figure's left, which leaves room for the right leg to swing
    // through.
    plant.offset = Vec3(0.12f, -0.03f, 0.f);
    plant.joints[kHipR] = Vec3(50.f, turn, 0.f);
    plant.joints[kKneeR] = Vec3(90.f, 0.f, 0.f);
    plant.joints[kShoulderL] = Vec3(-20.f, 0.f, 50.f);
    plant.joints[kShoulderR] = Vec3(20.f, 0.f, -40.f);
    // Each later pose starts as a copy of the one before, so arms, offset and turn carry over and
    // only what moves is set again.
    Pose strike = plant;
    // A volley lifts the leg further, 55 degrees instead of 30, to meet the ball above the ground.
    strike.joints[kHipR] = Vec3(volley ? -55.f : -30.f, turn, 0.f);
    strike.joints[kKneeR] = Vec3(15.f, 0.f, 0.f);
    Pose follow = strike;
    follow.joints[kHipR] = Vec3(-75.f, turn, 0.f);
    follow.joints[kKneeR] = Vec3(10.f, 0.f, 0.f);
    follow.body.x = -8.f;
    // The contact comes from the solved strike pose, and the ball's earlier and later places are
    // derived from it. Changing the strike therefore moves the whole path of the ball, and the
    // foot still meets it.
    const Vec3 contact = BallAtFoot(f, strike, false, kind == Strike::Laces ? 0.12f : 0.05f);
    // For a volley the ball waits 1.2 in front at height 1.6 and drops to the contact in the last
    // 0.3 s. Otherwise it lies on the ground directly below the contact.
    const Vec3 rest =
        volley ? Vec3(contact.x, 1.6f, contact.z + 1.2f) : Vec3(contact.x, kBallRadius, contact.z);
    // The ball ends 4 units ahead and 0.9 higher, except for a side-foot pass, which keeps the
    // contact's height.
    const Vec3 away =
        contact + Vec3(0.f, 0.f, 4.f) + Vec3(0.f, kind == Strike::SideFoot && !volley ? 0.f : 0.9f, 0.f);
    // The run-up covers z = -1.4, -0.8 and 0. A volley's ball comes down over the same keys from
    // 2.2 to 2.1 and 1.6.
    m.push_back(
        {0.f, Moved(PoseNamed("JogL"), Vec3(0.f, 0.f, -1.4f)), volley ? rest + Vec3(0.f, 0.6f, 0.f) : rest});
    m.push_back({0.45f, Moved(PoseNamed("JogR"), Vec3(0.06f, 0.f, -0.8f)),
                 volley ? rest + Vec3(0.f, 0.5f, 0.f) : rest});
    m.push_back({0.95f, plant, rest});
    m.push_back({1.25f, strike, contact});
    // Half the flight takes 0.3 s and the other half 0.65 s, so the ball leaves fast and slows
    // down.
    m.push_back({1.55f, follow, glm::mix(contact, away, 0.5f)});
    m.push_back({2.2f, Stand(), away});
    return m;
}

// Dribbling forward, stopping the ball with `touch`, turning by `yaw` degrees, and going on.
Motion Turn(const Figure& f, const Pose& touch, float yaw) {
    Motion m;
    // A point on the ground in front of the pose along its yaw: 0 degrees looks along +Z, 90 along
    // +X, and 180 puts the point behind the starting direction.
    auto ahead = [](const Pose& p, float distance) {
        const float a = glm::radians(p.body.y);
        return Vec3(p.offset.x + distance * std::sin(a), kBallRadius, p.offset.z + distance * std::cos(a));
    };
    Pose stride[2] = {PoseNamed("JogL"), PoseNamed("JogR")};
    float t = 0.f;
    // Strides at 0, 0.4 and 0.8 s start from z = -1.2, -0.8 and -0.4, so the figure reaches the
    // origin just as the stop key falls at 1.2 s.
    for (int i = 0; i < 3; ++i, t += 0.4f) {
        const Pose p = Moved(stride[i % 2], Vec3(0.f, 0.f, -1.2f + 0.4f * static_cast<float>(i)));
        m.push_back({t, p, ahead(p, 0.5f)});
    }
    const Pose stop = Moved(touch, Vec3(0.f, 0.f, 0.f));
    m.push_back({1.2f, stop, BallUnderSole(f, stop, true)});
    // The same touch, turned on the spot. The ball then moves from under the sole to 0.35 ahead in
    // the new direction.
    const Pose turned = Moved(touch, Vec3(0.f), yaw);
    m.push_back({1.8f, turned, ahead(turned, 0.35f)});
    const float a = glm::radians(yaw);
    // The same convention as `ahead`. Yaws of 180 and -180 both give (0, 0, -1), straight back the
    // way the figure came.
    const Vec3 heading(std::sin(a), 0.f, std::cos(a));
    t = 2.2f;
    // Starting at 1 makes the first step JogR, which follows the JogL that ended the approach, and
    // puts the figure 0.4 and then 0.8 away from the turning point.
    for (int i = 1; i <= 2; ++i, t += 0.4f) {
        const Pose p = Moved(stride[i % 2], heading * (0.4f * static_cast<float>(i)), yaw);
        m.push_back({t, p, ahead(p, 0.5f)});
    }
    return m;
}

// Circling a leg over the ball `overs` times (a fake strike when `fake`), then pushing it away
// to `side` (+1 the figure's left) with the other foot.
Motion StepOver(const Figure& f, int overs, float side, bool fake, float circle) {
    Motion m;
    // The ball stays here until the push. Its x is 0, so the same point suits a left leg and a
    // mirrored right one.
    const Vec3 ball(0.f, kBallRadius, 0.42f);
    m.push_back({0.f, Stand(), ball});
    float t = 0.4f;
    // Each pass takes 0.8 s and the legs take turns, beginning with the left. Two passes put keys
    // at 0.4, 0.8, 1.2 and 1.6 s, then the push at 2.2 and the end at 2.8 s.
    for (int i = 0; i < overs; ++i) {
        const bool left = i % 2 == 0;
        // `circle` turns the leg at the hip, outwards when positive and inwards when negative. The
        // fake strike replaces this pose and so ignores it.
        Pose over = Lift(45.f, 55.f, circle);
        if (fake) {
            over = Lift(-40.f, 80.f);  // wound back as if to shoot, then stopping over the ball
            over.body.x = -5.f;
        }
        over.body.z = -8.f;
        // The leg set down wide beside the ball, with the body's weight leaning after it.
        Pose planted = Stand();
        planted.joints[kHipL] = Vec3(-15.f, 0.f, 25.f);
        planted.body.z = -14.f;
        planted.offset.x = 0.1f;
        m.push_back({t, Side(over, left), ball});
        m.push_back({t + 0.4f, Side(planted, left), ball});
        t += 0.8f;
    }
    // `side` chooses the foot as well as the direction: +1 keeps the left-footed pose, -1 mirrors
    // it to the right foot. BallAtFoot below has to be asked for that same foot.
    Pose push = Lift(30.f, 20.f, side > 0.f ? 40.f : -40.f);
    push = side > 0.f ? push : push.Mirrored();
    m.push_back({t + 0.2f, push, BallAtFoot(f, push, side > 0.f, 0.1f)});
    const Pose away = Moved(PoseNamed("JogL"), Vec3(side * 0.6f, 0.f, 0.5f), side * 45.f);
    m.push_back({t + 0.8f, away, Vec3(side * 1.5f, kBallRadius, 1.4f)});
    return m;
}

enum class Sole { LateralRoll, DragBack, PullPush, Taps };

Motion SoleWork(const Figure& f, Sole kind) {
    Motion m;
    // The foot resting on the ball, from which the kinds other than Taps start each touch.
    Pose on = Lift(28.f, 30.f);
    on.joints[kAnkleL] = Vec3(-20.f, 0.f, 0.f);
    // The ball waits where the left sole is about to come down, not where the standing figure's
    // foot is.
    m.push_back({0.f, Stand(), BallUnderSole(f, on, true)});
    float t = 0.4f;
    // Touches at 0.4, 1.0, 1.6 and 2.2 s; the loop leaves t at 2.8, the time of the closing key.
    for (int i = 0; i < 4; ++i, t += 0.6f) {
        const bool left = kind == Sole::DragBack ? true : i % 2 == 0;
        Pose p = Side(on, left);
        // Each case has to set this, since nothing else gives it a position. A case must also
        // finish changing `p` first, because the ball is placed from the solved pose.
        Vec3 ball;
        switch (kind) {
            case Sole::LateralRoll:  // rolling across the body, stepping after it
                // Left touches put the body at x = -0.1 and right ones at 0.25 + 0.1 = 0.35, so
                // the figure sways across and back.
                p.offset.x =
                    (left ? -0.25f : 0.25f) * static_cast<float>(i % 2 ? 1 : 0) + (left ? -0.1f : 0.1f);
                ball = BallUnderSole(f, p, left) + Vec3(left ? -0.15f : 0.15f, 0.f, 0.f);
                break;
            case Sole::DragBack:  // pulled back and turned away from
                // The body backs off by 0, 0.25, 0.5 and 0.75, while its yaw is 0, 0, 90 and 180:
                // two pulls straight back, then the turn.
                p.offset.z = -0.25f * static_cast<float>(i);
                p.body.y = i >= 2 ? 90.f * static_cast<float>(i - 1) : 0.f;
                ball = BallUnderSole(f, p, true) - Vec3(0.f, 0.f, 0.15f);
                break;
            case Sole::PullPush:  // pulled back, then pushed on with the laces
                // Even touches are the left foot's pull, with the ball 0.1 further back; odd ones
                // are the right foot's push, with the thigh higher and the ball 0.3 ahead.
                p.joints[(left ? kHipL : kHipR)].x = i % 2 ? -40.f : -20.f;
                ball = BallUnderSole(f, p, left) + Vec3(0.f, 0.f, i % 2 ? 0.3f : -0.1f);
                break;
            case Sole::Taps: {  // outside, outside, inside, inside
                const float out = i < 2 ? -35.f : 35.f;
                p = Side(Lift(25.f, 20.f, out), left);
                // The ball is offset to the left for touches 0 and 3 and to the right for 1 and 2.
                // That is away from the body for the first left and right tap, and towards it for
                // the second pair.
                ball = BallAtFoot(f, p, left, 0.1f) + Vec3((i < 2) == left ? 0.15f : -0.15f, 0.f, 0.f);
                break;
            }
        }
        m.push_back({t, p, ball});
    }
    // The ball stays at its last touch while the figure straightens up. Its position is copied
    // into the new key before the vector grows.
    m.push_back({t, Stand(), m.back().ball});
    return m;
}

// Holds a function and not a finished Motion, because the ball's contact points depend on the
// figure that performs it.
struct Technique {
    std::function<Motion(const Figure&)> motion;
};

// The table is built on the first call and only read afterwards. Its keys are compared exactly,
// capitals and odd spellings included, with the part of a model's name before the first
// underscore. Many entries share a motion and differ in its numbers: SingleSissors and
// DoubleSissors differ only in the count of passes.
const std::map<std::string, Technique>& Techniques() {
    static const std::map<std::string, Technique> techniques = {
        {"ChopTurn", {[](const Figure& f) { return Turn(f, Lift(25.f, 40.f, -30.f).Mirrored(), -180.f); }}},
        {"DoubleSissors", {[](const Figure& f) { return StepOver(f, 2, -1.f, false, 40.f); }}},
        {"FakeShotAcrossBody", {[](const Figure& f) { return StepOver(f, 1, -1.f, true, 0.f); }}},
        {"FakeShotToTheOutside", {[](const Figure& f) { return StepOver(f, 1, 1.f, true, 0.f); }}},
        {"InsideFootStepOver", {[](const Figure& f) { return StepOver(f, 1, -1.f, false, -40.f); }}},
        {"InsideHookTurn", {[](const Figure& f) { return Turn(f, Lift(30.f, 35.f, 45.f), -180.f); }}},
        {"JugglingLacesOneBounce", {[](const Figure& f) { return Juggle(f, false, true); }}},
        {"JugglingNoBounce", {[](const Figure& f) { return Juggle(f, false, false); }}},
        {"JugglingThighs", {[](const Figure& f) { return Juggle(f, true, false); }}},
        {"OutsideFootStepOver", {[](const Figure& f) { return StepOver(f, 1, 1.f, false, 40.f); }}},
        {"OutsideHookTurn", {[](const Figure& f) { return Turn(f, Lift(30.f, 35.f, -45.f), 180.f); }}},
        {"OutsideOutsideInsideInside", {[](const Figure& f) { return SoleWork(f, Sole::Taps); }}},
        {"PassingLaces", {[](const Figure& f) { return Shoot(f, Strike::Laces, false); }}},
        {"PassingOutsideFoot", {[](const Figure& f) { return Shoot(f, Strike::Outside, false); }}},
        {"PassingSIdeFoot", {[](const Figure& f) { return Shoot(f, Strike::SideFoot, false); }}},
        {"ReverseVAndShieldTheBall", {[](const Figure& f) { return Turn(f, Lift(25.f, 30.f), 90.f); }}},
        {"SingleSissors", {[](const Figure& f) { return StepOver(f, 1, -1.f, false, 40.f); }}},
        {"SoleLateralRoll", {[](const Figure& f) { return SoleWork(f, Sole::LateralRoll); }}},
        {"SoleOfFootDragBack", {[](const Figure& f) { return SoleWork(f, Sole::DragBack); }}},
        {"SoleOfFootPullPush", {[](const Figure& f) { return SoleWork(f, Sole::PullPush); }}},
        {"SpinTurn", {[](const Figure& f) { return Turn(f, Lift(25.f, 30.f), 180.f); }}},
        {"StopTurn", {[](const Figure& f) { return Turn(f, Lift(20.f, 25.f), -180.f); }}},
        {"VolleyInsideFoot", {[](const Figure& f) { return Shoot(f, Strike::SideFoot, true); }}},
        {"VolleyLaces1", {[](const Figure& f) { return Shoot(f, Strike::Laces, true); }}},
        {"VolleySideLaces", {[](const Figure& f) { return Shoot(f, Strike::Outside, true); }}},
    };
    return techniques;
}

// Eases in and out: 0, 0.5 and 1 map to themselves, 0.25 becomes about 0.156, and the speed is
// zero at both ends, so each part comes to rest at each key. Expects u between 0 and 1.
float Smooth(float u) { return u * u * (3.f - 2.f * u); }

}  // namespace

// Builds the meshes and nodes first, then samples the motion into one track per node. `out` is
// filled only on success and `error` only on failure.
bool TechniqueGlb(const std::string& name, std::vector<uint8_t>& out, std::string& error) {
    // "<technique>_B_blu" or "<technique>_G_blu".
    const size_t cut = name.find('_');
    // Without an underscore this is the whole name, which could still be found in the table, so
    // the test below checks `cut` too.
    const std::string technique = name.substr(0, cut);
    const auto found = Techniques().find(technique);
    if (cut == std::string::npos || found == Techniques().end()) {
        error = "no motion is drawn for the technique [" + name + "]";
        return false;
    }
    // A name without "_G_" gets the boy, whatever follows its first underscore.
    const Figure figure(name.find("_G_") != std::string::npos ? FigureKind::Girl : FigureKind::Boy);
    // Each motion function returns at least one key, which the front() and back() calls below rely
    // on.
    const Motion motion = found->second.motion(figure);

    GlbBuilder glb;
    // These go in before the ball's materials and in their own order; the parts' geometry is later
    // added unchanged, with no renumbering of materials.
    for (const GlbMaterial& m : figure.Materials()) glb.AddMaterial(m);
    // The ball needs two primitives because each carries a single material; the sphere's squares
    // are shared out between them.
    Primitive white, dark;
    white.material = glb.AddMaterial({"Ball", {0.95f, 0.95f, 0.95f, 1.f}, false});
    dark.material = glb.AddMaterial({"BallPatch", {0.1f, 0.1f, 0.1f, 1.f}, false});
    white.AddCheckeredSphere(dark, Vec3(0.f), kBallRadius, 6, 10);

    GlbNode root;
    root.name = "Figure";
    // The builder keeps its own copy, so the children are added later through glb.Node(rootIndex),
    // not to `root`.
    const int rootIndex = glb.AddNode(root);
    // Entry i is the node of figure.Parts()[i]. The tracks below keep the same order, which is how
    // each part finds its joint.
    std::vector<int> partNodes;
    for (const FigurePart& part : figure.Parts()) {
        GlbNode node;
        node.name = part.name;
        node.mesh = glb.AddMesh(part.name, {part.geometry});
        partNodes.push_back(glb.AddNode(std::move(node)));
    }
    GlbNode ballNode;
    ballNode.name = "Ball";
    ballNode.mesh = glb.AddMesh("Ball", {white, dark});
    const int ball = glb.AddNode(std::move(ballNode));
    // The parts are siblings, not a chain of limbs. Each can take its solved joint matrix
    // directly, since the root is given no transform of its own.
    glb.Node(rootIndex).children = partNodes;
    glb.Node(rootIndex).children.push_back(ball);
    glb.AddSceneRoot(rootIndex);

    // Sampled at a fixed rate, eased between the keys.
    GlbAnimation animation;
    animation.name = name;
    // One track per part and the ball's last. The size is fixed before ballTrack is bound, because
    // a later resize could leave that reference dangling.
    animation.tracks.resize(partNodes.size() + 1);
    for (size_t i = 0; i < partNodes.size(); ++i) animation.tracks[i].node = partNodes[i];
    GlbTrack& ballTrack = animation.tracks.back();
    ballTrack.node = ball;
    const float length = motion.back().time;
    // Rounded up so that the end of the motion is sampled too: 2.21 s would give 45 steps, with
    // the last one cut back to 2.21 by the min below.
    const int frames = static_cast<int>(std::ceil(length * kFramesPerSecond));
    Quat roll(1.f, 0.f, 0.f, 0.f);
    // Starting from the ball's first place means frame 0 sees no movement and adds no roll.
    Vec3 lastBall = motion.front().ball;
    for (int frame = 0; frame <= frames; ++frame) {
        const float t = std::min(length, static_cast<float>(frame) / kFramesPerSecond);
        // Finds the last key at or before t, but stops one short of the end so that a following
        // key exists. In Shoot, t = 1.0 lies between the keys at 0.95 and 1.25: k is 2, the
        // fraction is 0.167 and the eased u about 0.074.
        size_t k = 0;
        while (k + 2 < motion.size() && motion[k + 1].time <= t) ++k;
        const Key& a = motion[k];
        const Key& b = motion[std::min(k + 1, motion.size() - 1)];
        const float span = b.time - a.time;
        // Keys with equal times, or a motion of one key, give a span of 0; u is then 0 instead of
        // a division by zero.
        const float u = span > 0.f ? Smooth(std::clamp((t - a.time) / span, 0.f, 1.f)) : 0.f;
        // The poses are blended before solving. Blending two sets of solved positions would
        // shorten the limbs on the way.
        const auto joints = figure.Solve(Pose::Lerp(a.pose, b.pose, u));
        // The tracks share this list of times, so each must receive exactly one translation and
        // one rotation per frame.
        animation.times.push_back(t);
        for (size_t i = 0; i < partNodes.size(); ++i) {
            const Mat4& m = joints[static_cast<size_t>(figure.Parts()[i].joint)];
            animation.tracks[i].translations.push_back(PositionOf(m));
            // The normalising removes rounding error, since glTF rotations must be unit
            // quaternions.
            animation.tracks[i].rotations.push_back(glm::normalize(glm::quat_cast(glm::mat3(m))));
        }
        // The ball rolls over the ground by the distance it moved.
        const Vec3 at = glm::mix(a.ball, b.ball, u);
        const Vec3 moved = at - lastBall;
        // Up crossed with the movement gives a level axis at right angles to it, as long as the
        // level distance covered; height changes do not count. Moving 0.11 along +Z gives (0.11,
        // 0, 0), a turn of 0.11 / 0.11 = 1 radian about X.
        const Vec3 axis = glm::cross(Vec3(0.f, 1.f, 0.f), Vec3(moved.x, 0.f, moved.z));
        // A ball that hardly moves has no axis, and normalising a zero vector would put NaN into
        // the rotation and into each later one.
        if (glm::length(axis) > 1e-6f) {
            // The new turn is multiplied on the left, so it acts about the model's axes and not
            // about those of the already rolled ball.
            roll =
                glm::normalize(glm::angleAxis(glm::length(axis) / kBallRadius, glm::normalize(axis)) * roll);
        }
        lastBall = at;
        ballTrack.translations.push_back(at);
        ballTrack.rotations.push_back(roll);
    }
    // At rest the model stands in its first frame.
    for (const GlbTrack& track : animation.tracks) {
        // Frame 0 is sampled for any length, so front() exists. This has to run before the
        // animation is moved into the builder.
        glb.Node(track.node).translation = track.translations.front();
        glb.Node(track.node).rotation = track.rotations.front();
    }
    glb.AddAnimation(std::move(animation));
    out = glb.Write();
    return true;
}

// Works through the names in order and stops at the first failure; bundles finished before it stay
// on disk.
bool WriteTechniqueModels(const std::string& folder, const std::vector<std::string>& names,
                          std::string& error) {
    for (const std::string& name : names) {
        // Only the folder is in lower case: "spinturn_b_blu" holds "SpinTurn_B_blu.glb". Names
        // must differ in more than capitals, or the later one would clear the folder of the
        // earlier.
        std::string lower = name;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        // One folder per technique bundle, holding only its model.
        const std::string bundleFolder = storage::Files::Join(folder, lower);
        if (auto made = storage::Files::CreateFolders(bundleFolder, 0755); !made) {
            error = made.error;
            return false;
        }
        // The bundle holds what this run wrote and nothing an earlier one left.
        std::vector<storage::FolderEntry> entries;
        if (auto listed = storage::Files::List(bundleFolder, entries); !listed) {
            error = listed.error;
            return false;
        }
        for (const storage::FolderEntry& entry : entries) {
            // Subfolders and their contents are left alone.
            if (!entry.isFile) continue;
            if (auto removed = storage::Files::Remove(storage::Files::Join(bundleFolder, entry.name));
                !removed) {
                error = removed.error;
                return false;
            }
        }
        std::vector<uint8_t> bytes;
        // The folder has been emptied by now, so a name without a motion leaves it with no model.
        if (!TechniqueGlb(name, bytes, error)) return false;
        if (auto written =
                storage::Files::WriteAtomic(storage::Files::Join(bundleFolder, name + ".glb"), bytes, 0644);
            !written) {
            error = written.error;
            return false;
        }
    }
    return true;
}

}  // namespace kelv::content
