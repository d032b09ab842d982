#pragma once

#include <array>

namespace merok::chords
{

/** Adds to the 24 triad scores (by chord code) a correction fitted to band songs with known
    chords, rendered with three soundfonts: what the templates miss of how instruments sound,
    such as the loud 5th harmonic of a tuba or of an accordion's reeds, which makes a minor chord
    look major.

    The same small network runs once per root: it reads the chroma, the bass and the upper chroma
    turned so that the root comes first (36 inputs, so that a transposed chord gets the transposed
    correction), and gives that root's major and minor triad a correction each, in the units of
    the scores. The weights are written by tools/chord-correction/fit.py.

    `chroma` has unit length, `bass` sums to 1 or 0, `upper` has its largest at 1 or is all 0, as
    the scores are made from them. [audio thread: no allocation, about 2 us] */
void correctTriadScores (const std::array<float, 12>& chroma, const std::array<float, 12>& bass,
                         const std::array<float, 12>& upper, std::array<float, 24>& scores) noexcept;

/** The network's squashing function, the same as the fit's: tanh within 0.024, and exactly
    -1 and 1 from -3 and 3 on. */
inline float softClip (float x) noexcept
{
    x = x < -3.0f ? -3.0f : (x > 3.0f ? 3.0f : x);
    return x * (27.0f + x * x) / (27.0f + 9.0f * x * x);
}

}   // namespace merok::chords
