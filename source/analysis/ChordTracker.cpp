#include "ChordTracker.h"
#include "HannWindow.h"

#include <algorithm>
#include <cmath>

namespace merok::chords
{

namespace
{
    constexpr float silenceDb = -55.0f;

    void normalise (std::array<float, 12>& v) noexcept
    {
        float sumSquares = 0.0f;
        for (auto x : v)
            sumSquares += x * x;

        const float length = std::sqrt (sumSquares);
        if (length > 1e-9f)
            for (auto& x : v)
                x /= length;
    }
}

void Tracker::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    decimation = juce::jmax (1, (int) std::lround (sampleRate / 11025.0));
    decimatedRate = sampleRate / decimation;

    fft = std::make_unique<RealFft> (fftOrder);
    // Before the first hop the older half of the frame is the silence of an empty ring.
    frames.assign ((size_t) fftSize * 2, 0.0f);
    filling = frames.data();
    following = frames.data() + fftSize;
    fillingEnergy = followingEnergy = 0.0;
    window = hannWindowInFloat (fftSize);

    // Bins count when their centre lies within 35 cents of a note between 55 and 1800 Hz.
    pitchClassOfBin.assign ((size_t) hopSize, -1);
    bassBin.assign ((size_t) hopSize, 0);
    countedBins.clear();
    for (int i = 1; i < hopSize; ++i)
    {
        const double f = i * decimatedRate / fftSize;
        if (f < 55.0 || f > 1800.0)
            continue;

        const double note = 12.0 * std::log2 (f / 440.0) + 69.0;
        const double nearest = std::round (note);
        if (std::abs (note - nearest) <= 0.35)
        {
            pitchClassOfBin[(size_t) i] = ((int) nearest % 12 + 12) % 12;
            bassBin[(size_t) i] = f < 220.0 ? 1 : 0;
            countedBins.push_back ({ i, pitchClassOfBin[(size_t) i], bassBin[(size_t) i] != 0 });
        }
    }

    hopCount = decimCount = 0;
    decimSum = 0.0f;
    smoothChroma.fill (0.0f);
    smoothBass.fill (0.0f);
    decision.reset();
    chord.exchange (-1);
}

void Tracker::pushBlock (const float* samples, int n) noexcept
{
    for (int i = 0; i < n;)
    {
        if (decimCount > 0 || n - i < decimation)
        {
            // A group begun in an earlier block, or the start of one that ends in a later one.
            const int take = std::min (decimation - decimCount, n - i);
            for (const int end = i + take; i < end; ++i)
                push (samples[i]);
            continue;
        }

        // Whole groups up to the coming hop, in batches: each mean is its own sum from zero,
        // so the batch's means do not wait for each other.
        constexpr int batch = 256;
        const int groups = std::min ({ (n - i) / decimation, hopSize - hopCount, batch });
        float means[batch];
        for (int g = 0; g < groups; ++g)
        {
            float sum = 0.0f;
            for (int k = 0; k < decimation; ++k)
                sum += samples[i + g * decimation + k];
            means[g] = sum / (float) decimation;
        }
        i += groups * decimation;
        addDecimated (means, groups);
    }
}

void Tracker::endHop() noexcept
{
    float* const frame = filling;
    const double energy = fillingEnergy;

    filling = following;
    fillingEnergy = followingEnergy;
    following = frame;   // its older half is written afresh from the next sample on
    followingEnergy = 0.0;

    analyse (frame, energy);
}

void Tracker::analyse (const float* frame, double energy) noexcept
{
    const double levelDb = 10.0 * std::log10 (energy / fftSize + 1e-20);
    if (levelDb < silenceDb)
    {
        publish (decision.afterSilence());   // the smoothed chroma is left as it was
        return;
    }

    std::copy (frame, frame + fftSize, fft->frame());
    const float* const bins = fft->forward();

    std::array<float, 12> c {}, b {};
    for (const auto& counted : countedBins)
    {
        const float re = bins[2 * counted.bin], im = bins[2 * counted.bin + 1];
        const float magnitude = std::sqrt (re * re + im * im);
        c[(size_t) counted.pitchClass] += magnitude;
        if (counted.bass)
            b[(size_t) counted.pitchClass] += magnitude;
    }

    normalise (c);
    normalise (b);

    for (size_t p = 0; p < 12; ++p)
    {
        smoothChroma[p] += 0.5f * (c[p] - smoothChroma[p]);
        smoothBass[p] += 0.5f * (b[p] - smoothBass[p]);
    }

    publish (decision.afterScores (scoreTriads (smoothChroma, smoothBass)));
}

std::array<float, 24> scoreTriads (const std::array<float, 12>& s, const std::array<float, 12>& bass) noexcept
{
    std::array<float, 24> scores {};
    for (int t = 0; t < 24; ++t)
    {
        const int r = t % 12;
        const bool minor = t >= 12;
        const int third = (r + (minor ? 3 : 4)) % 12;
        const int otherThird = (r + (minor ? 4 : 3)) % 12;
        const int fifth = (r + 7) % 12;
        scores[(size_t) t] = (s[(size_t) r] + s[(size_t) third] + s[(size_t) fifth]) / 1.7320508f
                           + 0.15f * bass[(size_t) r] - 0.1f * s[(size_t) otherThird];
    }
    return scores;
}

void Tracker::publish (int changed) noexcept
{
    if (changed != ChordDecision::unchanged)
        chord.exchange (changed);
}

} // namespace merok::chords
