/*
 * Feeds made-up chromas to the key search and the key decision: a flat one, an empty one and the
 * profile of each of the 24 keys.
 */
#include "analysis/KeyDecision.h"
#include "analysis/KeySearch.h"

#include <gtest/gtest.h>

TEST (KeySearch, tiesKeepTheEarlierTrialAndAnEmptyChromaKeepsTheKeyWithNoConfidence)
{
    std::array<float, 12> flat;
    flat.fill (1.0f);   // every score is 0: C major is the first trial
    EXPECT_EQ (merok::bestKey (merok::keyScores (flat)), 0);

    std::array<float, 12> empty {};
    merok::KeyDecision decision;
    // The key handed in comes back with its tonic and mode; only the confidence of 0.7 falls to 0.
    const auto kept = decision.decide (empty, 1.0f, { 5, true, 0.7f }, 0.2f);
    EXPECT_EQ (kept.tonic, 5);
    EXPECT_TRUE (kept.minor);
    EXPECT_EQ (kept.confidence, 0.0f);
}

TEST (KeySearch, rotatedProfilesAreFoundWithFullConfidence)
{
    for (int key = 0; key < 24; ++key)
    {
        const auto& profile = key < 12 ? merok::majorProfile : merok::minorProfile;
        std::array<float, 12> chroma {};
        // For key 14 the minor profile starts at pitch class 2. The constant 3 does not alter a
        // correlation.
        for (int i = 0; i < 12; ++i)
            chroma[(size_t) ((i + key) % 12)] = profile[(size_t) i] + 3.0f;

        const auto scores = merok::keyScores (chroma);
        EXPECT_EQ (merok::bestKey (scores), key);
        EXPECT_FLOAT_EQ (merok::confidenceOf (scores[(size_t) key]), 1.0f);
    }
}
