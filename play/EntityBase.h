#pragma once
// The common type of the entities a route moves and the camera follows. It carries only the kind
// of the entity, so that a holder of an EntityBase pointer can tell a player from a ball or a
// target without virtual calls.

#include <cstdint>

namespace kelv {

enum class EntityKind : uint8_t { Ball, Box, Play, Player, Prop, Route, Target, Team, Waypoint };

class EntityBase {
public:
    EntityKind GetEntityKind() const { return mEntityKind; }

protected:
    explicit EntityBase(EntityKind kind) : mEntityKind(kind) {}
    EntityBase(const EntityBase&) = default;
    EntityBase& operator=(const EntityBase&) = default;
    // Entities are owned by their play as their own type, never deleted through this base.
    ~EntityBase() = default;

private:
    EntityKind mEntityKind;
};

}  // namespace kelv
