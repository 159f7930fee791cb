// The play models: low-poly GLB models drawn in code, one per name of the model list.
//
// Each model is one node holding one mesh, with one primitive per material, so that the object
// made from it carries every material on one renderer. Sizes are metres times kPlayUnits: play
// models are placed with a local scale of 100.

#include "content/Figure.h"
#include "content/Generators.h"
#include "content/Glb.h"
#include "platform/storage/Files.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <glm/gtc/matrix_transform.hpp>
#include <numbers>
#include <regex>

namespace kelv::content {

namespace {

// Applied once, in Model::Glb, so the drawing code below works in plain metres. The ball's radius
// of 0.11 is stored as 0.0011 and the local scale of 100 brings it back.
constexpr float kPlayUnits = 0.01f;
constexpr float kYard = 0.9144f, kFoot = 0.3048f, kInch = 0.0254f;
constexpr float kBallRadius = 0.11f;

bool Has(const std::string& name, const char* part) { return name.find(part) != std::string::npos; }

// A model under construction: primitives by material name.
class Model {
public:
    // Finds the part by material name or creates it. The colour counts only on creation: a later
    // call with the same name gets the existing part and its first colour. An alpha below 1 marks
    // the material as blended.
    Primitive& Part(const std::string& material, float r, float g, float b, float a = 1.f) {
        for (size_t i = 0; i < mMaterials.size(); ++i) {
            if (mMaterials[i].name == material) return mPrimitives[i];
        }
        mMaterials.push_back({material, {r, g, b, a}, a < 1.f});
        mPrimitives.emplace_back();
        mPrimitives.back().material = static_cast<int>(mPrimitives.size()) - 1;
        return mPrimitives.back();
    }
    // Appends without looking for an equal name, unlike Part. AddFigure relies on this: the
    // figure's materials must land in one unbroken run, in their own order.
    void AddMaterial(const GlbMaterial& material) {
        mMaterials.push_back(material);
        mPrimitives.emplace_back();
        mPrimitives.back().material = static_cast<int>(mPrimitives.size()) - 1;
    }
    std::deque<Primitive>& Primitives() { return mPrimitives; }

    // Builds the file from the parts gathered so far: scales the positions, then adds materials,
    // mesh and the single root node in that order, since the node needs the mesh's index.
    std::vector<uint8_t> Glb(const std::string& name) {
        GlbBuilder glb;
        const Mat4 units = glm::scale(Mat4(1.f), Vec3(kPlayUnits));
        // Materials without triangles are left out, and indices follow.
        std::vector<Primitive> used;
        // Material indices are assigned anew here. If the second of three parts is empty, the
        // third part's material gets index 1 in the file.
        for (size_t i = 0; i < mPrimitives.size(); ++i) {
            if (mPrimitives[i].Empty()) continue;
            Primitive p;
            p.material = glb.AddMaterial(mMaterials[i]);
            for (const Vec3& v : mPrimitives[i].positions)
                p.positions.push_back(Vec3(units * glm::vec4(v, 1.f)));
            // Normals are not scaled: a uniform scale leaves directions alone, and applying it
            // would shrink them from unit length.
            p.normals = mPrimitives[i].normals;
            p.indices = mPrimitives[i].indices;
            used.push_back(std::move(p));
        }
        GlbNode node;
        node.name = name;
        node.mesh = glb.AddMesh(name, used);
        glb.AddSceneRoot(glb.AddNode(std::move(node)));
        return glb.Write();
    }

private:
    // Parallel to mPrimitives: entry i is the material of primitive i. Whatever adds to one must
    // add to the other.
    std::vector<GlbMaterial> mMaterials;
    std::deque<Primitive> mPrimitives;  // Part's references stay valid as parts are added
};

// Bakes a posed figure into the model as plain triangles: each part's vertices are carried by its
// joint's matrix, so no joints remain in the result.
void AddFigure(Model& model, FigureKind kind, const Pose& pose, float height = 0.f) {
    const Figure figure(kind, height);
    // The figure numbers its materials from 0, so this offset maps them to the model's parts. With
    // two parts already present, figure material 1 goes to primitive 3.
    const size_t first = model.Primitives().size();
    for (const GlbMaterial& m : figure.Materials()) model.AddMaterial(m);
    auto joints = figure.Solve(pose);
    // A crouch or a dive bends the figure below its feet' rest height: lift it back onto the
    // ground. Poses in the air (a jump, a high dive) stay where they are.
    float lowest = 0.f;
    // Starting from 0 means that only points below the ground count. A lowest point of -0.2 lifts
    // the figure by 0.2; a figure wholly above the ground gives 0 and does not move.
    for (const FigurePart& part : figure.Parts()) {
        const Mat4& m = joints[static_cast<size_t>(part.joint)];
        for (const Vec3& v : part.geometry.positions) lowest = std::min(lowest, (m * glm::vec4(v, 1.f)).y);
    }
    // Multiplying from the left applies the lift after the joint's own transform, along the
    // figure's y axis. Every joint gets the same lift, so the body keeps its shape.
    for (Mat4& m : joints) m = glm::translate(Mat4(1.f), Vec3(0.f, -lowest, 0.f)) * m;
    for (const FigurePart& part : figure.Parts()) {
        Primitive& into = model.Primitives()[first + static_cast<size_t>(part.geometry.material)];
        const Mat4& m = joints[static_cast<size_t>(part.joint)];
        // The 3 x 3 part drops the translation, which must not affect a direction; normalizing
        // below removes any uniform scale.
        const glm::mat3 turn(m);
        // The number of vertices before this part is added, so it must be read before the loop.
        // Parts sharing a material share one primitive: after 24 earlier vertices, this part's
        // index 0 becomes 24.
        const uint32_t first = static_cast<uint32_t>(into.positions.size());
        for (size_t i = 0; i < part.geometry.positions.size(); ++i) {
            into.positions.push_back(Vec3(m * glm::vec4(part.geometry.positions[i], 1.f)));
            into.normals.push_back(glm::normalize(turn * part.geometry.normals[i]));
        }
        for (const uint32_t i : part.geometry.indices) into.indices.push_back(first + i);
    }
}

// `center` is the middle of the ball, so a ball on the ground needs y = kBallRadius.
void AddBall(Model& model, const Vec3& center) {
    Primitive& white = model.Part("Ball", 0.95f, 0.95f, 0.95f);
    // `white` is still in use after this second Part call, which may add an element; the deque
    // keeps the reference valid.
    Primitive& dark = model.Part("BallPatch", 0.1f, 0.1f, 0.1f);
    white.AddCheckeredSphere(dark, center, kBallRadius, 6, 10);
}

// The dimensions follow from the height. At 0.23 the plate is 0.207 wide and 0.02 thick, and the
// cone narrows from a radius of about 0.074 to 0.012 on top of it.
void AddCone(Model& model, float height, const Vec3& at = Vec3(0.f)) {
    Primitive& cone = model.Part("Cone", 1.f, 0.45f, 0.05f);
    cone.AddBox(at + Vec3(0.f, 0.01f, 0.f), Vec3(height * 0.9f, 0.02f, height * 0.9f));
    cone.AddTube(at + Vec3(0.f, 0.02f, 0.f), at + Vec3(0.f, height, 0.f), height * 0.32f, height * 0.05f, 10);
}

// A goal frame `width` wide and `height` high on the goal line z = 0, its net reaching back to -z.
void AddGoal(Model& model, float width, float height, const Mat4& place = Mat4(1.f)) {
    Primitive& frame = model.Part("Goal", 0.97f, 0.97f, 0.97f);
    Primitive& net = model.Part("Net", 0.9f, 0.9f, 0.9f, 0.45f);
    // Posts are 0.8% of the width in radius, held between 2 and 6 cm. A 7.32 m goal gets about 5.9
    // cm; a 1.22 m one would get under 1 cm and is raised to 2.
    const float r = std::max(0.02f, std::min(0.06f, width * 0.008f)), w = width * 0.5f;
    // The net goes back 0.8 of the height but at least half a metre: about 1.95 m for a goal 2.44
    // m high.
    const float depth = std::max(0.5f, height * 0.8f);
    frame.AddTube(Vec3(-w, 0.f, 0.f), Vec3(-w, height, 0.f), r, r, 8, place);
    frame.AddTube(Vec3(w, 0.f, 0.f), Vec3(w, height, 0.f), r, r, 8, place);
    frame.AddTube(Vec3(-w, height, 0.f), Vec3(w, height, 0.f), r, r, 8, place);
    // A thinner bar on the ground where the net ends.
    frame.AddTube(Vec3(-w, 0.f, -depth), Vec3(w, 0.f, -depth), r * 0.6f, r * 0.6f, 6, place);
    // The back of the net is one slope from the crossbar down to the ground bar.
    net.AddQuad(Vec3(-w, height, 0.f), Vec3(w, height, 0.f), Vec3(w, 0.f, -depth), Vec3(-w, 0.f, -depth),
                place);
    // AddTriangle makes a one-sided face, so each side net is added twice with opposite corner
    // order and shows from inside and outside.
    net.AddTriangle(Vec3(-w, 0.f, 0.f), Vec3(-w, height, 0.f), Vec3(-w, 0.f, -depth), place);
    net.AddTriangle(Vec3(-w, 0.f, 0.f), Vec3(-w, 0.f, -depth), Vec3(-w, height, 0.f), place);
    net.AddTriangle(Vec3(w, 0.f, 0.f), Vec3(w, height, 0.f), Vec3(w, 0.f, -depth), place);
    net.AddTriangle(Vec3(w, 0.f, 0.f), Vec3(w, 0.f, -depth), Vec3(w, height, 0.f), place);
}

// `at` is the foot of the pole. The cloth takes the top 0.3 m of the pole and points 0.4 m towards
// +z.
void AddCornerFlag(Model& model, const Vec3& at) {
    model.Part("FlagPole", 0.95f, 0.95f, 0.95f).AddTube(at, at + Vec3(0.f, 1.5f, 0.f), 0.02f, 0.02f, 6);
    model.Part("Flag", 1.f, 0.85f, 0.f)
        .AddQuad(at + Vec3(0.f, 1.5f, 0.f), at + Vec3(0.f, 1.2f, 0.f), at + Vec3(0.f, 1.2f, 0.4f),
                 at + Vec3(0.f, 1.5f, 0.4f));
}

constexpr float kFieldWidth = 68.f, kFieldLength = 105.f;

// The pitch along z, mown in stripes, with its markings unless `lines` is false.
void AddField(Model& model, bool lines) {
    Primitive& dark = model.Part("Grass", 0.2f, 0.55f, 0.2f);
    Primitive& light = model.Part("GrassLight", 0.27f, 0.63f, 0.25f);
    constexpr int kStripes = 14;
    // The grass goes 4 m beyond the markings on each side: w = 38 and l = 56.5.
    const float w = kFieldWidth * 0.5f + 4.f, l = kFieldLength * 0.5f + 4.f;
    for (int i = 0; i < kStripes; ++i) {
        // A stripe's z1 is computed exactly as the next one's z0, so neighbours meet without a
        // gap. The 14 stripes are about 8.07 m deep each.
        const float z0 = -l + 2.f * l * static_cast<float>(i) / kStripes;
        const float z1 = -l + 2.f * l * static_cast<float>(i + 1) / kStripes;
        Primitive& p = (i % 2) ? light : dark;
        // The corner order makes both triangles face up; reversed, the grass would face the
        // ground.
        p.AddTriangle(Vec3(-w, 0.f, z0), Vec3(-w, 0.f, z1), Vec3(w, 0.f, z1), Mat4(1.f));
        p.AddTriangle(Vec3(-w, 0.f, z0), Vec3(w, 0.f, z1), Vec3(w, 0.f, z0), Mat4(1.f));
    }
    if (!lines) return;
    Primitive& paint = model.Part("Lines", 0.97f, 0.97f, 0.97f);
    constexpr float kLine = 0.12f, kY = 0.01f;
    // A line along x or z, its ends in either order. The direction without extent gets the line
    // width: the halfway line, from (-34, 0) to (34, 0), becomes a box of 68 x 0.12. A slanting
    // line would come out as a filled rectangle. The paint spans heights of 7.5 to 12.5 mm, clear
    // of the grass at 0.
    auto strip = [&](float x0, float z0, float x1, float z1) {
        paint.AddBox(Vec3((x0 + x1) * 0.5f, kY, (z0 + z1) * 0.5f),
                     Vec3(std::max(kLine, std::fabs(x1 - x0)), 0.005f, std::max(kLine, std::fabs(z1 - z0))));
    };
    auto rectangle = [&](float halfWidth, float z0, float z1) {
        strip(-halfWidth, z0, halfWidth, z0);
        strip(-halfWidth, z1, halfWidth, z1);
        strip(-halfWidth, z0, -halfWidth, z1);
        strip(halfWidth, z0, halfWidth, z1);
    };
    const float hw = kFieldWidth * 0.5f, hl = kFieldLength * 0.5f;
    rectangle(hw, -hl, hl);
    strip(-hw, 0.f, hw, 0.f);
    // Multiplying by `end` mirrors the areas: the penalty area runs from -52.5 to -36 at one end
    // and from 52.5 to 36 at the other, which strip accepts in that order. The half width 20.16 is
    // 16.5 plus half of a 7.32 m goal, and 9.16 is 5.5 plus the same half.
    for (const float end : {-1.f, 1.f}) {
        rectangle(20.16f, end * hl, end * (hl - 16.5f));  // penalty area
        rectangle(9.16f, end * hl, end * (hl - 5.5f));    // goal area
    }
    constexpr int kCircle = 32;
    // The centre circle is 32 straight pieces of about 1.8 m, which stray at most 4.4 cm from the
    // true circle. The last piece ends at a full turn and closes it.
    for (int i = 0; i < kCircle; ++i) {
        const float a0 = 2.f * std::numbers::pi_v<float> * static_cast<float>(i) / kCircle;
        const float a1 = 2.f * std::numbers::pi_v<float> * static_cast<float>(i + 1) / kCircle;
        const Vec3 p0(9.15f * std::cos(a0), kY, 9.15f * std::sin(a0)),
            p1(9.15f * std::cos(a1), kY, 9.15f * std::sin(a1));
        paint.AddTube(p0, p1, kLine * 0.5f, kLine * 0.5f, 3);
    }
}

// `width` runs along x and `length` along z, centred on the origin. The see-through area lies 5 mm
// up, clear of grass at 0, and the border rises from there to 15 mm. Border boxes are centred on
// the edges, so half of their 10 cm lies outside the zone.
void AddDrillZone(Model& model, float width, float length) {
    Primitive& area = model.Part("DrillZone", 0.95f, 0.95f, 0.3f, 0.25f);
    Primitive& border = model.Part("DrillZoneLine", 1.f, 1.f, 0.4f);
    const float w = width * 0.5f, l = length * 0.5f;
    area.AddTriangle(Vec3(-w, 0.005f, -l), Vec3(-w, 0.005f, l), Vec3(w, 0.005f, l), Mat4(1.f));
    area.AddTriangle(Vec3(-w, 0.005f, -l), Vec3(w, 0.005f, l), Vec3(w, 0.005f, -l), Mat4(1.f));
    constexpr float kLine = 0.1f;
    border.AddBox(Vec3(0.f, 0.01f, -l), Vec3(width, 0.01f, kLine));
    border.AddBox(Vec3(0.f, 0.01f, l), Vec3(width, 0.01f, kLine));
    border.AddBox(Vec3(-w, 0.01f, 0.f), Vec3(kLine, 0.01f, length));
    border.AddBox(Vec3(w, 0.01f, 0.f), Vec3(kLine, 0.01f, length));
}

// A name without "Girl" gives a boy, whatever else it says.
FigureKind KindOf(const std::string& name) {
    const bool girl = Has(name, "Girl");
    if (Has(name, "Keeper")) return girl ? FigureKind::GirlKeeper : FigureKind::BoyKeeper;
    return girl ? FigureKind::Girl : FigureKind::Boy;
}

}  // namespace

// The first matching branch wins, so order matters: names such as "Cone_With_Ball" and
// "Cone_Jumbo" must be tested before the general "Cone". Matching is case-sensitive.
std::vector<uint8_t> PlayModelGlb(const std::string& name) {
    Model model;
    static const std::regex zone(R"(^(\d+)x(\d+)_Drill_Zone$)");
    std::smatch match;
    if (std::regex_match(name, match, zone)) {
        // "10x20_Drill_Zone" gives 9.144 m along x and 18.288 m along z.
        AddDrillZone(model, std::stof(match[1]) * kYard, std::stof(match[2]) * kYard);
    } else if (Has(name, "Keeper") || Has(name, "Player")) {
        // "SoccerBoysPlayer_RunL": the pose is what follows the first underscore.
        const size_t cut = name.find('_');
        // A name without an underscore asks for the empty pose name, as the "_Tech" and mannequin
        // figures do.
        AddFigure(model, KindOf(name), PoseNamed(cut == std::string::npos ? "" : name.substr(cut + 1)));
    } else if (Has(name, "_Tech")) {
        AddFigure(model, KindOf(name), PoseNamed(""));
    } else if (Has(name, "Mannequin")) {
        // 70 inches is 1.778 m; the other mannequins get 64 inches, about 1.626 m.
        const float height = Has(name, "5ft_10in") ? 70.f * kInch : 64.f * kInch;
        AddFigure(model, FigureKind::Mannequin, PoseNamed(""), height);
        model.Part("MannequinBase", 0.15f, 0.15f, 0.15f)
            .AddBox(Vec3(0.f, 0.02f, 0.f), Vec3(0.6f, 0.04f, 0.6f));
    } else if (name == "SoccerBall" || name == "Soccer_ball") {
        AddBall(model, Vec3(0.f, kBallRadius, 0.f));
    } else if (name == "Cone_With_Ball") {
        AddCone(model, 0.23f);
        // The ball's centre is 0.8 of its radius above the cone's top, so the ball sinks 2.2 cm
        // into the tip and looks seated instead of balancing on it.
        AddBall(model, Vec3(0.f, 0.23f + kBallRadius * 0.8f, 0.f));
    } else if (name == "Cone_Jumbo") {
        AddCone(model, 0.46f);
    } else if (Has(name, "Cone")) {
        AddCone(model, 0.23f);
    } else if (name == "CornerFlag_Poly") {
        AddCornerFlag(model, Vec3(0.f));
    } else if (name == "SoccerFlags") {
        for (const float x : {-1.f, 1.f}) {
            for (const float z : {-1.f, 1.f})
                AddCornerFlag(model, Vec3(x * kFieldWidth * 0.5f, 0.f, z * kFieldLength * 0.5f));
        }
    } else if (Has(name, "PopUpGoal")) {
        AddGoal(model, 48.f * kInch, 36.f * kInch);
    } else if (name == "StraightGoal_8x24") {
        // The name gives height before width, while AddGoal takes width first.
        AddGoal(model, 24.f * kFoot, 8.f * kFoot);
    } else if (name == "TrainingGoal_3x4") {
        AddGoal(model, 4.f * kFoot, 3.f * kFoot);
    } else if (name == "TrainingGoal_4x12") {
        AddGoal(model, 12.f * kFoot, 4.f * kFoot);
    } else if (name == "SoccerGoals") {
        // One goal on each goal line, nets facing out of the field.
        for (const float end : {-1.f, 1.f}) {
            Mat4 place = glm::translate(Mat4(1.f), Vec3(0.f, 0.f, end * kFieldLength * 0.5f));
            // rotate multiplies on the right, so the goal turns about its own origin before it is
            // moved. Turning it after the move would carry it to the opposite goal line. The goal
            // at -z needs no turn, as its net already points to -z.
            if (end > 0.f) place = glm::rotate(place, std::numbers::pi_v<float>, Vec3(0.f, 1.f, 0.f));
            AddGoal(model, 24.f * kFoot, 8.f * kFoot, place);
        }
    } else if (name == "SoccerField") {
        AddField(model, true);
    } else if (name == "SoccerField_NoLines") {
        AddField(model, false);
    } else if (name == "SoccerStadium") {
        AddField(model, true);
        Primitive& stands = model.Part("Stands", 0.5f, 0.5f, 0.55f);
        // The inner faces of the stands are 8 m outside the markings, 4 m past the edge of the
        // grass. Centres are 5 m further out, half of the 10 m depth.
        const float w = kFieldWidth * 0.5f + 8.f, l = kFieldLength * 0.5f + 8.f;
        stands.AddBox(Vec3(-w - 5.f, 4.f, 0.f), Vec3(10.f, 8.f, 2.f * l));
        stands.AddBox(Vec3(w + 5.f, 4.f, 0.f), Vec3(10.f, 8.f, 2.f * l));
        // The extra 20 m covers the depth of both side stands, which closes the corners.
        stands.AddBox(Vec3(0.f, 4.f, -l - 5.f), Vec3(2.f * w + 20.f, 8.f, 10.f));
        stands.AddBox(Vec3(0.f, 4.f, l + 5.f), Vec3(2.f * w + 20.f, 8.f, 10.f));
    } else if (Has(name, "Outer_Field")) {
        // The grass around the pitch, a little below it so that the two never fight.
        Primitive& grass = model.Part("Grass", 0.2f, 0.5f, 0.2f);
        const float w = kFieldWidth * 0.5f + 30.f, l = kFieldLength * 0.5f + 30.f;
        grass.AddTriangle(Vec3(-w, -0.02f, -l), Vec3(-w, -0.02f, l), Vec3(w, -0.02f, l), Mat4(1.f));
        grass.AddTriangle(Vec3(-w, -0.02f, -l), Vec3(w, -0.02f, l), Vec3(w, -0.02f, -l), Mat4(1.f));
    } else if (name == "AgilityRings") {
        Primitive& rings = model.Part("Ring", 0.95f, 0.2f, 0.3f);
        // Centres are 0.7 m apart along +z from the origin; with a radius of 0.3 just under 0.1 m
        // stays free between rings.
        for (int i = 0; i < 6; ++i)
            rings.AddTorus(Vec3(0.f, 0.015f, 0.7f * static_cast<float>(i)), 0.3f, 0.015f, 16);
    } else if (name == "CoachingSticks") {
        Primitive& sticks = model.Part("Stick", 1.f, 0.85f, 0.1f);
        Primitive& bases = model.Part("StickBase", 0.15f, 0.15f, 0.15f);
        for (int i = -1; i <= 1; ++i) {
            const Vec3 at(static_cast<float>(i) * 1.f, 0.f, 0.f);
            sticks.AddTube(at, at + Vec3(0.f, 1.6f, 0.f), 0.0125f, 0.0125f, 6);
            bases.AddTube(at, at + Vec3(0.f, 0.05f, 0.f), 0.12f, 0.1f, 8);
        }
    } else if (name == "ReboundBoard") {
        Primitive& board = model.Part("Board", 0.1f, 0.3f, 0.75f);
        Primitive& frame = model.Part("BoardFrame", 0.2f, 0.2f, 0.2f);
        // The board tilts about its own centre and is then raised 0.3 m. The negative angle leans
        // its top towards -z, so the +z face looks slightly upwards, and its lower edge stays
        // about 5 cm above the ground.
        const Mat4 tilt = glm::rotate(glm::translate(Mat4(1.f), Vec3(0.f, 0.3f, 0.f)), glm::radians(-15.f),
                                      Vec3(1.f, 0.f, 0.f));
        board.AddBox(Vec3(0.f), Vec3(1.2f, 0.5f, 0.03f), tilt);
        frame.AddTube(Vec3(-0.55f, 0.f, -0.15f), Vec3(-0.55f, 0.f, 0.25f), 0.02f, 0.02f, 6);
        frame.AddTube(Vec3(0.55f, 0.f, -0.15f), Vec3(0.55f, 0.f, 0.25f), 0.02f, 0.02f, 6);
    } else if (Has(name, "TrainingLadder")) {
        Primitive& ladder = model.Part("Ladder", 1.f, 0.85f, 0.1f);
        const float length = 20.f * kFoot, width = 20.f * kInch;
        ladder.AddBox(Vec3(-width * 0.5f, 0.005f, length * 0.5f), Vec3(0.03f, 0.01f, length));
        ladder.AddBox(Vec3(width * 0.5f, 0.005f, length * 0.5f), Vec3(0.03f, 0.01f, length));
        // 14 rungs enclose 13 gaps of about 0.47 m, with a rung at each end. Their tops stand 5.5
        // mm above the side rails, so the surfaces do not coincide where they cross.
        for (int i = 0; i <= 13; ++i) {
            ladder.AddBox(Vec3(0.f, 0.008f, length * static_cast<float>(i) / 13.f),
                          Vec3(width, 0.015f, 0.03f));
        }
    } else {
        // A name without a drawing of its own still gets something to place and pick.
        model.Part("Prop", 0.7f, 0.7f, 0.7f).AddBox(Vec3(0.f, 0.5f, 0.f), Vec3(1.f));
    }
    return model.Glb(name);
}

// Clears the old models before writing new ones, so a failure part way returns false with the
// folder holding only part of the set. An empty `names` just clears it.
bool WritePlayModels(const std::string& folder, const std::vector<std::string>& names, std::string& error) {
    if (auto made = storage::Files::CreateFolders(folder, 0755); !made) {
        error = made.error;
        return false;
    }
    // A model dropped from the list, or an earlier placeholder, must not linger in the bundle.
    std::vector<storage::FolderEntry> entries;
    if (auto listed = storage::Files::List(folder, entries); !listed) {
        error = listed.error;
        return false;
    }
    for (const storage::FolderEntry& entry : entries) {
        // Other files and subfolders are left alone; both extensions are matched because
        // placeholders end in .mesh.
        if (!entry.isFile || !(entry.name.ends_with(".mesh") || entry.name.ends_with(".glb"))) continue;
        if (auto removed = storage::Files::Remove(storage::Files::Join(folder, entry.name)); !removed) {
            error = removed.error;
            return false;
        }
    }
    for (const std::string& name : names) {
        const std::vector<uint8_t> bytes = PlayModelGlb(name);
        const std::string path = storage::Files::Join(folder, name + ".glb");
        if (auto written = storage::Files::WriteAtomic(path, bytes, 0644); !written) {
            error = written.error;
            return false;
        }
    }
    return true;
}

}  // namespace kelv::content
