#pragma once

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
        its other third in the average (taken at unit length). */
    void leanScores (std::array<float, 24>& scores) const noexcept
    {
        float sumSquares = 0.0f;
        for (auto x : average)
            sumSquares += x * x;
        if (sumSquares <= 1e-18f)
            return;

        const float scale = weight / std::sqrt (sumSquares);
        for (int root = 0; root < 12; ++root)
        {
            const float minorThird = average[(size_t) ((root + 3) % 12)], majorThird = average[(size_t) ((root + 4) % 12)];
            scores[(size_t) root] += scale * (majorThird - minorThird);
            scores[(size_t) root + 12] += scale * (minorThird - majorThird);
        }
    }

private:
    static constexpr float newWeight = 0.005f;   // per analysis (23 ms): a time constant of about 4.6 s
    static constexpr float weight = 0.1f;        // small beside a third that sounds: it decides only a doubt

    std::array<float, 12> average {};
};

}   // namespace merok::chords
