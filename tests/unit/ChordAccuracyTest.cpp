#include "analysis/ChordNames.h"
#include "analysis/ChordTracker.h"
#include "processor/ChordCells.h"
#include "TestAudio.h"

#include <gtest/gtest.h>

using namespace ardix::test;

namespace
{
    struct Progression
    {
        const char* name;
        int program;
        double bpm;
        std::vector<int> chords;   // chord codes, one bar each
    };

    std::vector<Part> partsFor (const Progression& p, int bars)
    {
        Part upper { p.program, {} }, bass { 33, {}, 1 };
        for (int bar = 0; bar < bars; ++bar)
        {
            const int code = p.chords[(size_t) bar % p.chords.size()];
            const int root = 55 + (code % 12 + 5) % 12;
            const double start = bar * 4.0;
            for (int beat = 0; beat < 4; beat += 2)   // struck twice a bar
                for (int midi : { root, root + (code < 12 ? 4 : 3), root + 7 })
                    upper.notes.push_back ({ start + beat, 2.0, midi, 80 });
            bass.notes.push_back ({ start, 4.0, root - 12, 90 });
        }
        return { upper, bass };
    }
}

// Measures how often the published chord matches the chord being played, after the first two
// seconds, as heard (the panel against the music) and shifted back by the reported latency
// (as the chord cells are filed along the timeline).
TEST (ChordAccuracy, renderedProgressionsAreMostlyNamedRight)
{
    const std::vector<Progression> progressions {
        { "pop-piano-C", 0, 120.0, { 0, 19, 17, 5 } },              // C G Am F
        { "ballad-epiano-Eb", 4, 80.0, { 3, 12, 8, 10 } }, // Eb Cm Ab Bb
        { "folk-guitar-D", 25, 110.0, { 2, 7, 9, 2 } },             // D G A D
        { "minor-strings-Am", 48, 90.0, { 21, 14, 16, 21 } },       // Am Dm Em Am
        { "organ-F#m", 16, 100.0, { 18, 14, 9, 16 } },              // F#m D A E
        { "jazzy-vibes-Bb", 11, 130.0, { 10, 19, 12, 5 } },         // Bb Gm Cm F
    };

    TempFolder temp;
    constexpr int bars = 12;
    double heardRight = 0.0, filedRight = 0.0, counted = 0.0;

    for (const auto& p : progressions)
    {
        const auto audio = renderMidi (partsFor (p, bars), p.bpm, temp.folder, p.name);
        ASSERT_FALSE (audio.empty()) << p.name;

        merok::chords::Tracker tracker;
        tracker.prepare (44100.0);
        const double barSamples = 4.0 * 60.0 / p.bpm * 44100.0;
        const auto latency = merok::chordLatencySamples (tracker.getDecimatedRate(), 44100.0);
        const auto truthAt = [&] (std::int64_t sample)
        {
            const auto bar = (std::int64_t) ((double) sample / barSamples);
            return bar < bars ? p.chords[(size_t) bar % p.chords.size()] : -1;
        };

        int right = 0, rightFiled = 0, total = 0;
        for (size_t i = 0; i < audio.size(); ++i)
        {
            tracker.push (audio[i]);
            const auto t = (std::int64_t) i;
            if (i % 512 != 511 || t < 2 * 44100 || truthAt (t) < 0)
                continue;

            const int shown = tracker.currentChord();
            ++total;
            right += shown == truthAt (t) ? 1 : 0;
            rightFiled += (t - latency >= 0 && shown == truthAt (t - latency)) ? 1 : 0;
        }

        std::printf ("%-18s heard %3.0f %%, filed %3.0f %%\n", p.name, 100.0 * right / total, 100.0 * rightFiled / total);
        heardRight += right;
        filedRight += rightFiled;
        counted += total;
    }

    std::printf ("chord accuracy: %.0f %% as heard, %.0f %% along the timeline\n",
                 100.0 * heardRight / counted, 100.0 * filedRight / counted);
    EXPECT_GT (heardRight / counted, 0.6);
    EXPECT_GT (filedRight / counted, 0.85);
}
