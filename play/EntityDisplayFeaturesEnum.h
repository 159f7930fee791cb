#pragma once

namespace kelv {

// The display features of a play: which discs, route lines and trails show.
enum class EntityDisplayFeaturesEnum {
    AllBallRoutes = 0,
    AllBallTrails = 1,
    AllPlayerRoutes = 2,
    AllPlayerTrails = 3,
    FeaturedBalls = 4,
    FeaturedBallRoutes = 5,
    FeaturedBallTrails = 6,
    FeaturedPlayers = 7,
    FeaturedPlayerRoutes = 8,
    FeaturedPlayerTrails = 9,
    Unknown = 10,
};

}  // namespace kelv
