#pragma once

#include <array>

namespace merok
{

/** Krumhansl-Kessler probe-tone profiles, each centred on its own mean; index = semitones above the tonic. */
extern const std::array<float, 12> majorProfile;
extern const std::array<float, 12> minorProfile;

struct KeyEstimate
{
    int tonic = 0;
    bool minor = false;
    float confidence = 0.0f;
};

/** Correlates a pitch-class profile with the 24 rotated key profiles.
    Ties keep the earlier trial (C major, C minor, C# major, ...). A chroma summing to 1e-9 or
    less gives confidence 0 and leaves `previous`'s tonic and mode. Confidence maps a correlation
    of 0.3 to 0 and 0.8 to 1. */
KeyEstimate searchKey (const std::array<float, 12>& chroma, KeyEstimate previous) noexcept;

} // namespace merok
