#pragma once

#include <array>
#include <cstddef>

namespace merok::chords
{

/** When the named chord changes, after each analysis (one every 256 decimated samples, about
    23 ms). A chord that beats the held one by 0.1 and its own other mode by 0.1 is shown once it
    has been the best in 3 analyses in a row (about 0.07 s); one whose third is in doubt after 5,
    whichever of its root's two modes leads each of them, and so does the held chord's root in
    the other mode, most often a passing note on the third. An analysis in which another chord
    leads the candidate by less than 0.02 does not break the row. Analyses with no chord in them
    (silence, noise, a lone tone, a best score below 0.7) clear the chord once 16 of them (about
    0.37 s) follow each other; a suspended chord neither clears nor changes it, and an analysis
    of a drum hit neither confirms a new chord nor stops its count. */
struct ChordDecision
{
    static constexpr int unchanged = -2;

    /** How far a triad must lead its root's other mode for its third to count as clear. */
    static constexpr float modeMargin = 0.1f;

    /** The analyses in a row a new chord must lead to be shown: one with a clear third, and one
        whose third is in doubt or that is the held chord's other mode. */
    static constexpr int clearConfirmations = 3, confirmations = 5;

    /** The chord to publish after an analysis with these 24 scores, or `unchanged`;
        `chordLike` is false when the analysis heard no chord whatever the scores. */
    int afterScores (const std::array<float, 24>& scores, bool chordLike) noexcept;

    /** The chord to publish after an analysis that heard no chord (-1 clears), or `unchanged`. */
    int afterNoChord() noexcept;

    /** After an analysis that heard a suspended chord: the held chord stays, and a candidate
        starts counting anew. Always `unchanged`. */
    int afterSuspension() noexcept;

    /** After an analysis in which no pitch class stood out (a drum hit, noise): it counts towards
        clearing the held chord like one without a chord, but a candidate keeps its count, so that
        the hi-hat between the analyses of a new chord does not hold it back. */
    int afterToneless() noexcept;

    void reset() noexcept { heldChord = -1; candidate = -1; pending = 0; withoutChord = 0; }

    int heldChord = -1;
    int candidate = -1;
    int pending = 0;        // analyses in a row the candidate has been the best
    int withoutChord = 0;   // analyses in a row without a chord while one is held

private:
    int switchTo (int code) noexcept;
};

} // namespace merok::chords
