// Feeds bytes to the three content-document loaders as text. A playbook that loads is then built
// into entities and played through: route assignment, ball events, and sampling at a few times.
// Nothing may crash, hang or touch memory it should not. (Poses are not checked: a document's own
// finite values may still overflow when combined.)

#include "platform/log/Log.h"
#include "play/AutomaticBallEventBuilder.h"
#include "play/EntityPlay.h"
#include "play/XMLConfigurationContainer.h"
#include "play/XMLGameContainer.h"
#include "play/XMLPlaybookContainer.h"

#include <cmath>
#include <cstdint>
#include <string_view>

namespace {

void PlayThrough(kelv::EntityPlay& play) {
    float duration = play.GetDurationInSeconds();
    if (!std::isfinite(duration)) duration = 1.f;
    kelv::ModelOfEntity model;
    model.mBallAttachOffset = {7.f, 14.f, 35.f};
    kelv::AutomaticBallEventBuilder::PreProcessBallAnimations(
        &play, [&](const std::string&) -> const kelv::ModelOfEntity* { return &model; });
    for (float t : {0.f, 0.5f, 1.f, 2.5f, duration * 0.5f, duration + 1.f}) {
        for (auto& team : play.mTeams) {
            for (auto& player : team->mPlayers) {
                if (!player->GetRoute()) continue;
                std::string name, sequence;
                bool inSequence = false;
                kelv::Vector3 offset;
                player->GetRoute()->GetPositionAndModelAtTime(t, player->mLivePosition,
                                                              player->mLiveAngleInDegrees, name, sequence,
                                                              inSequence, offset);
                player->GetRoute()->GetWaypointPositionsAtTime(t, 1, 2);
            }
        }
        for (auto& ball : play.mBalls) {
            kelv::Vector3 position;
            float heading = 0.f;
            if (ball->GetRoute()) {
                ball->GetRoute()->GetPositionAtTime(t, position, heading);
            } else {
                ball->GetEventLocationAtTime(t, position, heading);
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        kelv::Log::SetStderrEnabled(false);
        return true;
    }();
    (void)quiet;
    std::string_view text(reinterpret_cast<const char*>(data), size);

    std::unique_ptr<kelv::XMLGameContainer> sport;
    kelv::XMLGameContainer::LoadFromText(text, sport);
    std::unique_ptr<kelv::XMLConfigurationContainer> configuration;
    kelv::XMLConfigurationContainer::LoadFromText(text, configuration);
    std::unique_ptr<kelv::XMLPlaybookContainer> playbook;
    kelv::XMLPlaybookContainer::LoadFromText(text, playbook);

    if (playbook && playbook->mPages) {
        for (const kelv::XMLEntityPage& page : playbook->mPages->mPages) {
            if (!page.mPlays) continue;
            for (const kelv::XMLEntityPlay& record : page.mPlays->mPlays) {
                auto play = kelv::EntityPlay::CreateFromXML(&record);
                if (play) PlayThrough(*play);
            }
        }
    }
    return 0;
}
