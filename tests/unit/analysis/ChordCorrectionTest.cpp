/*
 * Checks the triad score correction in two ways: directly on made-up pitch-class profiles, and by
 * its effect on the chords that a tracker names from rendered audio. The first test needs no audio
 * and compares corrections before and after a rotation. The second renders all twelve minor chords
 * into one recording and gives each stretch to a tracker of its own.
 */
#include "analysis/ChordCorrection.h"
#include "analysis/ChordNames.h"
#include "analysis/ChordTracker.h"
#include "TestAudio.h"

#include <gtest/gtest.h>

#include <random>

using namespace ardix::test;

namespace
{
std::array<float, 12> rotated (const std::array<float, 12>& v, int by)
{
    std::array<float, 12> r {};
    for (int p = 0; p < 12; ++p)
        r[(size_t) ((p + by) % 12)] = v[(size_t) p];
    return r;
}
}

TEST (ChordCorrection, aTransposedChordGetsTheTransposedCorrection)
{
    std::mt19937 random (7);
    std::uniform_real_distribution<float> level (0.0f, 1.0f);
    std::array<float, 12> chroma {}, bass {}, upper {};
    for (size_t p = 0; p < 12; ++p)
    {
        chroma[p] = level (random);
        bass[p] = level (random) / 6.0f;
        upper[p] = level (random);
    }

    std::array<float, 24> original {};
    merok::chords::correctTriadScores (chroma, bass, upper, original);
    float largest = 0.0f;
    for (auto x : original)
        largest = std::max (largest, std::abs (x));
    // A correction of all zeros would pass every comparison below, so it is ruled out first.
    ASSERT_GT (largest, 0.01f) << "the correction does something";

    for (int by = 1; by < 12; ++by)
    {
        std::array<float, 24> moved {};
        merok::chords::correctTriadScores (rotated (chroma, by), rotated (bass, by), rotated (upper, by), moved);
        for (int code = 0; code < 24; ++code)
        {
            // The root wraps within its mode: code 22 moved up by 3 becomes (10 + 3) % 12 + 12 =
            // 13, still minor.
            const int movedCode = (code % 12 + by) % 12 + (code >= 12 ? 12 : 0);
            EXPECT_NEAR (moved[(size_t) movedCode], original[(size_t) code], 1e-5f) << merok::chords::chordName (code, false) << " up " << by;
        }
    }
}

// An accordion comping over a tuba: the tuba's loud 5th harmonic sounds the major third of the
// minor chord on it, and the reeds' own harmonics add theirs. Without the correction, 6 of the
// 12 minor chords read major; with it, none.
TEST (ChordCorrection, minorChordsOfAnAccordionOverATubaAreNamedMinor)
{
    TempFolder temp;
    constexpr double chordBeats = 4.0, gapBeats = 2.0, bpm = 120.0;
    Part reeds { 21, {} }, tuba { 58, {}, 1 };
    for (int root = 0; root < 12; ++root)
    {
        const int low = 55 + (root + 5) % 12;   // G3..F#4, root position
        const double start = root * (chordBeats + gapBeats);
        for (double beat = 0.5; beat < chordBeats; beat += 1.0)   // on the off-beats
            for (int midi : { low, low + 3, low + 7 })
                reeds.notes.push_back ({ start + beat, 0.35, midi, 70 });
        // Two octaves under the reeds' root, the 5th harmonic falls about 28 semitones up, at low
        // + 4, against the reeds' minor third at low + 3.
        tuba.notes.push_back ({ start, chordBeats, low - 24, 88 });
    }
    const auto audio = renderMidi ({ reeds, tuba }, bpm, temp.folder, "accordion");
    ASSERT_FALSE (audio.empty());

    const int samplesPerBeat = (int) (44100.0 * 60.0 / bpm);
    juce::StringArray namedMinor;
    for (int root = 0; root < 12; ++root)
    {
        // A fresh tracker for each root, so that no chord held or third heard earlier can sway the
        // reading.
        merok::chords::Tracker tracker;
        tracker.prepare (44100.0);
        const auto start = (size_t) (root * (chordBeats + gapBeats) * samplesPerBeat);
        const auto end = start + (size_t) (chordBeats * samplesPerBeat);
        int minorShown = 0, shown = 0;
        for (size_t at = start; at + 512 <= end; at += 512)
        {
            tracker.pushBlock (audio.data() + at, 512);
            if (at >= start + (size_t) samplesPerBeat)   // from the second stab on
            {
                ++shown;
                minorShown += tracker.currentChord() == root + 12 ? 1 : 0;
            }
        }
        // A chord has 172 whole blocks, of which the 128 starting after the first beat count; more
        // than 115 must show the minor chord. Readings of no chord count against it.
        if (minorShown > shown * 9 / 10)
            namedMinor.add (merok::chords::chordName (root + 12, false));
    }
    EXPECT_GE (namedMinor.size(), 11) << "named minor: " << namedMinor.joinIntoString (" ");
}
