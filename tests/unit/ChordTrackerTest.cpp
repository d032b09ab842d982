#include "analysis/ChordDecision.h"
#include "analysis/ChordNames.h"
#include "analysis/ChordTracker.h"
#include "processor/KeyProcessor.h"
#include "TestAudio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using merok::chords::ChordDecision;
using merok::chords::Tracker;
using namespace ardix::test;

namespace
{
    constexpr int unchanged = ChordDecision::unchanged;

    std::array<float, 24> scoresWith (std::initializer_list<std::pair<int, float>> values)
    {
        std::array<float, 24> scores {};
        for (auto [code, score] : values)
            scores[(size_t) code] = score;
        return scores;
    }

    double noteHz (int midi) { return 440.0 * std::pow (2.0, (midi - 69) / 12.0); }

    /** A triad of harmonic tones with its root an octave below, as a mono signal. */
    std::vector<float> triadTones (int chordCode, double seconds, double rate = 44100.0)
    {
        const int root = 48 + chordCode % 12;
        const int third = root + (chordCode < 12 ? 4 : 3);
        std::vector<float> out ((size_t) (seconds * rate), 0.0f);
        for (int midi : { root - 12, root, third, root + 7 })
            for (int harmonic = 1; harmonic <= 3; ++harmonic)
            {
                const double step = juce::MathConstants<double>::twoPi * noteHz (midi) * harmonic / rate;
                for (size_t i = 0; i < out.size(); ++i)
                    out[i] += 0.1f / (float) harmonic * (float) std::sin (step * (double) i);
            }
        return out;
    }

    void feed (Tracker& tracker, const std::vector<float>& samples, size_t from = 0, size_t to = SIZE_MAX)
    {
        for (size_t i = from; i < std::min (to, samples.size()); ++i)
            tracker.push (samples[i]);
    }
}

TEST (ChordNames, fixedNamesInBothLanguages)
{
    const char* en[] { "C", "C#", "D", "Eb", "E", "F", "F#", "G", "G#", "A", "Bb", "B" };
    const char* fr[] { "Do", "Do#", "R\xc3\xa9", "Mib", "Mi", "Fa", "Fa#", "Sol", "Sol#", "La", "Sib", "Si" };
    for (int p = 0; p < 12; ++p)
    {
        EXPECT_EQ (merok::chords::nameOf (p, false), juce::String (en[p]));
        EXPECT_EQ (merok::chords::nameOf (p, true), juce::String (juce::CharPointer_UTF8 (fr[p])));
    }
    EXPECT_EQ (merok::chords::chordName (21, false), "Am");
    EXPECT_EQ (merok::chords::chordName (21, true), "La m");
    EXPECT_EQ (merok::chords::chordName (3, true), "Mib");
    EXPECT_EQ (merok::chords::chordName (-1, false), "");
    EXPECT_EQ (merok::chords::chordNameInKey (8, 3, false), "Ab");        // in E-flat major
    EXPECT_EQ (merok::chords::chordNameInKey (10, 0, true), "La#");       // C major writes sharps
    EXPECT_EQ (merok::chords::chordNameInKey (13, 18, false), "C#m");     // F-sharp minor
}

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

    for (auto [rate, decimation] : { std::pair { 48000.0, 4 }, { 96000.0, 9 }, { 8000.0, 1 } })
    {
        tracker.prepare (rate);
        EXPECT_EQ (tracker.getDecimation(), decimation) << rate;
    }
}

TEST (ChordDecision, changesOnlyOnTwoClearAgreeingAnalyses)
{
    struct Step { const char* what; std::array<float, 24> scores; bool silent; int published; };
    const auto c = scoresWith ({ { 0, 0.9f } });
    const auto am = scoresWith ({ { 0, 0.8f }, { 21, 0.9f } });
    const auto nearTie = scoresWith ({ { 0, 0.86f }, { 21, 0.89f } });
    const auto weak = scoresWith ({ { 7, 0.61f } });
    const auto tie = scoresWith ({ { 2, 0.8f }, { 14, 0.8f } });

    const std::vector<std::vector<Step>> sequences {
        { { "first C", c, false, unchanged }, { "second C", c, false, 0 }, { "C again", c, false, unchanged } },
        { { "weak G", weak, false, unchanged }, { "weak G", weak, false, unchanged } },
        { { "C", c, false, unchanged }, { "C", c, false, 0 },
          { "Am", am, false, unchanged }, { "near tie", nearTie, false, unchanged }, { "Am", am, false, unchanged }, { "Am", am, false, 21 } },
        { { "C", c, false, unchanged }, { "C", c, false, 0 }, { "silent", {}, true, unchanged }, { "C", c, false, unchanged },
          { "silent", {}, true, unchanged }, { "silent", {}, true, -1 } },
        { { "C", c, false, unchanged }, { "C", c, false, 0 }, { "Am", am, false, unchanged }, { "silent", {}, true, unchanged },
          { "silent", {}, true, -1 } },
        { { "silent", {}, true, unchanged }, { "D/Dm tie", tie, false, unchanged }, { "D/Dm tie", tie, false, 2 } },
    };

    for (const auto& sequence : sequences)
    {
        ChordDecision decision;
        for (const auto& step : sequence)
        {
            const int published = step.silent ? decision.afterSilence() : decision.afterScores (step.scores);
            EXPECT_EQ (published, step.published) << step.what;
        }
    }
}

TEST (ChordTracker, namesEveryTriadOfSyntheticTones)
{
    Tracker tracker;
    for (int code = 0; code < 24; ++code)
    {
        tracker.prepare (44100.0);
        feed (tracker, triadTones (code, 2.0));
        EXPECT_EQ (tracker.currentChord(), code) << merok::chords::chordName (code, false);
    }
}

TEST (ChordTracker, firstChordNeedsTwoAnalysesAndTwoSilentAnalysesClearIt)
{
    Tracker tracker;
    tracker.prepare (44100.0);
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
        std::vector<int> chordAfterHops { -1 };
        for (size_t i = 0; i < audio.size(); ++i)
        {
            reference.push (audio[i]);
            if ((i + 1) % hop == 0)
                chordAfterHops.push_back (reference.currentChord());
        }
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
            juce::Random random (7);
            for (size_t start = 0; start < audio.size();)
            {
                const auto n = std::min (partition.nextSize (random), audio.size() - start);
                tracker.pushBlock (audio.data() + start, (int) n);
                start += n;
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

    std::array<bool, 24> namedOnce {};
    for (const auto& [name, program] : instruments)
    {
        Part part { program, {} };
        for (int code = 0; code < 24; ++code)
        {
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
            tracker.prepare (44100.0);
            const auto start = (size_t) (code * (chordBeats + gapBeats) * samplesPerBeat);
            feed (tracker, audio, start, start + (size_t) (chordBeats * samplesPerBeat));
            namedOnce[(size_t) code] = namedOnce[(size_t) code] || tracker.currentChord() == code;
        }
    }

    for (int code = 0; code < 24; ++code)
        EXPECT_TRUE (namedOnce[(size_t) code]) << merok::chords::chordName (code, false) << " was never named";
}

TEST (KeyProcessor, publishesTheChordEveryBlockAndLagsItBy19661SamplesAt44100)
{
    merok::KeyProcessor p;
    for (auto [rate, latency] : { std::pair { 44100.0, 19661LL }, { 48000.0, 19661LL }, { 96000.0, 44237LL } })
    {
        p.prepareToPlay (rate, 512);
        EXPECT_EQ (p.chordLatency, latency) << rate;
    }

    p.prepareToPlay (44100.0, 512);
    const auto am = triadTones (21, 3.0);
    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    for (size_t start = 0; start + 512 <= am.size(); start += 512)
    {
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, am.data() + start, 512);
        p.processBlock (block, midi);
    }
    EXPECT_EQ (p.chordCode.load(), 21);
}
