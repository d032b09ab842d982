/*
 * Checks key detection end to end: notes are rendered to audio through fluidsynth, and the key
 * published after that audio is compared with the key the notes are in. Chords and bass are laid
 * out in beats and played at 120 BPM, so eight bars of four beats last 16 s.
 */
#include "analysis/HarmonyTracker.h"
#include "TestAudio.h"
#include "TrackerFeed.h"

#include <gtest/gtest.h>

using namespace ardix::test;

namespace
{
    std::vector<Note> chordNotes (std::initializer_list<int> pitches, double start, double beats)
    {
        std::vector<Note> notes;
        for (auto p : pitches)
            notes.push_back ({ start, beats, p, 80 });
        return notes;
    }

    /** Block chords, one per bar, with the root in the bass, over `bars` bars. */
    std::vector<Part> progression (const std::vector<std::vector<int>>& chords, int bars, int program)
    {
        Part upper { program, {} }, bass { 32, {}, 1 };   // acoustic bass
        for (int bar = 0; bar < bars; ++bar)
        {
            // Chords repeat when the bars outnumber them: with four chords, bar 5 takes chord 5 %
            // 4 = 1. The list must not be empty, and a chord needs three pitches.
            const auto& chord = chords[(size_t) bar % chords.size()];
            auto notes = chordNotes ({ chord[0], chord[1], chord[2] }, bar * 4.0, 4.0);
            upper.notes.insert (upper.notes.end(), notes.begin(), notes.end());
            bass.notes.push_back ({ bar * 4.0, 2.0, chord[0] - 24, 90 });
            bass.notes.push_back ({ bar * 4.0 + 2.0, 2.0, chord[0] - 24, 80 });
        }
        return { upper, bass };
    }
}

TEST (RenderedMusic, heldTriadsAndShortProgressionsGiveTheirKey)
{
    TempFolder temp;

    struct Case { const char* name; std::vector<Part> parts; int key; };
    // The expected codes put D major at 2, its tonic's pitch class, and A minor at 12 + 9 = 21.
    const std::vector<Case> cases {
        { "held-c-major-piano", { Part { 0, chordNotes ({ 60, 64, 67 }, 0.0, 16.0) } }, 0 },
        { "d-major-I-IV-V-I-piano", progression ({ { 62, 66, 69 }, { 67, 71, 74 }, { 69, 73, 76 }, { 62, 66, 69 } }, 8, 0), 2 },
        { "a-minor-i-iv-V-i-strings", progression ({ { 57, 60, 64 }, { 62, 65, 69 }, { 64, 68, 71 }, { 57, 60, 64 } }, 8, 48), 21 },
    };

    for (const auto& c : cases)
    {
        const auto audio = renderMidi (c.parts, 120.0, temp.folder, c.name);
        ASSERT_FALSE (audio.empty()) << "fluidsynth could not render " << c.name;
        EXPECT_EQ (keyPublishedAfter (audio), c.key) << c.name;
    }
}
