// The shown key as a musician watching the panel sees it, on rendered music of our own: pieces
// in all 24 keys and several styles (some ending on V or on the relative chord, some modal),
// pieces in different keys back to back, pink and white noise, a DC offset and stray samples.
// build/tests/eval/ardix_key_evaluation runs a larger set of the same kinds.

#include "KeyDecisionFigures.h"
#include "analysis/KeyDecision.h"

#include <gtest/gtest.h>

using namespace ardix::test;

TEST (KeyDecision, renderedMusicShowsAStillKeyThatFollowsTheNextPieceAndNoKeyForNoise)
{
    KeyDecisionSetSize size;
    size.piecesPerKey = 2;
    size.pairs = 12;
    const auto figures = evaluateKeyDecision (size);
    ASSERT_GT (figures.pieces, 0) << "fluidsynth could not render the set";

    std::printf ("%s", figures.report().toRawUTF8());
    for (const auto& miss : figures.misses)
        std::printf ("  %s\n", miss.toRawUTF8());

    EXPECT_GE (figures.rightAtEndShare(), 0.92);
    EXPECT_GE (figures.rightAfter5sShare(), 0.90);
    EXPECT_LE (figures.medianChangesAfter5s(), 1.0);
    EXPECT_LE (figures.medianFirstKeySeconds(), 1.1);

    EXPECT_GE (figures.secondKeyWithin15sShare(), 0.80);

    EXPECT_GE (figures.noiseWithoutKeyShare(), 0.95);
    EXPECT_EQ (figures.offsetSameKey, figures.offsetPieces);
    EXPECT_EQ (figures.strayNotRecovered, 0);
    EXPECT_LE (figures.strayWorstSeconds, 3.0);
}

namespace
{
    std::array<float, 12> chromaOfKey (int keyCode)
    {
        const auto& profile = keyCode < 12 ? merok::majorProfile : merok::minorProfile;
        std::array<float, 12> chroma {};
        for (int i = 0; i < 12; ++i)
            chroma[(size_t) ((i + keyCode) % 12)] = profile[(size_t) i] + 3.0f;
        return chroma;
    }

    /** Feeds `seconds` of frames of one chroma (upper notes only, or silence when it is all
        zero) as the tracker does (12 s smoothing, a decision every fourth frame); returns the key
        code shown at the end. */
    int feedFrames (merok::KeyDecision& decision, std::array<float, 12>& smoothed, merok::KeyEstimate& key,
                    const std::array<float, 12>& frameChroma, double seconds)
    {
        constexpr float hop = 2048.0f / 44100.0f;
        const float coef = std::exp (-hop / 12.0f);

        merok::FrameFold fold;
        fold.chroma = frameChroma;
        for (auto v : frameChroma)
            fold.peakWeight += v;
        fold.tonalWeight = fold.peakWeight;

        for (int frame = 1; frame * hop <= seconds; ++frame)
        {
            for (size_t i = 0; i < 12; ++i)
                smoothed[i] = coef * smoothed[i] + (1.0f - coef) * frameChroma[i];
            decision.addFrame (fold, hop);
            if (frame % 4 == 0)
                key = decision.decide (smoothed, 1.0f, key, 4.0f * hop);
        }
        return key.confidence > 0.05f ? key.tonic + (key.minor ? 12 : 0) : -1;
    }
}

TEST (KeyDecision, aFinalChordDoesNotMoveTheKeyButAnotherKeyTakesOver)
{
    struct Case { const char* name; int then; double seconds; int shownAtEnd; };
    const Case cases[] {
        { "G major (V) for 3 s", 7, 3.0, 0 },
        { "A minor (the relative) for 3 s", 21, 3.0, 0 },
        { "G major for 30 s", 7, 30.0, 7 },
        { "F# minor for 30 s", 18, 30.0, 18 },
        { "A minor for 30 s", 21, 30.0, 21 },
    };

    for (const auto& c : cases)
    {
        merok::KeyDecision decision;
        std::array<float, 12> smoothed {};
        merok::KeyEstimate key;
        ASSERT_EQ (feedFrames (decision, smoothed, key, chromaOfKey (0), 30.0), 0) << c.name;
        EXPECT_EQ (feedFrames (decision, smoothed, key, chromaOfKey (c.then), c.seconds), c.shownAtEnd) << "C major, then " << c.name;
    }
}

TEST (KeyDecision, aClearKeyShowsAtOnceButALoneChordWaitsForMoreMusic)
{
    // A lone chord names no key for sure (C E G is as much G major's IV or F major's V): a key
    // from it would mostly change as the next chords come.
    std::array<float, 12> cMajorChord {};
    for (int tone : { 0, 4, 7 })
        cMajorChord[(size_t) tone] = 1.0f;

    struct Case
    {
        const char* name;
        std::array<float, 12> chroma;
        double seconds;
        int shownAtEnd;
    };
    const Case cases[] {
        { "C major's whole scale for 0.5 s", chromaOfKey (0), 0.5, 0 },
        { "a lone C major chord for 0.5 s", cMajorChord, 0.5, -1 },
        { "a lone C major chord for 1 s", cMajorChord, 1.0, 0 },
    };

    for (const auto& c : cases)
    {
        merok::KeyDecision decision;
        std::array<float, 12> smoothed {};
        merok::KeyEstimate key;
        EXPECT_EQ (feedFrames (decision, smoothed, key, c.chroma, c.seconds), c.shownAtEnd) << c.name;
    }
}

TEST (KeyDecision, theWholeCountSettlesTheModeAndANewKeyStillTakesOver)
{
    // A riff of open fifths on C and G with F, F#, Ab and Bb in passing and no third at all:
    // the listeners' profiles lean C major, the counted ones C minor, as every musician would.
    const std::array<float, 12> riff { 3, 0, 1, 0, 0, 1, 1, 3, 1, 0, 1, 0 };
    ASSERT_EQ (merok::bestKey (merok::keyScores (riff)), 0);
    ASSERT_EQ (merok::bestKey (merok::countedKeyScores (riff)), 12);

    merok::KeyDecision decision;
    std::array<float, 12> smoothed {};
    merok::KeyEstimate key;
    EXPECT_EQ (feedFrames (decision, smoothed, key, riff, 5.0), 0) << "the opening's key holds while the count is young";
    EXPECT_EQ (feedFrames (decision, smoothed, key, riff, 25.0), 12) << "the count names C minor";
    EXPECT_EQ (feedFrames (decision, smoothed, key, chromaOfKey (7), 30.0), 7) << "then G major takes over";
}

TEST (KeyDecision, afterAPauseTheNextPiecesKeyShowsAtOnceAndAPieceThatGoesOnKeepsItsKey)
{
    struct Case
    {
        const char* name;
        double pauseSeconds;
        int then;
        double seconds;
        int shownAtEnd;
    };
    const Case cases[] {
        { "a 2 s pause, then A-flat minor for 4 s", 2.0, 20, 4.0, 20 },
        { "no pause, then A-flat minor for 4 s", 0.0, 20, 4.0, 0 },
        { "a 0.5 s pause, then A-flat minor for 4 s", 0.5, 20, 4.0, 0 },
        { "a 2 s pause, then C major again for 20 s", 2.0, 0, 20.0, 0 },
        { "a 2 s pause, then G major (V) for 0.5 s", 2.0, 7, 0.5, 0 },
    };

    for (const auto& c : cases)
    {
        merok::KeyDecision decision;
        std::array<float, 12> smoothed {};
        merok::KeyEstimate key;
        ASSERT_EQ (feedFrames (decision, smoothed, key, chromaOfKey (0), 30.0), 0) << c.name;
        if (c.pauseSeconds > 0.0)
        {
            EXPECT_EQ (feedFrames (decision, smoothed, key, {}, c.pauseSeconds), 0) << "the key is kept through the pause";
        }
        EXPECT_EQ (feedFrames (decision, smoothed, key, chromaOfKey (c.then), c.seconds), c.shownAtEnd) << "C major, then " << c.name;
    }
}

TEST (KeyDecision, soundWhosePeaksDoNotStandClearShowsNoKeyWhateverItsChroma)
{
    // The chroma of a clear C major key: a key when its peaks are tonal, none when they are not.
    const auto chroma = chromaOfKey (0);
    struct Case { float tonalShare; bool shown; };
    for (const auto& c : { Case { 1.0f, true }, Case { 0.02f, true }, Case { 0.01f, false }, Case { 0.0f, false } })
    {
        // A second of searches: a key shows only once some music has been heard.
        merok::KeyDecision decision;
        merok::KeyEstimate key { 4, false, 0.9f };
        for (int search = 0; search < 5; ++search)
            key = decision.decide (chroma, c.tonalShare, key, 0.2f);
        EXPECT_EQ (key.confidence > 0.05f, c.shown) << "tonal share " << c.tonalShare;
        if (! c.shown)
        {
            EXPECT_EQ (key.tonic, 4) << "the key is kept while none is shown";
        }
    }
}
