#include "ChordDecision.h"

namespace merok::chords
{

namespace
{
    constexpr float minimumScore = 0.7f;
    constexpr float clearMargin = 0.1f;
    constexpr float changeMargin = 0.08f;
    constexpr float modeMargin = 0.1f;   // over the same root's other mode: below it the third is in doubt
    constexpr int clearConfirmations = 4;
    constexpr int confirmations = 6;
    constexpr int clearAfter = 16;
}

int ChordDecision::afterScores (const std::array<float, 24>& scores, bool chordLike) noexcept
{
    int best = 0;
    for (int t = 1; t < 24; ++t)
        if (scores[(std::size_t) t] > scores[(std::size_t) best])   // ties keep the lower code: major before minor
            best = t;

    const float bestScore = scores[(std::size_t) best];
    if (bestScore < minimumScore || ! chordLike)
        return afterNoChord();

    withoutChord = 0;
    if (best == heldChord)
    {
        candidate = -1;
        pending = 0;
        return unchanged;
    }

    const float lead = heldChord >= 0 ? bestScore - scores[(std::size_t) heldChord] : bestScore - minimumScore;
    if (lead < changeMargin)
    {
        candidate = -1;
        pending = 0;
        return unchanged;
    }

    const bool otherMode = heldChord >= 0 && best % 12 == heldChord % 12;
    const bool clearThird = bestScore - scores[(std::size_t) (best < 12 ? best + 12 : best - 12)] >= modeMargin;
    const int needed = lead >= clearMargin && clearThird && ! otherMode ? clearConfirmations : confirmations;

    if (best != candidate)
    {
        candidate = best;
        pending = 0;
    }
    return ++pending >= needed ? switchTo (best) : unchanged;
}

int ChordDecision::afterNoChord() noexcept
{
    candidate = -1;
    pending = 0;
    if (heldChord < 0)
        return unchanged;

    return ++withoutChord >= clearAfter ? switchTo (-1) : unchanged;
}

int ChordDecision::afterToneless() noexcept
{
    if (heldChord < 0)
        return unchanged;

    return ++withoutChord >= clearAfter ? switchTo (-1) : unchanged;
}

int ChordDecision::afterSuspension() noexcept
{
    candidate = -1;
    pending = 0;
    withoutChord = 0;
    return unchanged;
}

int ChordDecision::switchTo (int code) noexcept
{
    heldChord = code;
    candidate = -1;
    pending = 0;
    withoutChord = 0;
    return code;
}

} // namespace merok::chords
