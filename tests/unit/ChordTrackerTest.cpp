/*
 * Checks the chord tracker from its bin tables up to rendered instruments. Samples go in through
 * push or pushBlock, the tracker analyses a window after each hop of decimated input, and the
 * tests read currentChord, where -1 means no chord. Hop positions in input samples depend on the
 * decimation, so the tests that need them work them out after prepare.
 */
#include "analysis/ChordNames.h"
#include "analysis/ChordTracker.h"
#include "TestAudio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using merok::chords::Tracker;
using namespace ardix::test;

namespace
{
    // Pushes the samples from `from` up to but not including `to`. The end is clamped to the
    // buffer, so the default takes everything that is left.
    void feed (Tracker& tracker, const std::vector<float>& samples, size_t from = 0, size_t to = SIZE_MAX)
    {
        for (size_t i = from; i < std::min (to, samples.size()); ++i)
            tracker.push (samples[i]);
    }
}

// At 44.1 kHz the decimated rate is 11025 Hz, so a bin of the 4096-point spectrum is 2.69 Hz wide:
// bin 22 lies at 59.2 Hz, nearest to A#, and bin 667 at 1795 Hz, nearest to A. A negative pitch
// class marks an unused bin, and some lie inside the range too: 457 of the 646 bins from 22 to 667
// count.
TEST (ChordTracker, binTablesAndDecimationFollowTheRate)
{
    Tracker tracker;
    tracker.prepare (44100.0);
    EXPECT_EQ (tracker.getDecimation(), 4);

    int counted = 0, bass = 0, first = -1, last = -1, highestBass = -1;
    for (int i = 1; i < 2048; ++i)
    {
        if (tracker.binPitchClass (i) < 0)
            continue;
        ++counted;
        if (first < 0) first = i;
        last = i;
        if (tracker.binIsBass (i)) { ++bass; highestBass = i; }
    }
    EXPECT_EQ (counted, 457);
    EXPECT_EQ (first, 22);
    EXPECT_EQ (tracker.binPitchClass (22), 10);
    EXPECT_EQ (last, 667);
    EXPECT_EQ (tracker.binPitchClass (667), 9);
    EXPECT_EQ (bass, 43);
    EXPECT_NEAR (highestBass * 11025.0 / 4096.0, 218.0, 0.05);

    // The expected factors fit the rate divided by 11025 and rounded: 96000 gives 8.7, so 9, and
    // 8000 gives 0.73, so 1.
    for (auto [rate, decimation] : { std::pair { 48000.0, 4 }, { 96000.0, 9 }, { 8000.0, 1 } })
    {
        tracker.prepare (rate);
        EXPECT_EQ (tracker.getDecimation(), decimation) << rate;
    }
}

TEST (ChordTracker, namesEveryTriadOfSyntheticTones)
{
    Tracker tracker;
    for (int code = 0; code < 24; ++code)
    {
        // Preparing again must drop the previous triad, as the one tracker serves all 24 codes.
        // Two seconds hold ten full hops of 8192 samples.
        tracker.prepare (44100.0);
        feed (tracker, triadTones (code, 2.0));
        EXPECT_EQ (tracker.currentChord(), code) << merok::chords::chordName (code, false);
    }
}

TEST (ChordTracker, firstChordNeedsTwoAnalysesAndTwoSilentAnalysesClearIt)
{
    Tracker tracker;
    tracker.prepare (44100.0);
    // At 44.1 kHz this is 2048 * 4 = 8192 samples. Feeding exact multiples keeps each feed ending
    // on an analysis, so the silence below starts at a window's middle.
    const int analysis = 2048 * tracker.getDecimation();   // input samples per analysis
    const auto c = triadTones (0, 10.0);

    std::vector<int> afterEach;
    for (int a = 0; a < 6; ++a)
    {
        feed (tracker, c, (size_t) (a * analysis), (size_t) ((a + 1) * analysis));
        afterEach.push_back (tracker.currentChord());
    }
    // The smoothed chroma starts from zero: the first window is half silence, the chord shows at the third.
    EXPECT_EQ (afterEach, (std::vector<int> { -1, -1, 0, 0, 0, 0 }));

    // One fully silent window between loud ones changes nothing; two in a row clear the chord.
    const std::vector<float> silence ((size_t) analysis * 3, 0.0f);
    feed (tracker, silence, 0, (size_t) analysis * 2);   // windows: half silent, then silent once
    EXPECT_EQ (tracker.currentChord(), 0);
    feed (tracker, silence, 0, (size_t) analysis);        // silent a second time
    EXPECT_EQ (tracker.currentChord(), -1);
}

// The tracker may change its chord only at hop boundaries counted from prepare, wherever the
// caller's blocks begin and end. A block that spans a boundary must therefore be analysed in its
// middle, on the same samples as when pushed singly.
TEST (ChordTracker, anyPartitionOfTheSameAudioGivesTheSameChordsAtTheSameSamples)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        // Triads, a silence long enough to clear, and triads again: several changes of each kind.
        std::vector<float> audio;
        for (const int code : { 0, 21, 5, -1, 7, 15, 3, 22 })
        {
            const auto part = code >= 0 ? triadTones (code, 1.6, rate) : std::vector<float> ((size_t) (1.6 * rate), 0.0f);
            audio.insert (audio.end(), part.begin(), part.end());
        }

        // The reference: one sample at a time, the chord read after every hop.
        Tracker reference;
        reference.prepare (rate);
        const size_t hop = (size_t) (Tracker::hopSize * reference.getDecimation());
        // Entry k is the chord after k complete hops; entry 0 is the state before the first one.
        std::vector<int> chordAfterHops { -1 };
        for (size_t i = 0; i < audio.size(); ++i)
        {
            reference.push (audio[i]);
            if ((i + 1) % hop == 0)
                chordAfterHops.push_back (reference.currentChord());
        }
        // Repeats are collapsed to prove that the reference passes through each chord and the
        // silence in order. A reference stuck on one chord would make the comparisons below say
        // little.
        std::vector<int> shown;
        for (auto code : chordAfterHops)
            if (shown.empty() || shown.back() != code)
                shown.push_back (code);
        ASSERT_EQ (shown, (std::vector<int> { -1, 0, 21, 5, -1, 7, 15, 3, 22 })) << rate;

        struct Partition { const char* name; std::function<size_t (juce::Random&)> nextSize; };
        const Partition partitions[] {
            { "blocks of 64", [] (juce::Random&) { return (size_t) 64; } },
            { "blocks of 1", [] (juce::Random&) { return (size_t) 1; } },
            { "blocks of one hop and 7", [hop] (juce::Random&) { return hop + 7; } },
            { "random blocks of 1 to 5000", [] (juce::Random& r) { return (size_t) r.nextInt ({ 1, 5001 }); } },
            { "the whole audio at once", [&audio] (juce::Random&) { return audio.size(); } },
        };

        for (const auto& partition : partitions)
        {
            Tracker tracker;
            tracker.prepare (rate);
            // The fixed seed gives the same block sizes on each run, so a failure can be repeated.
            juce::Random random (7);
            for (size_t start = 0; start < audio.size();)
            {
                // The last block is cut to what remains. Each size is at least 1, so the loop
                // ends.
                const auto n = std::min (partition.nextSize (random), audio.size() - start);
                tracker.pushBlock (audio.data() + start, (int) n);
                start += n;
                // The division rounds down to the hops completed so far: at 44.1 kHz, after 8199
                // samples it picks entry 1, the chord set at sample 8192.
                ASSERT_EQ (tracker.currentChord(), chordAfterHops[start / hop])
                    << partition.name << " at " << rate << " Hz, after sample " << start;
            }
        }
    }
}

TEST (ChordTracker, namesEveryTriadRenderedWithGeneralMidiInstruments)
{
    TempFolder temp;
    constexpr double chordBeats = 6.0, gapBeats = 2.0, bpm = 120.0;
    const std::pair<const char*, int> instruments[] { { "piano", 0 }, { "guitar", 25 }, { "strings", 48 }, { "organ", 19 } };

    // One success among the four instruments is enough for a triad; no single instrument has to
    // yield all 24.
    std::array<bool, 24> namedOnce {};
    for (const auto& [name, program] : instruments)
    {
        Part part { program, {} };
        for (int code = 0; code < 24; ++code)
        {
            // C (0) gives 55 + 5 = 60, G (7) gives 55 and F# (6) gives 66, which keeps the roots
            // within one octave.
            const int root = 55 + (code % 12 + 5) % 12;   // roots G3..F#4, root position
            const double start = code * (chordBeats + gapBeats);
            for (int midi : { root, root + (code < 12 ? 4 : 3), root + 7 })
                part.notes.push_back ({ start, chordBeats, midi, 90 });
            part.notes.push_back ({ start, chordBeats, root - 12, 90 });
        }
        const auto audio = renderMidi ({ part }, bpm, temp.folder, name);
        ASSERT_FALSE (audio.empty()) << name;

        const int samplesPerBeat = (int) (44100.0 * 60.0 / bpm);
        Tracker tracker;
        for (int code = 0; code < 24; ++code)
        {
            // A fresh start for each chord, so the name comes from its own three seconds (six
            // beats at 120 bpm) and not from the chord before. The two-beat gap leaves room for
            // notes to ring out.
            tracker.prepare (44100.0);
            const auto start = (size_t) (code * (chordBeats + gapBeats) * samplesPerBeat);
            feed (tracker, audio, start, start + (size_t) (chordBeats * samplesPerBeat));
            namedOnce[(size_t) code] = namedOnce[(size_t) code] || tracker.currentChord() == code;
        }
    }

    for (int code = 0; code < 24; ++code)
        EXPECT_TRUE (namedOnce[(size_t) code]) << merok::chords::chordName (code, false) << " was never named";
}

