// The play model's hot paths, each beside a baseline:
//   - loading an encrypted playbook of about 1 MB, beside OpenSSL decrypting and pugixml parsing
//     the same bytes with nothing else (the ratio is the cost of our binding and checks);
//   - posing every player and ball of an 11-a-side play with three balls at one play time, as the
//     entity components do each frame, beside plain interpolation of as many points.
// The playbook is generated here; nothing is read from the tree.

#include "platform/crypto/Crypto.h"
#include "platform/storage/Files.h"
#include "play/AutomaticBallEventBuilder.h"
#include "play/EntityPlay.h"
#include "play/XMLPlaybookContainer.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <pugixml.hpp>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace kelv;

// Sixteen bytes, as AES-128 needs. The file is encrypted with this as both key and vector, so the
// raw decryption passes it twice too.
const std::vector<uint8_t> kBenchKey = {0x10, 0x21, 0x32, 0x43, 0x54, 0x65, 0x76, 0x87,
                                        0x98, 0xa9, 0xba, 0xcb, 0xdc, 0xed, 0xfe, 0x0f};

// Writes one element with two coordinates, rounded to four decimals. The longest tag used here has
// 18 characters and gives 44 in all for coordinates below 10, well inside the buffer; snprintf
// would cut anything longer.
std::string V2(const char* tag, float x, float y) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "<%s x=\"%.4f\" y=\"%.4f\" />", tag, x, y);
    return buffer;
}

// One 11-a-side play: 22 players on routes of six waypoints (straight and arc segments), a ball on
// its own route and two Automatic balls passed between players.
std::string PlayXml(int index) {
    // The seed depends on the index alone, so a play comes out the same on each run with the same
    // standard library, while different pages get different plays.
    std::mt19937 random(1234u + static_cast<unsigned>(index));
    std::uniform_real_distribution<float> unit(0.1f, 0.9f);
    std::string players[2], routes;
    for (int p = 0; p < 22; ++p) {
        float x = unit(random), y = unit(random);
        // Players 0 to 10 go into the first string, written out below as Offense, and 11 to 21
        // into the second, Defense.
        std::string& team = players[p / 11];
        team += "<Player Name=\"P" + std::to_string(p) + "\">" + V2("TwoDOffsetScale", 1, 1) +
                V2("TwoDPlayerScale", 1, 1) + V2("TwoDScaleCenter", x, y) + V2("TwoDTruePosition", x, y) +
                V2("TwoDVisualPosition", x, y) +
                "<ThreeDModelName>PlayerIdle</ThreeDModelName><Color x=\"0\" y=\"0\" z=\"0\" /><FillColor "
                "x=\"1\" y=\"1\" z=\"1\" />"
                "<IsCenterOfPlay>" +
                std::string(p == 0 ? "true" : "false") + "</IsCenterOfPlay><Visible>true</Visible></Player>";
        routes += "<Route Name=\"R" + std::to_string(p) + "\">" + V2("TwoDOffsetScale", 1, 1) +
                  "<AnimationTypeIndex>2</AnimationTypeIndex><Color x=\"1\" y=\"1\" z=\"0\" "
                  "/><RateFactor>1</RateFactor><Waypoints>";
        // The route starts where its player stands; the later waypoints are drawn at the end of
        // the loop body.
        float wx = x, wy = y;
        for (int w = 0; w < 6; ++w) {
            std::string extra;
            // True at the fourth waypoint of players 1, 8 and 15. The ball name follows p % 2, so
            // player 8 gets Auto0 and players 1 and 15 get Auto1. These names must match the balls
            // written below.
            if (w == 3 && p % 7 == 1) {
                extra =
                    "<BallActionIndex>2</BallActionIndex><BallAttachTypeIndex>2</BallAttachTypeIndex>"
                    "<BallFlightTimeInSeconds>1</BallFlightTimeInSeconds><BallName>Auto" +
                    std::to_string(p % 2) + "</BallName><BallTrajectoryTypeIndex>1</BallTrajectoryTypeIndex>";
            }
            // The models alternate between idle and running, and the segment styles cycle through
            // 0, 1, 2, 0, 1, 2, so one route covers all three. The time steps are 0 and then five
            // of 1.5 s, 7.5 s together, with a delay of 0.5 s given at each waypoint besides.
            routes += "<Waypoint Name=\"W" + std::to_string(w) + "\">" + V2("TwoDOffsetScale", 1, 1) +
                      V2("TwoDScaleCenter", wx, wy) + V2("TwoDTruePosition", wx, wy) +
                      V2("TwoDVisualPosition", wx, wy) + "<ThreeDModelName>" +
                      std::string(w % 2 ? "PlayerRun1" : "PlayerIdle") +
                      "</ThreeDModelName><ThreeDModelTypeIndex>1</ThreeDModelTypeIndex>" + extra +
                      "<DelayInSeconds>0.5</DelayInSeconds><DeltaTimeInSeconds>" +
                      std::string(w ? "1.5" : "0") +
                      "</DeltaTimeInSeconds><RotationTypeIndex>2</RotationTypeIndex><SegmentStyleIndex>" +
                      std::to_string(w % 3) + "</SegmentStyleIndex><Visible>true</Visible></Waypoint>";
            wx = unit(random);
            wy = unit(random);
        }
        routes += "</Waypoints><Visible>true</Visible></Route>";
    }
    std::string balls;
    for (int b = 0; b < 3; ++b) {
        // Balls 0 and 1 get random places. Ball 2 sits at (0.05, 0.05), the first waypoint of
        // BallRoute below, and is the one with a different animation type.
        float x = b == 2 ? 0.05f : unit(random), y = b == 2 ? 0.05f : unit(random);
        balls += "<Ball Name=\"" + std::string(b == 2 ? "Ridden" : "Auto" + std::to_string(b)) + "\">" +
                 V2("TwoDOffsetScale", 1, 1) + V2("TwoDScale", 1, 1) + V2("TwoDScaleCenter", x, y) +
                 V2("TwoDTruePosition", x, y) + V2("TwoDVisualPosition", x, y) +
                 "<ThreeDModelName>SoccerBall</ThreeDModelName><ThreeDScale x=\"1\" y=\"1\" z=\"1\" "
                 "/><AnimationTypeIndex>" +
                 std::string(b == 2 ? "2" : "1") +
                 "</AnimationTypeIndex><Color x=\"1\" y=\"1\" z=\"1\" /><FillColor x=\"1\" y=\"1\" z=\"1\" "
                 "/><Visible>true</Visible></Ball>";
    }
    // A single segment from x = 0.05 to x = 0.95 at constant y, so the route length and the
    // segment length are both 0.95 - 0.05 = 0.9. Moving either waypoint means changing both.
    routes +=
        "<Route Name=\"BallRoute\">" + V2("TwoDOffsetScale", 1, 1) +
        "<AnimationTypeIndex>1</AnimationTypeIndex><Color x=\"1\" y=\"1\" z=\"1\" "
        "/><RateFactor>2</RateFactor><Waypoints>"
        "<Waypoint>" +
        V2("TwoDOffsetScale", 1, 1) + V2("TwoDScaleCenter", 0.05f, 0.05f) +
        V2("TwoDTruePosition", 0.05f, 0.05f) + V2("TwoDVisualPosition", 0.05f, 0.05f) +
        "</Waypoint><Waypoint>" + V2("TwoDOffsetScale", 1, 1) + V2("TwoDScaleCenter", 0.95f, 0.05f) +
        V2("TwoDTruePosition", 0.95f, 0.05f) + V2("TwoDVisualPosition", 0.95f, 0.05f) +
        "<RouteLength>0.9</RouteLength><SegmentLength>0.9</SegmentLength></Waypoint></Waypoints></Route>";
    return "<Play Name=\"Drill " + std::to_string(index) + "\">" + V2("TwoDBallScale", 1, 1) +
           V2("TwoDPlayScale", 1, 1) + V2("TwoDPlayerScale", 1, 1) + V2("TwoDPropScale", 1, 1) +
           V2("TwoDTargetScale", 1, 1) + "<Balls>" + balls + "</Balls><Players Name=\"Offense\">" +
           players[0] + "</Players><Players Name=\"Defense\">" + players[1] + "</Players><Routes>" + routes +
           "</Routes><Visible>true</Visible></Play>";
}

// Adds whole pages until the text reaches the minimum, so the result runs over by up to a page
// plus the closing tags. The page index also seeds the play; page numbers start at 1.
std::string PlaybookXml(size_t minimumBytes) {
    std::string text =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Playbook FileVersion=\"1.0.0\"><Pages Name=\"Pages\">";
    for (int page = 0; text.size() < minimumBytes; ++page) {
        text += "<Page Name=\"Page " + std::to_string(page) + "\" PageNumber=\"" + std::to_string(page + 1) +
                "\"><Plays>" + PlayXml(page) + "</Plays><Visible>true</Visible></Page>";
    }
    return text + "</Pages></Playbook>\n";
}

// The encrypted ~1 MB playbook, written once to a temporary file for the whole run.
struct EncryptedPlaybook {
    std::string path;
    // The size before encryption. Both load benchmarks report their byte rate from it, which makes
    // the two rates directly comparable.
    size_t plainBytes = 0;
    EncryptedPlaybook() {
        std::string text = PlaybookXml(1u << 20);
        plainBytes = text.size();
        crypto::Bytes cipher;
        crypto::AesCbcEncrypt(
            kBenchKey, kBenchKey,
            std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()), cipher);
        // The process ID in the name keeps two runs at the same time from writing and deleting
        // each other's file.
        path = (std::filesystem::temp_directory_path() /
                ("kelv-bench-playbook-" + std::to_string(::getpid()) + ".3px"))
                   .string();
        storage::Files::WriteAtomic(path, cipher);
    }
    // Playbook() holds the object in static storage, so this runs at normal program exit; a run
    // that is killed leaves the file behind.
    ~EncryptedPlaybook() { std::remove(path.c_str()); }
};

// The first call generates, encrypts and writes the file. Both benchmarks call this ahead of their
// timed loop, so that work is not measured.
const EncryptedPlaybook& Playbook() {
    static EncryptedPlaybook playbook;
    return playbook;
}

// The document is declared inside the loop, so freeing it is part of the measured time, as it is
// in the raw baseline.
void BM_LoadEncryptedPlaybook(benchmark::State& state) {
    const EncryptedPlaybook& playbook = Playbook();
    for (auto _ : state) {
        std::unique_ptr<XMLPlaybookContainer> document;
        auto code = XMLPlaybookContainer::LoadFromEncryptedFile(playbook.path, kBenchKey, document);
        if (code != XMLProcessingErrors::ErrorCodeEnum::Success)
            state.SkipWithError("the playbook did not load");
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * playbook.plainBytes));
}
BENCHMARK(BM_LoadEncryptedPlaybook)->Unit(benchmark::kMillisecond);

// The same file read, decrypted by OpenSSL directly (padding stripped by hand) and parsed by pugixml.
void BM_RawDecryptAndParse(benchmark::State& state) {
    const EncryptedPlaybook& playbook = Playbook();
    for (auto _ : state) {
        storage::Bytes cipher;
        storage::Files::ReadAll(playbook.path, cipher);
        // OpenSSL asks for room for one cipher block beyond the input length, hence the 16 spare
        // bytes.
        std::vector<uint8_t> plain(cipher.size() + 16);
        EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
        int length = 0, finalLength = 0;
        EVP_DecryptInit_ex(ctx, EVP_aes_128_cbc(), nullptr, kBenchKey.data(), kBenchKey.data());
        // OpenSSL's own check expects every padding byte to hold the padding length. With ISO
        // 10126 only the last byte does, so the check is turned off and the length is read below.
        EVP_CIPHER_CTX_set_padding(ctx, 0);
        EVP_DecryptUpdate(ctx, plain.data(), &length, cipher.data(), static_cast<int>(cipher.size()));
        EVP_DecryptFinal_ex(ctx, plain.data() + length, &finalLength);
        EVP_CIPHER_CTX_free(ctx);
        size_t size = static_cast<size_t>(length + finalLength);
        // The last byte gives the number of padding bytes: 32 decrypted bytes ending in 5 leave 27
        // of text. The test for zero keeps an empty result from reading in front of the buffer.
        size -= size ? plain[size - 1] : 0;
        pugi::xml_document document;
        auto parsed = document.load_buffer(
            plain.data(), size, pugi::parse_default | pugi::parse_ws_pcdata_single, pugi::encoding_utf8);
        if (!parsed) state.SkipWithError("the playbook did not parse");
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * playbook.plainBytes));
}
BENCHMARK(BM_RawDecryptAndParse)->Unit(benchmark::kMillisecond);

// The first play of the generated playbook, built as play building does.
struct BuiltPlay {
    std::unique_ptr<EntityPlay> play;
    ModelOfEntity model;
    // The XML document is local and is freed when the constructor returns; the play and the model
    // are what stay.
    BuiltPlay() {
        std::unique_ptr<XMLPlaybookContainer> document;
        XMLPlaybookContainer::LoadFromText(
            "<Playbook><Pages><Page><Plays>" + PlayXml(0) + "</Plays></Page></Pages></Playbook>", document);
        play = EntityPlay::CreateFromXML(&document->mPages->mPages[0].mPlays->mPlays[0]);
        play->GetDurationInSeconds();
        model.mBallAttachOffset = {7.f, 14.f, 35.f};
        // Every name asked for gets the same model, so one attach offset serves all players. The
        // address is that of a member, valid for as long as this BuiltPlay exists.
        AutomaticBallEventBuilder::PreProcessBallAnimations(play.get(),
                                                            [this](const std::string&) { return &model; });
    }
};

void BM_PoseElevenASidePlay(benchmark::State& state) {
    // Static, because the library may call this function several times while it settles on an
    // iteration count; the play is built once, before any timing.
    static BuiltPlay built;
    EntityPlay& play = *built.play;
    std::string modelName, sequenceName;  // kept across frames, as a component keeps its own
    bool inSequence = false;
    Vector3 cameraOffset;
    float t = 0.f;
    for (auto _ : state) {
        // Play time moves on by 0.016 s per iteration and returns to 0 once past 9, after about
        // 563 steps, so the measurement averages over many parts of the routes instead of one
        // fixed pose.
        t = t > 9.f ? 0.f : t + 0.016f;
        for (auto& team : play.mTeams) {
            for (auto& player : team->mPlayers) {
                if (!player->GetRoute()) continue;
                player->GetRoute()->GetPositionAndModelAtTime(t, player->mLivePosition,
                                                              player->mLiveAngleInDegrees, modelName,
                                                              sequenceName, inSequence, cameraOffset);
            }
        }
        for (auto& ball : play.mBalls) {
            Vector3 position;
            float heading;
            // A ball with a route is placed along it; the others get their place from their ball
            // events.
            if (ball->GetRoute()) {
                ball->GetRoute()->GetPositionAtTime(t, position, heading);
            } else {
                ball->GetEventLocationAtTime(t, position, heading);
            }
            // The position is a local that nothing reads afterwards, so without this the compiler
            // could drop the work.
            benchmark::DoNotOptimize(position);
        }
    }
    // 22 players and 3 balls make 25 items, the same figure as in the baseline, so the two item
    // rates can be compared.
    state.SetItemsProcessed(state.iterations() * 25);
}
BENCHMARK(BM_PoseElevenASidePlay);

// The least work that yields 25 poses: one interpolation each along a stored polyline.
void BM_PoseBaselineLerp(benchmark::State& state) {
    // Six points for each of 25 entities, stored one entity after another: point s of entity e is
    // at e * 6 + s.
    std::vector<Vector3> points(25 * 6);
    for (size_t i = 0; i < points.size(); ++i) points[i] = Vector3(0.01f * i, 0.02f * i, 0.f);
    std::vector<Vector3> poses(25);
    float t = 0.f;
    for (auto _ : state) {
        t = t > 9.f ? 0.f : t + 0.016f;
        // Each segment lasts 1.5 s. At t = 4 the quotient is 2.67, which gives segment 2 and a
        // fraction of 0.67. Six points make five segments, so from 7.5 s on the remainder wraps
        // round: t = 8 gives 5.33, segment 0 and fraction 0.33. This keeps segment + 1 inside the
        // entity's own points.
        size_t segment = static_cast<size_t>(t / 1.5f) % 5;
        float f = t / 1.5f - static_cast<float>(static_cast<int>(t / 1.5f));
        for (size_t e = 0; e < 25; ++e) {
            const Vector3& a = points[e * 6 + segment];
            const Vector3& b = points[e * 6 + segment + 1];
            poses[e] = a + f * (b - a);
        }
        benchmark::DoNotOptimize(poses.data());
    }
    state.SetItemsProcessed(state.iterations() * 25);
}
BENCHMARK(BM_PoseBaselineLerp);

}  // namespace
