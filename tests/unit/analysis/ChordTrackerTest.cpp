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
    // Successive calls form one continuous stream for the tracker, with no reset between them; the
    // default end is cut to the length of the samples.
    void feed (Tracker& tracker, const std::vector<float>& samples, size_t from = 0, size_t to = SIZE_MAX)
    {
        for (size_t i = from; i < std::min (to, samples.size()); ++i)
            tracker.push (samples[i]);
    }

    /** MIDI notes held for `seconds` at 44.1 kHz, each with its 2nd and 3rd harmonics. */
    std::vector<float> notesWithHarmonics (const std::vector<int>& notes, double seconds)
    {
        std::vector<float> audio ((size_t) (44100 * seconds), 0.0f);
        for (int midi : notes)
            for (int harmonic = 1; harmonic <= 3; ++harmonic)
            {
                // MIDI 69 is 440 Hz. Note 60 gives about 261.6, 523.3 and 784.9 Hz at amplitudes
                // 0.1, 0.05 and 0.033, so five notes together stay below 0.92.
                const double hz = 440.0 * std::pow (2.0, (midi - 69) / 12.0) * harmonic;
                const auto part = tones ({ { hz, 0.1f / (float) harmonic } }, seconds);
                for (size_t i = 0; i < audio.size(); ++i)
                    audio[i] += part[i];
            }
        return audio;
    }

    /** Feeds the audio and returns the share of the readings after its first half second (one
        every 512 samples) that show `code`. */
    double shareShowing (Tracker& tracker, const std::vector<float>& audio, int code)
    {
        int readings = 0, right = 0;
        for (size_t i = 0; i < audio.size(); ++i)
        {
            tracker.push (audio[i]);
            if (i % 512 == 511 && i > 22050)
            {
                ++readings;
                right += tracker.currentChord() == code ? 1 : 0;
            }
        }
        return readings > 0 ? (double) right / readings : 0.0;
    }
}

TEST (ChordTracker, decimationFollowsTheRateAndKeepsWhatLiesAboveTheNewNyquistOut)
{
    Tracker tracker;
    // The output then runs at 11025, 12000, about 10667 and 8000 Hz. Dividing 96 kHz by 9 lands
    // nearer to 11025 Hz than dividing by 8, and a rate already below that isn't divided.
    for (auto [rate, decimation] : { std::pair { 44100.0, 4 }, { 48000.0, 4 }, { 96000.0, 9 }, { 8000.0, 1 } })
    {
        tracker.prepare (rate);
        EXPECT_EQ (tracker.getDecimation(), decimation) << rate;
    }

    // At 44.1 kHz the output runs at 11025 Hz: 10585 Hz would fold onto A4 (440 Hz), and 9000 Hz
    // onto 2025 Hz, where a plain average of four samples lets them through at -1 and -4 dB.
    const auto rmsOut = [] (double hz)
    {
        merok::chords::ChordDecimator decimator;
        decimator.prepare (4);
        const auto in = tones ({ { hz, 1.0f } }, 1.0);
        double sum = 0.0;
        int count = 0;
        // The first 100 outputs are left out so that the filter's start doesn't weigh on the
        // level; one second gives about 11025.
        decimator.push (in.data(), (int) in.size(), [&] (float y) { if (++count > 100) sum += (double) y * y; });
        return std::sqrt (sum / (count - 100));
    };
    EXPECT_NEAR (rmsOut (440.0), std::sqrt (0.5), 0.01);
    EXPECT_NEAR (rmsOut (1800.0), std::sqrt (0.5), 0.05);
    EXPECT_LT (rmsOut (10585.0), 5e-3);   // more than 40 dB down
    EXPECT_LT (rmsOut (9000.0), 5e-3);
}

TEST (ChordTracker, namesEveryTriadOfSyntheticTones)
{
    Tracker tracker;
    for (int code = 0; code < 24; ++code)
    {
        // Preparing again lets each triad be judged on its own instead of as a change from the one
        // before.
        tracker.prepare (44100.0);
        feed (tracker, triadTones (code, 2.0));
        EXPECT_EQ (tracker.currentChord(), code) << merok::chords::chordName (code, false);
    }
}

TEST (ChordTracker, aClearChordShowsWithinAFifthOfASecondAndSilenceClearsItWithinHalfASecond)
{
    Tracker tracker;
    tracker.prepare (44100.0);
    // Stops pushing at the sample where the chord appears, so the next call goes on from there;
    // 1.0e9 fails every limit if it never appears.
    const auto secondsUntil = [&tracker] (const std::vector<float>& audio, int code)
    {
        for (size_t i = 0; i < audio.size(); ++i)
        {
            tracker.push (audio[i]);
            if (tracker.currentChord() == code)
                return (double) (i + 1) / 44100.0;
        }
        return 1.0e9;
    };

    const auto c = triadTones (0, 2.0), am = triadTones (21, 2.0);
    EXPECT_LT (secondsUntil (c, 0), 0.2) << "C after silence";
    EXPECT_LT (secondsUntil (am, 21), 0.3) << "A minor after C";

    // A short gap changes nothing; a longer silence clears the chord.
    const std::vector<float> silence ((size_t) 44100, 0.0f);
    feed (tracker, am);
    // 4410 samples are a tenth of a second, a gap that A minor must outlast.
    feed (tracker, silence, 0, 4410);
    feed (tracker, am, 0, 4410);
    EXPECT_EQ (tracker.currentChord(), 21);
    feed (tracker, silence, 0, 22050);
    EXPECT_EQ (tracker.currentChord(), 21) << "kept through a quarter second of silence";
    EXPECT_LT (secondsUntil (silence, -1), 0.5);
}

TEST (ChordTracker, noiseSilenceAndLoneTonesShowNoChord)
{
    const std::pair<const char*, std::vector<float>> signals[] {
        { "white noise", noise (false, 6.0, 0.1f, 1) },
        { "loud white noise", noise (false, 6.0, 0.5f, 2) },
        { "pink noise", noise (true, 6.0, 0.1f, 3) },
        { "silence", std::vector<float> (44100 * 6, 0.0f) },
        { "445 Hz sine", tones ({ { 445.0, 0.3f } }, 6.0) },
        { "131 Hz sine", tones ({ { 130.8, 0.3f } }, 6.0) },
    };

    for (const auto& [name, audio] : signals)
    {
        Tracker tracker;
        tracker.prepare (44100.0);
        int readings = 0, none = 0;
        for (size_t i = 0; i < audio.size(); ++i)
        {
            tracker.push (audio[i]);
            // One reading per 512 samples gives 516 in 6 seconds. 490 must show no chord, so stray
            // chords may fill at most 26, about 0.3 s.
            if (i % 512 == 511)
            {
                ++readings;
                none += tracker.currentChord() < 0 ? 1 : 0;
            }
        }
        EXPECT_GE (none, readings * 95 / 100) << name << ": a chord on " << readings - none << " of " << readings << " readings";
    }
}

TEST (ChordTracker, seventhChordsShowAsTheirTriads)
{
    struct Case { const char* name; std::vector<int> notes; int triad; };
    const Case cases[] {
        { "C7", { 36, 60, 64, 67, 70 }, 0 },
        { "Am7", { 45, 57, 60, 64, 67 }, 21 },
        { "Cmaj7", { 36, 60, 64, 67, 71 }, 0 },
        { "Dm7", { 38, 62, 65, 69, 72 }, 14 },
        { "G7", { 43, 59, 62, 65, 67 }, 7 },
    };

    for (const auto& c : cases)
    {
        const auto audio = notesWithHarmonics (c.notes, 3.0);
        Tracker tracker;
        tracker.prepare (44100.0);
        EXPECT_GE (shareShowing (tracker, audio, c.triad), 0.95) << c.name << " shown as " << merok::chords::chordName (tracker.currentChord(), false);
    }
}

TEST (ChordTracker, aTriadOverItsThirdOrFifthInTheBassIsNamedAsTheTriad)
{
    // A bright bass (its first four harmonics, falling slowly) sounds the fifth above it as its
    // 3rd harmonic, so that A minor over a C bass also holds most of C major; but the upper notes
    // hold A minor's root, and C major's fifth is only that harmonic.
    struct Case
    {
        const char* name;
        int bass;
        std::vector<int> upper;
        int triad;
    };
    const Case cases[] {
        { "C/E", 40, { 64, 67, 72 }, 0 },
        { "C/G", 43, { 67, 72, 76 }, 0 },
        { "Am/C", 36, { 64, 69, 72 }, 21 },
        { "Am/E", 40, { 64, 69, 72 }, 21 },
        { "Ab/C", 36, { 60, 63, 68 }, 8 },
        { "Fm/Ab", 44, { 60, 65, 68 }, 17 },
    };

    for (const auto& c : cases)
    {
        auto audio = notesWithHarmonics (c.upper, 3.0);
        const double bassHz = 440.0 * std::pow (2.0, (c.bass - 69) / 12.0);
        for (int harmonic = 1; harmonic <= 4; ++harmonic)
        {
            const auto part = tones ({ { bassHz * harmonic, 0.2f / std::sqrt ((float) harmonic) } }, 3.0);
            for (size_t i = 0; i < audio.size(); ++i)
                audio[i] += part[i];
        }

        Tracker tracker;
        tracker.prepare (44100.0);
        EXPECT_GE (shareShowing (tracker, audio, c.triad), 0.95) << c.name << " shown as " << merok::chords::chordName (tracker.currentChord(), false);
    }
}

TEST (ChordTracker, aSuspendedChordKeepsTheChordShownAndANewChordStillShows)
{
    // C, then Csus4 and Csus2 (C and G with a fourth or a second in place of the third; without
    // a bass they read as F minor and G minor), Dsus4 and Asus2 (a suspension of another chord:
    // no triad of the 24 either), or F over an F bass.
    struct Case
    {
        const char* name;
        std::vector<int> notes;
        int shown;
    };
    const Case cases[] {
        { "Csus4 after C", { 60, 65, 67, 72 }, 0 },
        { "Csus2 after C", { 60, 62, 67, 74 }, 0 },
        { "Dsus4 after C", { 50, 62, 67, 69 }, 0 },
        { "Asus2 after C", { 45, 57, 59, 64 }, 0 },
        { "F after C", { 41, 60, 65, 69 }, 5 },
    };

    for (const auto& c : cases)
    {
        Tracker tracker;
        tracker.prepare (44100.0);
        feed (tracker, notesWithHarmonics ({ 36, 60, 64, 67 }, 1.0));
        ASSERT_EQ (tracker.currentChord(), 0) << c.name;

        EXPECT_EQ (shareShowing (tracker, notesWithHarmonics (c.notes, 2.0), c.shown), 1.0)
            << c.name << ": " << merok::chords::chordName (tracker.currentChord(), false) << " at the end";
    }
}

TEST (ChordTracker, aThirdInDoubtTakesTheModeOfTheThirdsPlayedBeforeItAndASoundingThirdItsOwn)
{
    // A and E over an A bass with a C# 20 dB below them: A major on its own, and after chords
    // that sound C# (A major, E major); A minor after chords that sound C (F major, C major).
    // With the C# only 6 dB below them it sounds: A major whatever came before.
    struct Case
    {
        const char* before;
        std::vector<std::vector<int>> chords;
        float thirdGain;
        int shown;
    };
    const std::vector<std::vector<int>> aAndE { { 45, 61, 64, 69 }, { 40, 59, 64, 68 } }, fAndC { { 41, 60, 65, 69 }, { 36, 60, 64, 67 } };
    const Case cases[] {
        { "nothing", {}, 0.1f, 9 },
        { "A and E", aAndE, 0.1f, 9 },
        { "F and C", fAndC, 0.1f, 21 },
        { "F and C, C# 6 dB down", fAndC, 0.5f, 9 },
        { "F, C# 6 dB down", { fAndC[0], fAndC[0] }, 0.5f, 9 },
    };

    const auto fifth = notesWithHarmonics ({ 45, 57, 64, 69 }, 1.0), third = notesWithHarmonics ({ 61 }, 1.0);
    for (const auto& c : cases)
    {
        auto fifthWithThird = fifth;
        for (size_t i = 0; i < third.size(); ++i)
            fifthWithThird[i] += c.thirdGain * third[i];

        Tracker tracker;
        tracker.prepare (44100.0);
        for (const auto& notes : c.chords)
            feed (tracker, notesWithHarmonics (notes, 1.5));
        feed (tracker, fifthWithThird);
        EXPECT_EQ (tracker.currentChord(), c.shown) << "after " << c.before << ": " << merok::chords::chordName (tracker.currentChord(), false);
    }
}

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
        // Entry k is the chord after k whole hops; entry 0 stands for the time before the first.
        std::vector<int> chordAfterHops { -1 };
        for (size_t i = 0; i < audio.size(); ++i)
        {
            reference.push (audio[i]);
            if ((i + 1) % hop == 0)
                chordAfterHops.push_back (reference.currentChord());
        }
        std::vector<int> shown;
        // Collapses repeats, to prove that the reference passes through every change before the
        // partitions are held to it.
        for (auto code : chordAfterHops)
            if (shown.empty() || shown.back() != code)
                shown.push_back (code);
        ASSERT_EQ (shown, (std::vector<int> { -1, 0, 21, 5, -1, 7, 15, 3, 22 })) << rate;

        struct Partition { const char* name; std::function<size_t (juce::Random&)> nextSize; };
        // A hop plus 7 moves each block end 7 samples further past a hop boundary, so blocks meet
        // the hops at shifting offsets.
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
            juce::Random random (7);
            for (size_t start = 0; start < audio.size();)
            {
                const auto n = std::min (partition.nextSize (random), audio.size() - start);
                tracker.pushBlock (audio.data() + start, (int) n);
                start += n;
                // The division rounds down to the hops completed so far: after one block of hop +
                // 7 samples it reads entry 1, as the 7 extra samples mustn't change the chord yet.
                ASSERT_EQ (tracker.currentChord(), chordAfterHops[start / hop])
                    << partition.name << " at " << rate << " Hz, after sample " << start;
            }
        }
    }
}

TEST (ChordTracker, namesEveryTriadRenderedWithGeneralMidiInstruments)
{
    TempFolder temp;
    // At 120 bpm a chord sounds for 3 seconds and the gap lasts 1.
    constexpr double chordBeats = 6.0, gapBeats = 2.0, bpm = 120.0;
    const std::pair<const char*, int> instruments[] { { "piano", 0 }, { "guitar", 25 }, { "strings", 48 }, { "organ", 19 } };

    std::array<bool, 24> namedOnce {};
    for (const auto& [name, program] : instruments)
    {
        Part part { program, {} };
        for (int code = 0; code < 24; ++code)
        {
            const int root = 55 + (code % 12 + 5) % 12;   // roots G3..F#4, root position
            const double start = code * (chordBeats + gapBeats);
            // The third lies 4 semitones up in major and 3 in minor: code 21 gives 57, 60 and 64,
            // over a bass of 45.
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
            tracker.prepare (44100.0);
            // A beat is 22050 samples, so code 2 starts at beat 16, sample 352800; the 132300
            // samples fed end before the gap.
            const auto start = (size_t) (code * (chordBeats + gapBeats) * samplesPerBeat);
            feed (tracker, audio, start, start + (size_t) (chordBeats * samplesPerBeat));
            // Only the chord shown at the end counts, and one instrument of the four is enough for
            // a triad to pass.
            namedOnce[(size_t) code] = namedOnce[(size_t) code] || tracker.currentChord() == code;
        }
    }

    for (int code = 0; code < 24; ++code)
        EXPECT_TRUE (namedOnce[(size_t) code]) << merok::chords::chordName (code, false) << " was never named";
}

