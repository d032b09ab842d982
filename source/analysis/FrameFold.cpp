#include "FrameFold.h"
#include "PeakOffset.h"
#include "Pitch.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace merok
{

namespace
{
    constexpr int fftSize = keyFrameSize;
    constexpr int lastBin = fftSize / 2;
    constexpr float twoPi = juce::MathConstants<float>::twoPi;

    struct Peak
    {
        float frequency;
        float magnitude;
        float weight;
        int pitchClass;
    };

    /** A note's 3rd, 5th and 6th harmonics sound a fifth, a major third and a fifth above it:
        left in the chroma they vote for the keys a fifth up. A peak at 3, 5 or 6 times a lower
        peak that is at least a quarter as strong is taken as such a harmonic. Octave harmonics
        share the note's pitch class and are not looked for. Peaks are in rising frequency. */
    bool isOffPitchClassHarmonic (const Peak* peaks, int index) noexcept
    {
        constexpr float tolerance = 0.0204f;   // 35 cents
        const auto& peak = peaks[index];

        for (int k = 0; k < index && peaks[k].frequency * 3.0f * (1.0f - tolerance) <= peak.frequency; ++k)
        {
            const float ratio = peak.frequency / peaks[k].frequency;
            const float harmonic = std::round (ratio);

            if ((harmonic == 3.0f || harmonic == 5.0f || harmonic == 6.0f)
                && std::abs (ratio / harmonic - 1.0f) < tolerance
                && peaks[k].magnitude >= 0.25f * peak.magnitude)
                return true;
        }

        return false;
    }
}

SearchBand searchBand (double sampleRate) noexcept
{
    return { std::max (2, (int) (90.0 * fftSize / sampleRate)),
             std::min (lastBin, (int) (4200.0 * fftSize / sampleRate)) };   // keeping an upper neighbour
}

namespace
{
    constexpr float halfOctave = 1.4142135f;
    constexpr float standingClear = 3.0f;   // times the neighbourhood's mean magnitude

    /** The bins of the octave centred on bin j: from <= bin < to. */
    SearchBand neighbourhood (int j) noexcept
    {
        const int from = (int) ((float) j / halfOctave);
        const int to = std::min (lastBin + 1, (int) std::ceil ((float) j * halfOctave) + 1);
        return { from, std::max (to, from + 1) };
    }
}

SearchBand foldedBins (double sampleRate) noexcept
{
    const auto band = searchBand (sampleRate);
    return { neighbourhood (band.lo).lo, neighbourhood (band.hi - 1).hi - 1 };
}

FrameFold foldSpectrum (const float* magnitudes, double sampleRate, float tuningCents) noexcept
{
    return foldSpectrum (magnitudes, *std::max_element (magnitudes, magnitudes + lastBin + 1), sampleRate, tuningCents);
}

FrameFold foldSpectrum (const float* magnitudes, float peakMax, double sampleRate, float tuningCents) noexcept
{
    FrameFold fold;

    if (! (peakMax > 0.5f))
        return fold;

    const auto [lo, hi] = searchBand (sampleRate);
    const float threshold = 0.04f * peakMax;
    const float binHz = (float) sampleRate / (float) fftSize;
    const float tuningSemitones = tuningCents / 100.0f;

    std::array<Peak, lastBin> peaks;
    int numPeaks = 0;

    // Running sums of the magnitudes, for the mean of any peak's neighbourhood.
    const auto folded = foldedBins (sampleRate);
    std::array<double, lastBin + 2> sums;
    sums[(size_t) folded.lo] = 0.0;
    for (int k = folded.lo; k <= folded.hi; ++k)
        sums[(size_t) k + 1] = sums[(size_t) k] + magnitudes[k];

    for (int j = lo; j < hi; ++j)
    {
        const float a = magnitudes[j];

        if (a < threshold || a < magnitudes[j - 1] || a < magnitudes[j + 1])
            continue;

        const float frequency = ((float) j + interpolatedPeakOffset (magnitudes[j - 1], a, magnitudes[j + 1])) * binHz;
        const float note = noteNumber (frequency);
        const float nearest = std::round (note);                               // halves away from zero
        const float deviation = note - nearest;
        const float weight = std::sqrt (a / peakMax);

        // Every peak, harmonics included, sharpens the tuning estimate.
        fold.tuningRe += weight * std::cos (twoPi * deviation);
        fold.tuningIm += weight * std::sin (twoPi * deviation);

        const int noteInTune = (int) std::round (note - tuningSemitones);
        peaks[(size_t) numPeaks++] = { frequency, a, weight, (noteInTune % 12 + 12) % 12 };

        const auto around = neighbourhood (j);
        const auto meanAround = (sums[(size_t) around.hi] - sums[(size_t) around.lo]) / (double) (around.hi - around.lo);
        fold.peakWeight += weight;
        if ((double) a > standingClear * meanAround)
            fold.tonalWeight += weight;
    }

    for (int i = 0; i < numPeaks; ++i)
    {
        auto& profile = peaks[(size_t) i].frequency < bassCeilingHz ? fold.bass
            : isOffPitchClassHarmonic (peaks.data(), i)             ? fold.harmonics
                                                                    : fold.chroma;
        profile[(size_t) peaks[(size_t) i].pitchClass] += peaks[(size_t) i].weight;
    }

    return fold;
}

} // namespace merok
