#pragma once
// Unit factors, as 32-bit floats. Each is the decimal value as written, not derived from another
// (MetersToFeet is not 1 / FeetToMeters): results computed with them must match those numbers.

namespace kelv {

class ConversionConstants {
public:
    ConversionConstants() = delete;

    static constexpr float FeetToMeters = 0.3048f;
    static constexpr float MetersToFeet = 3.281f;
    static constexpr float FeetToYards = 0.333333f;
    static constexpr float YardsToFeet = 3.0f;
    static constexpr float DegreesToRadians = 0.01745329f;
    static constexpr float RadiansToDegrees = 57.29578f;
};

}  // namespace kelv
