#include "analysis/ChordFold.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using merok::chords::foldNotes;
using merok::chords::NotePeaks;

namespace
{
NotePeaks peaksOf (std::initializer_list<std::pair<int, float>> notes)
{
    NotePeaks peaks;
    for (auto [note, magnitude] : notes)
    {
        peaks.magnitude[(size_t) note] = magnitude;
        peaks.loudest = std::max (peaks.loudest, magnitude);
    }
    return peaks;
}
}

TEST (ChordFold, aNoteThatHasFadedSinceTheFrameBeforeCountsLessThanOneThatHasJustStarted)
{
    // A minor (A2 in the bass, A3 C4 E4) while the G4 of the chord before rings on.
    const auto now = peaksOf ({ { 45, 1.0f }, { 57, 0.5f }, { 60, 0.5f }, { 64, 0.5f }, { 67, 0.5f } });
    const auto alone = foldNotes (now, NotePeaks {});

    // Nothing before, or the same notes as loud: the fold is the same.
    EXPECT_EQ (foldNotes (now, now).chroma, alone.chroma);
    EXPECT_EQ (foldNotes (now, peaksOf ({ { 45, 0.5f }, { 60, 0.1f } })).chroma, alone.chroma) << "notes that grew";

    // G4 at twice its magnitude a frame before counts by the square root of its fall; however
    // far it fell, by at least half.
    const auto ringing = foldNotes (now, peaksOf ({ { 67, 1.0f } }));
    EXPECT_FLOAT_EQ (ringing.chroma[7], alone.chroma[7] * std::sqrt (0.5f));
    EXPECT_EQ (ringing.chroma[9], alone.chroma[9]);
    EXPECT_FLOAT_EQ (foldNotes (now, peaksOf ({ { 67, 50.0f } })).chroma[7], alone.chroma[7] * 0.5f);

    // The bass counts its notes in the same way.
    EXPECT_FLOAT_EQ (foldNotes (now, peaksOf ({ { 45, 4.0f } })).bass[9], alone.bass[9] * 0.5f);
}
