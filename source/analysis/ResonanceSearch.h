#pragma once

#include <array>
#include <vector>

namespace merok
{

/** Up to four resonances, strongest first; unused entries are 0 Hz, 0 dB. */
struct ResonanceSet
{
    static constexpr int maxCount = 4;
    std::array<float, maxCount> frequencyHz {};
    std::array<float, maxCount> cutDb {};
    int count = 0;
};

/** Narrow resonances between 120 and 500 Hz in a long-term power spectrum (bins 0..8192 of a
    16384-point transform at `sampleRate`): on a 1/96-octave grid from 60 Hz up to 2 kHz, local
    maxima standing more than 5 dB above the median of their +-1/6 octave, taken by prominence,
    at least 1/6 octave apart, each with a cut of min (6, prominence - 3) dB. [any thread] */
ResonanceSet findResonances (const std::vector<double>& powerSum, double sampleRate);

} // namespace merok
