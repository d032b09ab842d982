/*
 * Takes the rendered pieces of the key test set one by one, asks for the key published after each
 * piece's audio and compares it with the piece's key code. The tallies then bound the share of
 * wrong keys and how many errors lie a fifth too high.
 */
#include "analysis/HarmonyTracker.h"
#include "analysis/ResultPublication.h"
#include "KeyTestSet.h"
#include "TrackerFeed.h"

#include <gtest/gtest.h>

using namespace ardix::test;

namespace
{
    bool isAFifthAbove (int found, int expected)
    {
        // Codes below 12 are major and the rest minor, so both must share the mode. Expected 9
        // gives (9 + 7) % 12 = 4.
        return found >= 0 && (found >= 12) == (expected >= 12) && found % 12 == (expected % 12 + 7) % 12;
    }
}

TEST (KeyAccuracy, renderedPiecesInAll24KeysAreNamedRightAndErrorsDoNotLeanAFifthUp)
{
    TempFolder temp;
    int right = 0, wrong = 0, fifthAbove = 0;
    juce::StringArray errors;

    for (const auto& piece : keyTestSet())
    {
        const auto audio = renderMidi (piece.parts, piece.bpm, temp.folder, piece.name);
        ASSERT_FALSE (audio.empty()) << "fluidsynth could not render " << piece.name;

        const int found = keyPublishedAfter (audio);
        if (found == piece.keyCode)
            ++right;
        else
        {
            ++wrong;
            fifthAbove += isAFifthAbove (found, piece.keyCode) ? 1 : 0;
            errors.add (piece.name + " read as " + juce::String (found));
        }
    }

    const int total = right + wrong;
    std::printf ("key accuracy: %d of %d right (%.0f %%), %d of %d errors a fifth above\n",
                 right, total, 100.0 * right / total, fifthAbove, wrong);
    if (! errors.isEmpty())
        std::printf ("  %s\n", errors.joinIntoString (", ").toRawUTF8());

    EXPECT_GE (right * 10, total * 9);
    // With no error, 0 < 1 passes; of six errors only one may be a fifth above.
    EXPECT_LT (fifthAbove * 3, juce::jmax (1, wrong));
}
