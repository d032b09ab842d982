#pragma once

#include "ChordDecision.h"
#include "RealFft.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace merok::chords
{

/** Names the triad sounding now: one of the 12 major (codes 0..11) and 12 minor (12..23)
    triads, or none (-1).

    The input is averaged down to about 11 kHz; every 2048 decimated samples a 4096-point
    spectrum is folded into a chroma and a bass chroma, both smoothed, and the 24 triad
    templates are scored. A new chord is published only after two consecutive analyses agree,
    and two silent analyses in a row clear it.

    The windowed frame is built as the samples come, one product per decimated sample into the
    two frames each sample belongs to, so that a hop only transforms, folds and scores: the work
    at the hop is a copy of the frame into the transform, the FFT and the magnitudes of the
    counted bins (457 at 44.1 kHz), not windowing the whole ring as well.

    Threads: prepare [host thread, never during push]; push [audio thread: the whole analysis
    runs inside it, without allocation or lock]; currentChord may be read anywhere. */
class Tracker
{
public:
    Tracker() = default;

    void prepare (double newSampleRate);

    /** One input sample: the mean of the first two channels, or channel 0 alone. */
    void push (float x) noexcept
    {
        decimSum += x;
        if (++decimCount == decimation)
        {
            const float mean = decimSum / (float) decimation;
            decimSum = 0.0f;
            decimCount = 0;
            addDecimated (&mean, 1);
        }
    }

    /** A block of input samples, as `push` one by one (the same sums, in the same order). */
    void pushBlock (const float* samples, int n) noexcept;

    /** Whether prepare has built the analysis (the audio path does not feed it before). */
    bool isPrepared() const noexcept { return fft != nullptr; }

    double getDecimatedRate() const noexcept { return decimatedRate; }
    int getDecimation() const noexcept { return decimation; }

    /** How an FFT bin is counted: the pitch class it folds into (-1: not counted) and whether it is a bass bin. */
    int binPitchClass (int bin) const noexcept { return pitchClassOfBin[(size_t) bin]; }
    bool binIsBass (int bin) const noexcept { return bassBin[(size_t) bin] != 0; }

    static constexpr int fftOrder = 12;
    static constexpr int fftSize = 1 << fftOrder;
    static constexpr int hopSize = 2048;

    /** The chord code published by the last analysis that changed it (-1: none). [any thread] */
    int currentChord() const noexcept { return chord.load(); }

private:
    /** Decimated samples, no further than the coming hop. Each is the newer half of the frame
        that ends at that hop and the older half of the one after; the energies add up in the
        frames' own order, oldest first. */
    void addDecimated (const float* x, int count) noexcept
    {
        const auto j = (size_t) hopCount;
        for (size_t k = 0; k < (size_t) count; ++k)
        {
            filling[hopSize + j + k] = window[hopSize + j + k] * x[k];
            following[j + k] = window[j + k] * x[k];
        }

        double filled = fillingEnergy, follows = followingEnergy;
        for (size_t k = 0; k < (size_t) count; ++k)
        {
            const double square = (double) x[k] * x[k];
            filled += square;
            follows += square;
        }
        fillingEnergy = filled;
        followingEnergy = follows;

        hopCount += count;
        if (hopCount == hopSize)
        {
            hopCount = 0;
            endHop();
        }
    }

    void endHop() noexcept;
    void analyse (const float* windowedFrame, double energy) noexcept;
    void publish (int changed) noexcept;

    /** A bin that the fold counts, in ascending bin order. */
    struct CountedBin
    {
        int bin;
        int pitchClass;
        bool bass;
    };

    std::atomic<int> chord { -1 };
    static_assert (std::atomic<int>::is_always_lock_free);

    double sampleRate = 44100.0;
    double decimatedRate = 11025.0;
    int decimation = 4;
    std::unique_ptr<RealFft> fft;
    std::vector<float> window;
    // Two frames of fftSize windowed samples.
    std::vector<float> frames;
    float* filling = nullptr;     // ends at the next hop
    float* following = nullptr;   // ends at the hop after
    double fillingEnergy = 0.0, followingEnergy = 0.0;
    std::vector<int> pitchClassOfBin;
    std::vector<unsigned char> bassBin;
    std::vector<CountedBin> countedBins;
    int hopCount = 0;
    int decimCount = 0;
    float decimSum = 0.0f;
    std::array<float, 12> smoothChroma {};
    std::array<float, 12> smoothBass {};
    ChordDecision decision;
};

/** The 24 triad scores of a smoothed chroma and bass chroma, by chord code. */
std::array<float, 24> scoreTriads (const std::array<float, 12>& chroma, const std::array<float, 12>& bass) noexcept;

} // namespace merok::chords
