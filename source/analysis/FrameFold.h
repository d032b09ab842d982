#pragma once

#include <array>

namespace merok
{

/** The key frames' length, and so their FFT size: the fold reads bins of that spacing. */
constexpr int keyFrameSize = 8192;

/** Peaks below this frequency (middle C) are the bass: the notes a piece rests on, its tonic and
    fifth far more often than its other degrees, which the upper notes' profile cannot tell. */
constexpr float bassCeilingHz = 260.0f;

/** What one analysis frame contributes: the pitch-class profiles of the upper notes and of the
    bass, a tuning phasor, and how tonal its peaks are. */
struct FrameFold
{
    std::array<float, 12> chroma {};      // the upper notes, from bassCeilingHz up
    std::array<float, 12> harmonics {};   // upper peaks taken for a lower note's 3rd, 5th or 6th harmonic
    std::array<float, 12> bass {};        // every peak below bassCeilingHz
    double tuningRe = 0.0;
    double tuningIm = 0.0;

    // The weight of every peak, and of those that stand clear of their neighbourhood (three times
    // the mean magnitude of the octave around them). In noise, or in the noise of drums and of a
    // distorted mix, a local maximum rarely stands that high; a played note does, however dense
    // the mix: their ratio tells music from noise where the chroma's shape cannot.
    float peakWeight = 0.0f;
    float tonalWeight = 0.0f;
};

/** The bins searched for peaks, 90 to 4200 Hz: lo <= bin < hi; the peak test also reads the
    bins either side. */
struct SearchBand
{
    int lo, hi;
};

SearchBand searchBand (double sampleRate) noexcept;

/** Every bin the fold reads: the search band with its neighbours and the half octave either
    side that a peak's neighbourhood spans: lo <= bin <= hi. */
SearchBand foldedBins (double sampleRate) noexcept;

/** Folds the spectral peaks of the search band of an unnormalised keyFrameSize-point magnitude
    spectrum (bins 0..keyFrameSize / 2) into a chroma and a tuning phasor. A frame whose largest magnitude
    is 0.5 or less contributes nothing.

    The pitch classes are those of the music's own tuning (`tuningCents` against A = 440 Hz): in
    a band tuned 45 cents sharp, a note lies a whole semitone's rounding away from where it
    would at A = 440. The tuning phasor stays measured against A = 440 Hz. */
FrameFold foldSpectrum (const float* magnitudes, double sampleRate, float tuningCents = 0.0f) noexcept;

/** The same, given the frame's largest magnitude: only the search band and its two
    neighbours are read. */
FrameFold foldSpectrum (const float* magnitudes, float peakMax, double sampleRate, float tuningCents = 0.0f) noexcept;

} // namespace merok
