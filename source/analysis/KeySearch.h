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

/** The mean of the probe-tone profiles and of the shares of each scale degree counted in a
    corpus of written music, each centred and scaled to unit length. Listeners' ratings overrate
    the tonic triad's third against the other degrees; counted notes do not, and tell a minor
    piece with a bright sixth from its relative or parallel major better. */
extern const std::array<float, 12> countedMajorProfile;
extern const std::array<float, 12> countedMinorProfile;

/** Profiles fitted to music: per mode, the mean whole-piece chroma of recordings and rendered
    pieces of known key, rotated to C. One for the upper notes (FrameFold::chroma, with the peaks
    taken for harmonics at half weight) and one for the bass (FrameFold::bass), which rests on
    the tonic and the fifth: together they tell a key from its relative, its parallel and the keys
    a fifth away far better than the upper notes alone. */
extern const std::array<float, 12> upperMajorProfile;
extern const std::array<float, 12> upperMinorProfile;
extern const std::array<float, 12> bassMajorProfile;
extern const std::array<float, 12> bassMinorProfile;

/** The correlation of a pitch-class profile with each of the 24 rotated key profiles, by key
    code (0..11 major, 12..23 minor on tonic code - 12). */
using KeyScores = std::array<float, 24>;
KeyScores keyScores (const std::array<float, 12>& chroma) noexcept;

/** The same with the counted profiles. */
KeyScores countedKeyScores (const std::array<float, 12>& chroma) noexcept;

/** The weight of the bass's correlation in fittedKeyScores, beside the upper notes'. */
constexpr float fittedBassWeight = 0.5f;

/** The upper notes' correlation with the upper profiles plus fittedBassWeight times the bass's
    with the bass profiles. */
KeyScores fittedKeyScores (const std::array<float, 12>& upper, const std::array<float, 12>& bass) noexcept;

/** The key code with the highest score; ties keep the earlier trial (C major, C minor, C# major, ...). */
int bestKey (const KeyScores& scores) noexcept;

/** Confidence of a correlation: 0 at 0.1 or less, 1 at 0.8 or more. A dense or ambiguous
    recording correlates at 0.2 to 0.4 with its key while it plainly has one; noise is told
    apart by how tonal its peaks are, not by a low correlation. */
float confidenceOf (float correlation) noexcept;

} // namespace merok
