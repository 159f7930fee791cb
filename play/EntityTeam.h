#pragma once
// One team of a play: a name ("Offense" and "Defense" are branded with the Home and Visitor colours)
// and its players in document order.

#include "play/EntityBase.h"
#include "play/EntityPlayer.h"
#include "play/XMLPlaybookContainer.h"

#include <memory>
#include <string>
#include <vector>

namespace kelv {

class EntityTeam : public EntityBase {
public:
    EntityTeam() : EntityBase(EntityKind::Team) {}
    EntityTeam(const EntityTeam&) = delete;
    EntityTeam& operator=(const EntityTeam&) = delete;

    // The team's name, then one player per Player record, each given the team's name. None for no
    // record, and when a player cannot be read (`error` says which).
    static std::unique_ptr<EntityTeam> CreateFromXML(const XMLEntityPlayers* record,
                                                     std::string* error = nullptr);
    bool ApplyFromXML(const XMLEntityPlayers& record, std::string* error = nullptr);

    std::string mName;
    std::vector<std::unique_ptr<EntityPlayer>> mPlayers;
};

}  // namespace kelv
