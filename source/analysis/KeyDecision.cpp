/*
 * Turns per-frame chroma into one steady key. Each frame updates a decaying recent average and a
 * plain mean since the last change; a decision then scores the smoothed, since-change or recent
 * chroma, depending on whether it is opening, settling or holding. A switch seeds the second
 * average from the first.
 */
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
}

void KeyDecision::addFrame (const std::array<float, 12>& frameChroma, float hopSeconds) noexcept
{
    recentCoef = std::exp (-hopSeconds / recentSeconds);
    framesPerRecent = recentSeconds / hopSeconds;

    framesSinceChange += 1.0f;
    for (size_t i = 0; i < 12; ++i)
    {
        recentChroma[i] = recentCoef * recentChroma[i] + (1.0f - recentCoef) * frameChroma[i];
        // The count is raised first, so the first divisor is 1. After a switch the seed weighs as
        // 4 s of frames: 4 / 0.0464, about 86, for 2048-sample hops at 44.1 kHz.
        sinceChange[i] += (frameChroma[i] - sinceChange[i]) / framesSinceChange;
    }
}

KeyEstimate KeyDecision::decide (const std::array<float, 12>& smoothedChroma, float tonalShare, KeyEstimate previous, float elapsedSeconds) noexcept
{
    float total = 0.0f;
    for (auto v : smoothedChroma)
        total += v;

    // The negated test also catches a NaN share. Returning here freezes the opening, settling and
    // leads, so silence uses up none of them.
    if (total <= 1e-9f || ! (tonalShare >= leastTonalShare))
        return { previous.tonic, previous.minor, 0.0f };

    const auto smoothed = keyScores (smoothedChroma);
    openingSeconds += elapsedSeconds;

    if (shown < 0 || openingSeconds < openingLength)
    {
        shown = bestKey (smoothed);
    }
    else if (settlingSeconds > 0.0f)
    {
        settlingSeconds -= elapsedSeconds;
        shown = bestKey (keyScores (sinceChange));
    }
    else
    {
        const auto recent = keyScores (recentChroma);
        int challenger = shown;

        for (size_t k = 0; k < lead.size(); ++k)
        {
            // The floor at zero forgets past deficits. Scores of 0.8 against 0.3 add 0.25 per
            // second, passing 1.5 after about 6 s.
            lead[k] = (int) k == shown ? 0.0f
                                       : std::max (0.0f, lead[k] + (recent[k] - recent[(size_t) shown] - leadAllowance) * elapsedSeconds);
            if (lead[k] > lead[(size_t) challenger])
                challenger = (int) k;
        }

        if (lead[(size_t) challenger] > leadToSwitch)
            switchTo (challenger);
    }

    return { shown % 12, shown >= 12, confidenceOf (smoothed[(size_t) shown]) };
}

void KeyDecision::switchTo (int keyCode) noexcept
{
    shown = keyCode;
    lead.fill (0.0f);
    settlingSeconds = settlingLength;
    sinceChange = recentChroma;
    framesSinceChange = framesPerRecent;
}

} // namespace merok
