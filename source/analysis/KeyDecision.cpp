#include "KeyDecision.h"

#include <algorithm>
#include <cmath>

namespace merok
{

namespace
{
    constexpr float recentSeconds = 4.0f;
    constexpr float openingLength = 2.0f;
    constexpr float leadAllowance = 0.25f;    // correlation a challenger must exceed the shown key by
    constexpr float leadToSwitch = 1.5f;      // correlation x seconds beyond the allowance
    constexpr float settlingLength = 10.0f;
    constexpr float harmonicWeight = 0.5f;   // of a peak taken for a harmonic, in the count
    constexpr float countHold = 6.0f;        // seconds the count must name another key for
    constexpr float relativeMajorMargin = 0.25f;
    constexpr float parallelMajorMargin = 0.2f;
    // A tonic's 5th harmonic sounds its major third; where it is not found as a harmonic (its
    // fundamental below the fold, a distorted or a bass tone) it counts as a played note and
    // leans every piece towards the major. Minor keys get this back in the count.
    constexpr float minorLean = 0.04f;

    int relativeMajorOf (int minorKeyCode) noexcept { return (minorKeyCode - 12 + 3) % 12; }
    int parallelMajorOf (int minorKeyCode) noexcept { return minorKeyCode - 12; }
}

void KeyDecision::addFrame (const std::array<float, 12>& frameChroma, const std::array<float, 12>& frameHarmonics,
                            float hopSeconds) noexcept
{
    recentCoef = std::exp (-hopSeconds / recentSeconds);
    framesPerRecent = recentSeconds / hopSeconds;

    framesSinceChange += 1.0f;
    for (size_t i = 0; i < 12; ++i)
    {
        recentChroma[i] = recentCoef * recentChroma[i] + (1.0f - recentCoef) * frameChroma[i];
        sinceChange[i] += (frameChroma[i] - sinceChange[i]) / framesSinceChange;
        countSinceChange[i] += (frameChroma[i] + harmonicWeight * frameHarmonics[i] - countSinceChange[i]) / framesSinceChange;
    }
}

KeyEstimate KeyDecision::decide (const std::array<float, 12>& smoothedChroma, float tonalShare, KeyEstimate previous, float elapsedSeconds) noexcept
{
    float total = 0.0f;
    for (auto v : smoothedChroma)
        total += v;

    if (total <= 1e-9f || ! (tonalShare >= leastTonalShare))
        return { previous.tonic, previous.minor, 0.0f };

    const auto smoothed = keyScores (smoothedChroma);
    openingSeconds += elapsedSeconds;

    if (shown < 0 || openingSeconds < openingLength)
    {
        shown = held = bestKey (smoothed);
    }
    else if (settlingSeconds > 0.0f)
    {
        settlingSeconds -= elapsedSeconds;
        shown = held = bestKey (keyScores (sinceChange));
    }
    else
    {
        const auto recent = keyScores (recentChroma);
        int challenger = held;

        for (size_t k = 0; k < lead.size(); ++k)
        {
            lead[k] = (int) k == held ? 0.0f
                                      : std::max (0.0f, lead[k] + (recent[k] - recent[(size_t) held] - leadAllowance) * elapsedSeconds);
            if (lead[k] > lead[(size_t) challenger])
                challenger = (int) k;
        }

        if (lead[(size_t) challenger] > leadToSwitch)
            switchTo (challenger);
        else
            followTheCount (elapsedSeconds);
    }

    return { shown % 12, shown >= 12, confidenceOf (smoothed[(size_t) shown]) };
}

void KeyDecision::switchTo (int keyCode) noexcept
{
    shown = held = keyCode;
    lead.fill (0.0f);
    settlingSeconds = settlingLength;
    sinceChange = countSinceChange = recentChroma;
    framesSinceChange = framesPerRecent;
    countedKey = -1;
}

void KeyDecision::followTheCount (float elapsedSeconds) noexcept
{
    auto scores = countedKeyScores (countSinceChange);
    for (size_t k = 12; k < scores.size(); ++k)
        scores[k] += minorLean;
    const int best = bestKey (scores);

    // A minor piece's bright sixth and raised seventh, and a held major chord, pull a long count
    // towards the relative or the parallel major: leaving a minor key for them takes a margin.
    float margin = 0.0f;
    if (shown >= 12 && best == relativeMajorOf (shown))
        margin = relativeMajorMargin;
    else if (shown >= 12 && best == parallelMajorOf (shown))
        margin = parallelMajorMargin;

    if (best == shown || scores[(size_t) best] - scores[(size_t) shown] <= margin)
    {
        countedKey = -1;
        return;
    }

    countedSeconds = best == countedKey ? countedSeconds + elapsedSeconds : elapsedSeconds;
    countedKey = best;
    if (countedSeconds >= countHold)
    {
        shown = best;
        countedKey = -1;
    }
}

} // namespace merok
