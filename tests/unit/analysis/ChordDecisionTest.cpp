#include "analysis/ChordDecision.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

using merok::chords::ChordDecision;

namespace
{
    constexpr int unchanged = ChordDecision::unchanged;
    constexpr int clear = ChordDecision::clearConfirmations, inDoubt = ChordDecision::confirmations;
    static_assert (clear >= 2 && inDoubt > clear, "the cases below need a row of two clear analyses and a slower doubt");

    std::array<float, 24> scoresWith (std::initializer_list<std::pair<int, float>> values)
    {
        // Chords that aren't listed score 0, so they can't compete.
        std::array<float, 24> scores {};
        for (auto [code, score] : values)
            scores[(size_t) code] = score;
        return scores;
    }

    /** The analysis (1-based) after which the decision first publishes `code`, 0 if never. */
    int analysesUntil (ChordDecision& decision, const std::array<float, 24>& scores, int code, int most = 40, bool chordLike = true)
    {
        // Stops at the first match, so the decision is left just after publishing and the next
        // call counts from there.
        for (int a = 1; a <= most; ++a)
            if (decision.afterScores (scores, chordLike) == code)
                return a;
        return 0;
    }

    const auto clearAm = scoresWith ({ { 0, 0.7f }, { 21, 0.95f } });   // leads C by 0.25

    /** C shown, then a clear A minor one analysis short of showing it. */
    ChordDecision heldCWithAMinorOneAnalysisAway()
    {
        ChordDecision decision;
        EXPECT_EQ (analysesUntil (decision, scoresWith ({ { 0, 0.95f } }), 0), clear);
        for (int a = 0; a < clear - 1; ++a)
            EXPECT_EQ (decision.afterScores (clearAm, true), unchanged);
        return decision;
    }
}

TEST (ChordDecision, clearChangesShowFirstAndOnesWithAThirdInDoubtOrToTheOtherModeAfterMoreAnalyses)
{
    const auto c = scoresWith ({ { 0, 0.95f } });
    const auto nearTie = scoresWith ({ { 0, 0.84f }, { 21, 0.9f } });              // by 0.06: no change
    const auto cMinor = scoresWith ({ { 0, 0.7f }, { 12, 0.95f } });               // the other mode, however clear
    const auto amOrA = scoresWith ({ { 0, 0.7f }, { 21, 0.95f }, { 9, 0.9f } });   // leads C clearly, A major by 0.05

    struct Case { const char* what; std::array<float, 24> scores; int code, analyses; };
    const Case cases[] {
        { "clear A minor", clearAm, 21, clear },
        { "near tie", nearTie, 21, 0 },
        { "C minor", cMinor, 12, inDoubt },
        { "A minor, its third in doubt", amOrA, 21, inDoubt },
    };

    for (const auto& step : cases)
    {
        ChordDecision decision;
        ASSERT_EQ (analysesUntil (decision, c, 0), clear) << "the first chord is clear";
        EXPECT_EQ (analysesUntil (decision, step.scores, step.code), step.analyses) << step.what;
    }

    // A candidate that loses the lead for one analysis starts counting again; one that another
    // chord passes by less than 0.02 keeps its count.
    const auto amJustPassed = scoresWith ({ { 0, 0.7f }, { 21, 0.95f }, { 5, 0.96f } });
    ChordDecision decision;
    analysesUntil (decision, c, 0);
    for (int a = 0; a < clear - 1; ++a)
        EXPECT_EQ (decision.afterScores (clearAm, true), unchanged);
    EXPECT_EQ (decision.afterScores (c, true), unchanged);
    EXPECT_EQ (analysesUntil (decision, clearAm, 21), clear);

    analysesUntil (decision, c, 0);
    for (int a = 0; a < clear - 2; ++a)
        EXPECT_EQ (decision.afterScores (clearAm, true), unchanged);
    EXPECT_EQ (decision.afterScores (amJustPassed, true), unchanged);
    EXPECT_EQ (decision.afterScores (clearAm, true), 21) << "F just ahead for one analysis";

    // The two modes of a root taking turns at the lead: the root keeps its count, and the mode
    // that leads at the last analysis is shown.
    const auto aOrAm = scoresWith ({ { 0, 0.7f }, { 21, 0.9f }, { 9, 0.95f } });
    analysesUntil (decision, c, 0);
    for (int a = 0; a < inDoubt - 1; ++a)
        EXPECT_EQ (decision.afterScores (a % 2 == 0 ? amOrA : aOrAm, true), unchanged) << a;
    EXPECT_EQ (decision.afterScores (aOrAm, true), 9);
}

TEST (ChordDecision, analysesWithoutAChordClearItOnlyWhenSixteenFollowEachOther)
{
    const auto c = scoresWith ({ { 0, 0.95f } });
    const auto weak = scoresWith ({ { 7, 0.69f } });

    ChordDecision decision;
    ASSERT_EQ (analysesUntil (decision, c, 0), clear);

    for (int a = 0; a < 15; ++a)
        EXPECT_EQ (a % 2 == 0 ? decision.afterNoChord() : decision.afterScores (weak, true), unchanged) << a;
    EXPECT_EQ (decision.afterScores (c, true), unchanged) << "C again: the count starts anew";

    for (int a = 0; a < 15; ++a)
        EXPECT_EQ (decision.afterScores (c, false), unchanged) << "C's scores but no chord heard, " << a;
    EXPECT_EQ (decision.afterNoChord(), -1);

    // With nothing held, analyses without a chord publish nothing, and a tie keeps the major
    // chord, once its third has been in doubt for long enough.
    EXPECT_EQ (decision.afterNoChord(), unchanged);
    EXPECT_EQ (analysesUntil (decision, scoresWith ({ { 2, 0.95f }, { 14, 0.95f } }), 2), inDoubt);
}

TEST (ChordDecision, aSuspensionKeepsTheHeldChordAndStopsACandidateAndTheCountToNoChord)
{
    auto decision = heldCWithAMinorOneAnalysisAway();
    EXPECT_EQ (decision.afterSuspension(), unchanged);
    EXPECT_EQ (analysesUntil (decision, clearAm, 21), clear) << "A minor counts anew after the suspension";

    for (int a = 0; a < 15; ++a)
        EXPECT_EQ (decision.afterNoChord(), unchanged);
    EXPECT_EQ (decision.afterSuspension(), unchanged) << "a suspension is a chord heard";
    for (int a = 0; a < 15; ++a)
        EXPECT_EQ (decision.afterNoChord(), unchanged) << a;
    EXPECT_EQ (decision.afterNoChord(), -1);
}

TEST (ChordDecision, aTonelessAnalysisKeepsACandidatesCountAndCountsTowardsClearing)
{
    auto decision = heldCWithAMinorOneAnalysisAway();
    EXPECT_EQ (decision.afterToneless(), unchanged);
    EXPECT_EQ (decision.afterScores (clearAm, true), 21) << "the drum hit between counts nothing and stops nothing";

    for (int a = 0; a < 15; ++a)
        EXPECT_EQ (a % 2 == 0 ? decision.afterToneless() : decision.afterNoChord(), unchanged) << a;
    EXPECT_EQ (decision.afterToneless(), -1) << "noise clears the chord as silence does";
}
