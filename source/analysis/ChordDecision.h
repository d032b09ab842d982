#pragma once

#include <array>
#include <cstddef>

namespace merok::chords
{

/** When the named chord changes. A chord must score at least 0.62 and, when another is held,
    beat it by 0.04, in two consecutive analyses; two silent analyses in a row clear it.
    `pending` counts agreeing analyses, or silent ones while no candidate waits. */
struct ChordDecision
{
    static constexpr int unchanged = -2;

    /** The chord to publish after an analysis with these 24 scores, or `unchanged`. */
    int afterScores (const std::array<float, 24>& scores) noexcept;

    /** The chord to publish after a silent analysis (-1 clears), or `unchanged`. */
    int afterSilence() noexcept;

    void reset() noexcept { heldChord = -1; candidate = -1; pending = 0; }

    int heldChord = -1;
    int candidate = -1;
    int pending = 0;

private:
    int switchTo (int code) noexcept;
};

} // namespace merok::chords
