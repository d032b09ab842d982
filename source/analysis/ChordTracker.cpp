#include "ChordTracker.h"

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
    ring.assign ((size_t) fftSize, 0.0f);
    work.assign ((size_t) fftSize * 2, 0.0f);
    window.resize ((size_t) fftSize);
    for (int n = 0; n < fftSize; ++n)
        window[(size_t) n] = 0.5f - 0.5f * std::cos ((float) n * 6.2831855f * (1.0f / (float) fftSize));

    // Bins count when their centre lies within 35 cents of a note between 55 and 1800 Hz.
    pitchClassOfBin.assign ((size_t) hopSize, -1);
    bassBin.assign ((size_t) hopSize, 0);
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
        }
    }

    writePos = hopCount = decimCount = 0;
    decimSum = 0.0f;
    smoothChroma.fill (0.0f);
    smoothBass.fill (0.0f);
    decision.reset();
    chord.exchange (-1);
}

void Tracker::analyse() noexcept
{
    double energy = 0.0;
    for (int n = 0; n < fftSize; ++n)
    {
        const float x = ring[(size_t) ((writePos + n) & (fftSize - 1))];
        energy += (double) x * x;
        work[(size_t) n] = window[(size_t) n] * x;
    }
    std::fill (work.begin() + fftSize, work.end(), 0.0f);

    const double levelDb = 10.0 * std::log10 (energy / fftSize + 1e-20);
    if (levelDb < silenceDb)
    {
        publish (decision.afterSilence());   // the smoothed chroma is left as it was
        return;
    }

    fft->performRealOnlyForwardTransform (work.data(), true);

    std::array<float, 12> c {}, b {};
    for (int i = 1; i < hopSize; ++i)
    {
        const int p = pitchClassOfBin[(size_t) i];
        if (p < 0)
            continue;

        const float re = work[(size_t) (2 * i)], im = work[(size_t) (2 * i + 1)];
        const float magnitude = std::sqrt (re * re + im * im);
        c[(size_t) p] += magnitude;
        if (bassBin[(size_t) i] != 0)
            b[(size_t) p] += magnitude;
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
