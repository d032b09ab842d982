/*
 * Plays scripted runs of analyses into the chord decision and checks what it publishes after each
 * step. Loud steps go in through afterScores with a sparse score table, silent ones through
 * afterSilence, where the step's scores are not read.
 */
#include "analysis/ChordDecision.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

using merok::chords::ChordDecision;

namespace
{
    constexpr int unchanged = ChordDecision::unchanged;

    // Chords not named score 0. Codes 0 to 11 are major and 12 to 23 minor, so 21 is A minor; a
    // higher code would write past the array.
    std::array<float, 24> scoresWith (std::initializer_list<std::pair<int, float>> values)
    {
        std::array<float, 24> scores {};
        for (auto [code, score] : values)
            scores[(size_t) code] = score;
        return scores;
    }
}

TEST (ChordDecision, changesOnlyOnTwoClearAgreeingAnalyses)
{
    struct Step { const char* what; std::array<float, 24> scores; bool silent; int published; };
    const auto c = scoresWith ({ { 0, 0.9f } });
    const auto am = scoresWith ({ { 0, 0.8f }, { 21, 0.9f } });
    const auto nearTie = scoresWith ({ { 0, 0.86f }, { 21, 0.89f } });
    const auto weak = scoresWith ({ { 7, 0.61f } });
    // Equal scores must settle on the lower code: D (2), not Dm (14).
    const auto tie = scoresWith ({ { 2, 0.8f }, { 14, 0.8f } });

    // With C published, the near tie leads by only 0.03 and breaks the run of Am, which then needs
    // two more analyses. A loud step between two silent ones restarts their count in the same way.
    const std::vector<std::vector<Step>> sequences {
        { { "first C", c, false, unchanged }, { "second C", c, false, 0 }, { "C again", c, false, unchanged } },
        { { "weak G", weak, false, unchanged }, { "weak G", weak, false, unchanged } },
        { { "C", c, false, unchanged }, { "C", c, false, 0 },
          { "Am", am, false, unchanged }, { "near tie", nearTie, false, unchanged }, { "Am", am, false, unchanged }, { "Am", am, false, 21 } },
        { { "C", c, false, unchanged }, { "C", c, false, 0 }, { "silent", {}, true, unchanged }, { "C", c, false, unchanged },
          { "silent", {}, true, unchanged }, { "silent", {}, true, -1 } },
        { { "C", c, false, unchanged }, { "C", c, false, 0 }, { "Am", am, false, unchanged }, { "silent", {}, true, unchanged },
          { "silent", {}, true, -1 } },
        { { "silent", {}, true, unchanged }, { "D/Dm tie", tie, false, unchanged }, { "D/Dm tie", tie, false, 2 } },
    };

    for (const auto& sequence : sequences)
    {
        // A new decision for each sequence, so no published chord or pending count carries over.
        ChordDecision decision;
        for (const auto& step : sequence)
        {
            const int published = step.silent ? decision.afterSilence() : decision.afterScores (step.scores);
            EXPECT_EQ (published, step.published) << step.what;
        }
    }
}
