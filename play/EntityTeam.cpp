/*
 * Builds a team from its parsed record, with CreateFromXML discarding the new object when
 * ApplyFromXML reports a failure.
 */
#include "play/EntityTeam.h"

#include "play/EntityReading.h"

namespace kelv {

std::unique_ptr<EntityTeam> EntityTeam::CreateFromXML(const XMLEntityPlayers* record, std::string* error) {
    if (!record) return nullptr;
    auto team = std::make_unique<EntityTeam>();
    if (!team->ApplyFromXML(*record, error)) return nullptr;
    return team;
}

bool EntityTeam::ApplyFromXML(const XMLEntityPlayers& record, std::string* error) {
    std::string name = entityread::Text(record.mName);
    // Name and players gather in locals and move in together at the end, so a player that fails to
    // convert leaves the team's earlier contents as they were.
    std::vector<std::unique_ptr<EntityPlayer>> players;
    for (const XMLEntityPlayer& p : record.mPlayers) {
        auto player = EntityPlayer::CreateFromXML(&p, error);
        if (!player) return false;
        player->mTeamName = name;
        players.push_back(std::move(player));
    }
    mName = std::move(name);
    mPlayers = std::move(players);
    return true;
}

}  // namespace kelv
