/*
 * Checks how foldSpectrum turns one frame's 4097 magnitudes into twelve-bin pitch-class profiles,
 * a tuning sum and peak weights. The first tests feed spectra with a single nonzero bin, so band
 * edges and the bass split can be pinned to exact bins. The later ones synthesise audio and pass
 * it through magnitudesOf, where window leakage and noise make the peaks realistic. No state is
 * shared between tests.
 */
#include "analysis/FrameFold.h"
#include "TestAudio.h"

#include <gtest/gtest.h>

#include <juce_dsp/juce_dsp.h>

#include <cmath>

using ardix::test::tones;

namespace
{
    // 4097 is 8192 / 2 + 1, the bins from 0 Hz to Nyquist, so bin must lie in 0..4096. With zeros
    // on both sides the chosen bin is the sole local maximum.
    std::vector<float> magnitudesWithPeakAt (int bin, float height = 100.0f)
    {
        std::vector<float> m (4097, 0.0f);
        m[(size_t) bin] = height;
        return m;
    }

    float sumOf (const std::array<float, 12>& profile)
    {
        float sum = 0.0f;
        for (auto v : profile) sum += v;
        return sum;
    }

    /** Everything the frame contributes: the upper notes, their harmonics and the bass. */
    float chromaSum (const merok::FrameFold& fold)
    {
        return sumOf (fold.chroma) + sumOf (fold.harmonics) + sumOf (fold.bass);
    }
}

TEST (FrameFold, peakSearchCoversBins16To779At44100And15To715At48000)
{
    // A bin's frequency is bin * rate / 8192. At 44100 Hz bins 15 and 16 are 80.7 and 86.1 Hz; at
    // 48000 Hz bins 14 and 15 are 82.0 and 87.9 Hz, so the same band in Hz begins at different
    // bins.
    struct Case { double rate; int bin; bool counted; };
    const Case cases[] { { 44100.0, 15, false }, { 44100.0, 16, true }, { 44100.0, 779, true }, { 44100.0, 780, false },
                         { 48000.0, 14, false }, { 48000.0, 15, true }, { 48000.0, 715, true }, { 48000.0, 716, false },
                         { 4000.0, 4095, true } };   // below 8400 Hz the bound stops at the last bin with an upper neighour

    for (const auto& c : cases)
    {
        const auto m = magnitudesWithPeakAt (c.bin);
        EXPECT_EQ (chromaSum (merok::foldSpectrum (m.data(), c.rate)) > 0.0f, c.counted) << c.rate << " Hz, bin " << c.bin;
    }
}

TEST (FrameFold, peaksBelowMiddleCAreTheBassAndTheOthersTheUpperNotes)
{
    struct Case
    {
        int bin;
        bool bass;
    };   // at 44100 Hz: 86, 215, 258, 264 and 1000 Hz
    for (const auto& c : { Case { 16, true }, Case { 40, true }, Case { 48, true }, Case { 49, false }, Case { 186, false } })
    {
        const auto m = magnitudesWithPeakAt (c.bin);
        const auto fold = merok::foldSpectrum (m.data(), 44100.0);
        // Checking both sums against opposite conditions also catches a peak counted in both
        // profiles or in neither.
        EXPECT_EQ (sumOf (fold.bass) > 0.0f, c.bass) << "bin " << c.bin;
        EXPECT_EQ (sumOf (fold.chroma) > 0.0f, ! c.bass) << "bin " << c.bin;
    }
}

TEST (FrameFold, quietFrameContributesNothing)
{
    const auto m = magnitudesWithPeakAt (100, 0.5f);
    const auto fold = merok::foldSpectrum (m.data(), 44100.0);
    EXPECT_EQ (chromaSum (fold), 0.0f);
    EXPECT_EQ (fold.tuningRe, 0.0);
    EXPECT_EQ (fold.tuningIm, 0.0);
}

namespace
{
    /** One frame of a signal through the tracker's own window and FFT scale. */
    std::vector<float> magnitudesOf (const std::vector<float>& signal)
    {
        // Order 13 gives 8192 points. The transform works in place and needs twice that many
        // floats, leaving interleaved real and imaginary parts; signal must hold at least 8192
        // samples.
        juce::dsp::FFT fft (13);
        std::vector<float> data (16384, 0.0f), m (4097);
        for (size_t n = 0; n < 8192; ++n)
            data[n] = signal[n] * (0.5f - 0.5f * std::cos ((float) n * 6.2831855f / 8192.0f));
        fft.performRealOnlyForwardTransform (data.data(), true);
        for (size_t k = 0; k < m.size(); ++k)
            m[k] = std::hypot (data[2 * k], data[2 * k + 1]);
        return m;
    }

    int strongestPitchClass (const merok::FrameFold& fold)
    {
        // On a tie the lowest class wins, so an all-zero chroma reads as 0.
        return (int) (std::max_element (fold.chroma.begin(), fold.chroma.end()) - fold.chroma.begin());
    }
}

TEST (FrameFold, notesFoldIntoThePitchClassesOfTheMusicsOwnTuning)
{
    // An A played 55 cents sharp is an A in a band tuned 45 cents sharp, a B flat at A = 440 Hz.
    const auto m = magnitudesOf (tones ({ { 440.0 * std::pow (2.0, 55.0 / 1200.0), 0.5f } }, 8192.0 / 44100.0));
    // The note lies 9.55 semitones above C. Less 0.45 it is 9.10, class 9; plus 0.45 it is 10.00,
    // class 10.
    struct Case { float tuningCents; int pitchClass; };
    for (const auto& c : { Case { 0.0f, 10 }, Case { 45.0f, 9 }, Case { -45.0f, 10 } })
        EXPECT_EQ (strongestPitchClass (merok::foldSpectrum (m.data(), 44100.0, c.tuningCents)), c.pitchClass) << c.tuningCents << " cents";
}

TEST (FrameFold, notesStandClearOfTheirNeighbourhoodAndNoiseDoesNot)
{
    const auto chord = magnitudesOf (tones ({ { 261.63, 0.3f }, { 329.63, 0.3f }, { 392.0, 0.3f } }, 8192.0 / 44100.0));
    const auto chordFold = merok::foldSpectrum (chord.data(), 44100.0);
    EXPECT_GT (chordFold.peakWeight, 0.0f);
    EXPECT_FLOAT_EQ (chordFold.tonalWeight, chordFold.peakWeight);

    for (bool pink : { false, true })
    {
        const auto noise = magnitudesOf (ardix::test::noise (pink, 8192.0 / 44100.0, 0.1f, 7));
        const auto noiseFold = merok::foldSpectrum (noise.data(), 44100.0);
        // Noise must yield real peak weight, or the small tonal share below would say nothing.
        EXPECT_GT (noiseFold.peakWeight, 1.0f) << (pink ? "pink" : "white");
        EXPECT_LT (noiseFold.tonalWeight, 0.015f * noiseFold.peakWeight) << (pink ? "pink" : "white");
    }
}

TEST (FrameFold, sineAtAFoldsIntoPitchClass9Only)
{
    const auto m = magnitudesOf (tones ({ { 440.0, 0.5f } }, 8192.0 / 44100.0));
    const auto fold = merok::foldSpectrum (m.data(), 44100.0);
    // 440 Hz falls between bins 81 and 82, so its energy spreads over several bins; none of that
    // may reach another class.
    for (size_t p = 0; p < 12; ++p)
        EXPECT_EQ (fold.chroma[p] > 0.0f, p == 9) << "pitch class " << p;
}
