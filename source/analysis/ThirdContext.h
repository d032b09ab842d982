#pragma once

#include "ChordDecision.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace merok::chords
{

/** Which thirds the music around a chord has been sounding: a slow average of the chord
    analyses' chromas (the last 5 s or so), by which a triad whose third has sounded more than
    its other mode's third gains a little. Where a chord's own third is weak or not yet played
    (an arpeggio before its third, a pad fading in, a loud root and fifth), the notes of the
    music around it tell the mode: A is A minor among the notes of F major, where C sounds and
    C# does not.

    Threads: audio thread, inside the chord analysis; no allocation. */
class ThirdContext
{
public:
    void reset() noexcept { average = {}; }

    /** One analysis's chroma (unit length). */
    void add (const std::array<float, 12>& chroma) noexcept
    {
        for (size_t p = 0; p < 12; ++p)
            average[p] += newWeight * (chroma[p] - average[p]);
    }

    /** Adds to each of the 24 triad scores (by chord code) a tenth of what its third has over
        its other third in the average (taken at unit length). Against the mode that the scores
        themselves prefer, the lean shrinks as that mode's lead nears the margin of a clear third,
        and is gone beyond it: the music around a chord decides a doubtful third, never one that
        sounds. */
    void leanScores (std::array<float, 24>& scores) const noexcept
    {
        float sumSquares = 0.0f;
        for (auto x : average)
            sumSquares += x * x;
        if (sumSquares <= 1e-18f)
            return;

        const float scale = weight / std::sqrt (sumSquares);
        for (size_t root = 0; root < 12; ++root)
        {
            const float minorThird = average[(root + 3) % 12], majorThird = average[(root + 4) % 12];
            const float towardsMajor = scale * (majorThird - minorThird);
            const float majorLead = scores[root] - scores[root + 12];
            const float doubt = towardsMajor * majorLead < 0.0f
                ? std::max (0.0f, 1.0f - std::abs (majorLead) / ChordDecision::modeMargin)
                : 1.0f;
            scores[root] += doubt * towardsMajor;
            scores[root + 12] -= doubt * towardsMajor;
        }
    }

private:
    static constexpr float newWeight = 0.005f;   // per analysis (23 ms): a time constant of about 4.6 s
    static constexpr float weight = 0.1f;        // small beside a third that sounds: it decides only a doubt

    std::array<float, 12> average {};
};

}   // namespace merok::chords
