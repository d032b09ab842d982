#include "ChordDecision.h"

namespace merok::chords
{

namespace
{
    constexpr float minimumScore = 0.7f;
    constexpr float changeMargin = 0.1f;   // over the held chord
    constexpr float nearBest = 0.02f;      // a candidate this close to the best keeps its count
    constexpr int clearAfter = 16;
}

int ChordDecision::afterScores (const std::array<float, 24>& scores, bool chordLike) noexcept
{
    int best = 0;
    for (int t = 1; t < 24; ++t)
        if (scores[(std::size_t) t] > scores[(std::size_t) best])   // ties keep the lower code: major before minor
            best = t;

    // A passing note or a drum hit that puts another chord just ahead for an analysis does not
    // restart the count of a candidate that still leads the held chord.
    if (candidate >= 0 && best != candidate && best != heldChord
        && scores[(std::size_t) candidate] >= scores[(std::size_t) best] - nearBest
        && (heldChord < 0 || scores[(std::size_t) candidate] - scores[(std::size_t) heldChord] >= changeMargin))
        best = candidate;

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
    const int needed = clearThird && ! otherMode ? clearConfirmations : confirmations;

    // While the third is in doubt the two modes of a root take turns at the lead: the root keeps
    // its count, and the mode that leads when it is confirmed is shown.
    if (candidate >= 0 && best != candidate && best % 12 == candidate % 12 && ! otherMode)
        candidate = best;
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
    return afterToneless();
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
