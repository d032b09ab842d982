#include "ChordTracker.h"
#include "BinPowers.h"
#include "ChordCorrection.h"
#include "HannWindow.h"

#include <algorithm>
#include <cmath>

namespace merok::chords
{

namespace
{
    constexpr float silenceDb = -55.0f;
    constexpr double highestCountedHz = 2000.0;
    // The strongest pitch class of a unit-length fold below which none stands out: a drum hit's
    // or noise's reach about 0.4 to 0.45 (0.29 when all are equal), a chord's mostly 0.55 or more.
    constexpr float tonelessBelow = 0.45f;
    // The share of each new fold in the smoothed chroma: the notes of an arpeggio or of a strum
    // played a hop or two earlier still count, at 0.3 and 0.09 times the newest fold's share.
    constexpr float newFoldWeight = 0.7f;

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

    void normaliseSum (std::array<float, 12>& v) noexcept
    {
        float sum = 0.0f;
        for (auto x : v)
            sum += x;
        if (sum > 1e-9f)
            for (auto& x : v)
                x /= sum;
    }

    void normaliseLargest (std::array<float, 12>& v) noexcept
    {
        const float largest = *std::max_element (v.begin(), v.end());
        if (largest > 1e-9f)
            for (auto& x : v)
                x /= largest;
    }

    int bestOf (const std::array<float, 24>& scores) noexcept
    {
        int best = 0;
        for (int t = 1; t < 24; ++t)
            if (scores[(size_t) t] > scores[(size_t) best])
                best = t;
        return best;
    }

    int thirdOf (int code) noexcept { return (code % 12 + (code >= 12 ? 3 : 4)) % 12; }
    int fifthOf (int code) noexcept { return (code % 12 + 7) % 12; }

    using Template = std::array<float, 12>;

    /** A unit-length template of three pitch classes: each tone, and above it its 3rd harmonic's
        pitch class (a fifth up) at 0.3 and its 5th harmonic's (a major third up) at 0.15. */
    Template templateOf (int a, int b, int c) noexcept
    {
        Template t {};
        for (int tone : { a % 12, b % 12, c % 12 })
        {
            t[(size_t) tone] += 1.0f;
            t[(size_t) ((tone + 7) % 12)] += 0.3f;
            t[(size_t) ((tone + 4) % 12)] += 0.15f;
        }
        normalise (t);
        return t;
    }

    std::array<Template, 24> makeTriads() noexcept
    {
        std::array<Template, 24> triads {};
        for (int code = 0; code < 24; ++code)
            triads[(size_t) code] = templateOf (code % 12, thirdOf (code), fifthOf (code));
        return triads;
    }

    /** The sus4 chords by root. */
    std::array<Template, 12> makeSuspended() noexcept
    {
        std::array<Template, 12> sus {};
        for (int root = 0; root < 12; ++root)
            sus[(size_t) root] = templateOf (root, root + 5, root + 7);
        return sus;
    }

    const std::array<Template, 24> templates = makeTriads();
    const std::array<Template, 12> suspended = makeSuspended();

    float likeness (const std::array<float, 12>& chroma, const Template& t) noexcept
    {
        float sum = 0.0f;
        for (size_t p = 0; p < 12; ++p)
            sum += chroma[p] * t[p];
        return sum;
    }
}

void Tracker::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    decimator.prepare (std::max (1, (int) std::lround (sampleRate / 11025.0)));
    decimatedRate = sampleRate / decimator.getFactor();

    fft = std::make_unique<RealFft> (fftOrder, RealFft::Bins::fastest);
    window = hannWindowInFloat (fftSize);
    ring.assign ((size_t) fftSize, 0.0f);
    magnitudes.assign ((size_t) std::min (fftSize / 2, (int) (highestCountedHz * fftSize / decimatedRate) + 3), 0.0f);

    writePos = hopCount = 0;
    analyses = 0;
    smoothedIsEmpty = true;
    recentPeaks = {};
    oldestPeaks = 0;
    thirds.reset();
    decision.reset();
    chord.exchange (-1);
}

void Tracker::analyse() noexcept
{
    ++analyses;
    // The windowed frame, oldest sample first (the ring from writePos on, then from its start),
    // read from the ring in one pass that also sums its energy in eight sums the compiler keeps
    // in one vector register. writePos is a whole number of hops, so both runs are of eights.
    float* const frame = fft->frame();
    std::array<float, 8> sums {};
    const auto windowRun = [&] (const float* from, int start, int end)
    {
        for (int n = start; n < end; n += 8)
            for (int k = 0; k < 8; ++k)
            {
                const float x = from[n - start + k];
                sums[(size_t) k] += x * x;
                frame[n + k] = window[(size_t) (n + k)] * x;
            }
    };
    const int older = fftSize - writePos;
    windowRun (ring.data() + writePos, 0, older);
    windowRun (ring.data(), older, fftSize);

    double energy = 0.0;
    for (auto sum : sums)
        energy += sum;

    const double levelDb = 10.0 * std::log10 (energy / fftSize + 1e-20);
    if (levelDb < silenceDb)
    {
        smoothedIsEmpty = true;   // a chord before a pause does not colour the first one after it
        recentPeaks = {};         // nor do its notes count as fading
        publish (decision.afterNoChord());
        return;
    }

    const int lastBin = (int) magnitudes.size() - 1;
    powersAndLargest (fft->forward(), magnitudes.data(), lastBin + 1);
    takeSquareRoots (magnitudes.data(), 0, lastBin);

    // The oldest peaks kept are those of the frame before this one: overwritten once read.
    auto& frameBefore = recentPeaks[(size_t) oldestPeaks];
    const auto peaks = findNotePeaks (magnitudes.data(), lastBin, decimatedRate / fftSize);
    auto fold = foldNotes (peaks, frameBefore);
    frameBefore = peaks;
    oldestPeaks = (oldestPeaks + 1) % hopsPerFrame;
    normalise (fold.chroma);
    normaliseSum (fold.bass);
    normaliseLargest (fold.upper);
    if (*std::max_element (fold.chroma.begin(), fold.chroma.end()) < tonelessBelow)
    {
        publish (decision.afterToneless());   // the smoothed chroma and the thirds heard stay as they are
        return;
    }

    thirds.add (fold.chroma);
    const float foldWeight = smoothedIsEmpty ? 1.0f : newFoldWeight;
    smoothedIsEmpty = false;
    for (size_t p = 0; p < 12; ++p)
    {
        smoothedChroma[p] += foldWeight * (fold.chroma[p] - smoothedChroma[p]);
        smoothedBass[p] += foldWeight * (fold.bass[p] - smoothedBass[p]);   // shares; a hop without bass fades them
        smoothedUpper[p] += foldWeight * (fold.upper[p] - smoothedUpper[p]);
    }
    fold.chroma = smoothedChroma;
    fold.bass = smoothedBass;
    fold.upper = smoothedUpper;
    normalise (fold.chroma);

    const auto likenesses = triadLikenesses (fold.chroma);
    if (soundsSuspended (fold.chroma, likenesses))
    {
        publish (decision.afterSuspension());
        return;
    }

    auto scores = scoreTriads (likenesses, fold.chroma, fold.bass, fold.upper);
    thirds.leanScores (scores);
    if (analysisObserver != nullptr)
        analysisObserver (observerContext, { analyses, fold.chroma, fold.bass, fold.upper, scores });
    correctTriadScores (fold.chroma, fold.bass, fold.upper, scores);
    publish (decision.afterScores (scores, soundsLikeChord (bestOf (scores), fold.chroma)));
}

std::array<float, 24> triadLikenesses (const std::array<float, 12>& chroma) noexcept
{
    std::array<float, 24> likenesses {};
    for (size_t t = 0; t < 24; ++t)
        likenesses[t] = likeness (chroma, templates[t]);
    return likenesses;
}

std::array<float, 24> scoreTriads (const std::array<float, 24>& likenesses, const std::array<float, 12>& s,
                                   const std::array<float, 12>& bass, const std::array<float, 12>& upper) noexcept
{
    const auto bassNote = (size_t) (std::max_element (bass.begin(), bass.end()) - bass.begin());
    std::array<float, 24> scores {};
    for (int t = 0; t < 24; ++t)
    {
        const auto root = (size_t) (t % 12), third = (size_t) thirdOf (t), fifth = (size_t) fifthOf (t);
        const auto otherThird = (size_t) ((t % 12 + (t >= 12 ? 4 : 3)) % 12);
        // The root's 5th harmonic sounds a major third above it: under a minor chord only the
        // major third beyond half the root is another third.
        const float against = t >= 12 ? std::max (0.0f, s[otherThird] - 0.5f * s[root]) : s[otherThird];

        // The bass note on the third or the fifth (an inversion, a slash bass) speaks for the
        // triad more where the upper notes hold its root. Only the bass note: its own 3rd
        // harmonic, a fifth above it, is no fifth of a triad on the bass.
        const bool bassNoteOnOtherTone = bassNote == third || bassNote == fifth;
        const float onOtherTones = 0.1f * (bass[third] + bass[fifth]) + (bassNoteOnOtherTone ? 0.1f * upper[root] * bass[bassNote] : 0.0f);

        scores[(size_t) t] = likenesses[(size_t) t] - 0.1f * against + 0.25f * bass[root] + onOtherTones;
    }
    return scores;
}

bool soundsLikeChord (int code, const std::array<float, 12>& s) noexcept
{
    std::array<float, 3> tones { s[(size_t) (code % 12)], s[(size_t) thirdOf (code)], s[(size_t) fifthOf (code)] };
    const float triad = tones[0] + tones[1] + tones[2];
    float all = 0.0f;
    for (auto x : s)
        all += x;

    std::sort (tones.begin(), tones.end());
    return tones[1] >= 0.2f * tones[2] && triad / 3.0f >= 2.0f * (all - triad) / 9.0f;
}

bool soundsSuspended (const std::array<float, 12>& chroma, const std::array<float, 24>& likenesses) noexcept
{
    float sus = 0.0f;
    for (const auto& t : suspended)
        sus = std::max (sus, likeness (chroma, t));

    float triad = 0.0f;
    for (auto l : likenesses)
        triad = std::max (triad, l);
    return sus > triad + 0.04f;
}

void Tracker::publish (int changed) noexcept
{
    if (changed != ChordDecision::unchanged)
        chord.exchange (changed);
}

} // namespace merok::chords
