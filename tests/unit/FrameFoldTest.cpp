/*
 * Checks how one magnitude spectrum is folded into twelve pitch classes and a tuning vector. Most
 * cases use a synthetic spectrum with a single raised bin, so a positive chroma sum means that
 * this bin was counted as a peak.
 */
#include "analysis/FrameFold.h"
#include "TestAudio.h"

#include <gtest/gtest.h>

#include <juce_dsp/juce_dsp.h>

#include <cmath>

using ardix::test::tones;

namespace
{
    // 4097 bins are what an 8192-point real transform yields, from 0 Hz to half the rate.
    std::vector<float> magnitudesWithPeakAt (int bin, float height = 100.0f)
    {
        std::vector<float> m (4097, 0.0f);
        m[(size_t) bin] = height;
        return m;
    }

    float chromaSum (const merok::FrameFold& fold)
    {
        float sum = 0.0f;
        for (auto v : fold.chroma) sum += v;
        return sum;
    }
}

// A bin is 5.38 Hz wide at 44.1 kHz and 5.86 Hz at 48 kHz, so the same band covers other bins: its
// lowest peak is bin 16 (86.1 Hz) at one rate and bin 15 (87.9 Hz) at the other.
TEST (FrameFold, peakSearchCoversBins16To779At44100And15To715At48000)
{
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

// Bin 100 is inside the search band, so only its low height can exclude it.
TEST (FrameFold, quietFrameContributesNothing)
{
    const auto m = magnitudesWithPeakAt (100, 0.5f);
    const auto fold = merok::foldSpectrum (m.data(), 44100.0);
    EXPECT_EQ (chromaSum (fold), 0.0f);
    EXPECT_EQ (fold.tuningRe, 0.0);
    EXPECT_EQ (fold.tuningIm, 0.0);
}

TEST (FrameFold, sineAtAFoldsIntoPitchClass9Only)
{
    // A real spectrum: one frame of a 440 Hz sine through the tracker's own window and FFT scale.
    const auto signal = tones ({ { 440.0, 0.5f } }, 8192.0 / 44100.0);
    juce::dsp::FFT fft (13);
    std::vector<float> data (16384, 0.0f), m (4097);
    for (size_t n = 0; n < 8192; ++n)
        data[n] = signal[n] * (0.5f - 0.5f * std::cos ((float) n * 6.2831855f / 8192.0f));
    fft.performRealOnlyForwardTransform (data.data(), true);
    // The transform leaves real and imaginary parts interleaved, so bin k sits at 2k and 2k + 1.
    for (size_t k = 0; k < m.size(); ++k)
        m[k] = std::hypot (data[2 * k], data[2 * k + 1]);

    const auto fold = merok::foldSpectrum (m.data(), 44100.0);
    for (size_t p = 0; p < 12; ++p)
        EXPECT_EQ (fold.chroma[p] > 0.0f, p == 9) << "pitch class " << p;
}
