#include "ChordDecision.h"

namespace merok::chords
{

namespace
{
    constexpr float minimumScore = 0.62f;
    constexpr float changeMargin = 0.04f;
}

int ChordDecision::afterScores (const std::array<float, 24>& scores) noexcept
{
    int best = 0;
    for (int t = 1; t < 24; ++t)
        if (scores[(std::size_t) t] > scores[(std::size_t) best])   // ties keep the lower code: major before minor
            best = t;

    const float bestScore = scores[(std::size_t) best];

    if (bestScore < minimumScore
        || best == heldChord
        || (heldChord >= 0 && bestScore - scores[(std::size_t) heldChord] < changeMargin))
    {
        candidate = -1;
        pending = 0;
        return unchanged;
    }

    if (best == candidate)
        return pending++ >= 1 ? switchTo (best) : unchanged;

    candidate = best;
    pending = 1;
    return unchanged;
}

int ChordDecision::afterSilence() noexcept
{
    if (heldChord < 0)
    {
        candidate = -1;
        pending = 0;
        return unchanged;
    }

    if (candidate >= 0)
    {
        candidate = -1;
        pending = 1;
        return unchanged;
    }

    return pending++ >= 1 ? switchTo (-1) : unchanged;
}

int ChordDecision::switchTo (int code) noexcept
{
    heldChord = code;
    candidate = -1;
    pending = 0;
    return code;
}

} // namespace merok::chords
