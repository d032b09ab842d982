#pragma once

#include <array>

namespace merok
{

/** The key frames' length, and so their FFT size: the fold reads bins of that spacing. */
constexpr int keyFrameSize = 8192;

/** What one analysis frame contributes: a pitch-class profile and a tuning phasor. */
struct FrameFold
{
    std::array<float, 12> chroma {};
    double tuningRe = 0.0;
    double tuningIm = 0.0;
};

/** The bins searched for peaks, 90 to 4200 Hz: lo <= bin < hi; the peak test also reads the
    bins either side. */
struct SearchBand
{
    int lo, hi;
};

SearchBand searchBand (double sampleRate) noexcept;

/** Folds the spectral peaks of the search band of an unnormalised keyFrameSize-point magnitude
    spectrum (bins 0..keyFrameSize / 2) into a chroma and a tuning phasor. A frame whose largest magnitude
    is 0.5 or less contributes nothing. */
FrameFold foldSpectrum (const float* magnitudes, double sampleRate) noexcept;

/** The same, given the frame's largest magnitude: only the search band and its two
    neighbours are read. */
FrameFold foldSpectrum (const float* magnitudes, float peakMax, double sampleRate) noexcept;

} // namespace merok
