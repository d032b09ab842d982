#pragma once

#include <cmath>

namespace merok
{

// Pitch against the concert A of 440 Hz: pure functions, safe on any thread.

/** The MIDI note number of a frequency, fractional between notes: 12 log2 (hz / 440) + 69. */
inline float noteNumber (float hz) noexcept
{
    return 12.0f * std::log2 (hz / 440.0f) + 69.0f;
}

/** The concert A of music tuned `cents` away from A = 440 Hz: 440 x 2^(cents / 1200). */
inline double concertPitchHz (double cents) noexcept
{
    return 440.0 * std::pow (2.0, cents / 1200.0);
}

} // namespace merok
