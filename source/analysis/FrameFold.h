#pragma once

#include <array>

namespace merok
{

/** What one analysis frame contributes: a pitch-class profile and a tuning phasor. */
struct FrameFold
{
    std::array<float, 12> chroma {};
    double tuningRe = 0.0;
    double tuningIm = 0.0;
};

/** Folds the spectral peaks between 90 and 4200 Hz of an unnormalised 8192-point magnitude
    spectrum (bins 0..4096) into a chroma and a tuning phasor. A frame whose largest magnitude
    is 0.5 or less contributes nothing. */
FrameFold foldSpectrum (const float* magnitudes, double sampleRate) noexcept;

} // namespace merok
