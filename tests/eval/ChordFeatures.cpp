// ardix_chord_features: writes what the chord tracker scores in every analysis of a chord test
// set, with the chord sounding then, for tools/chord-correction/fit.py to fit the correction of
// the triad scores.
//
//     build/tests/eval/ardix_chord_features FOLDER SONGS OUT   (CE_SEED=N: as ardix_chord_evaluation)
//
// The songs are rendered into FOLDER once, as ardix_chord_evaluation renders them. OUT gets one
// record of 63 float32 per analysis: its time (s), the code of the chord sounding then (-1 none,
// -2 a sus chord), the time since that chord began (s), the correction's 36 inputs (chroma,
// bass, upper) and the 24 scores before it.

#include "ChordTestSet.h"
#include "analysis/ChordTracker.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>

namespace
{
struct Writer
{
    std::FILE* out;
    const ardix::test::ChordSong* song;
    double secondsPerAnalysis;
};

void writeAnalysis (void* context, const merok::chords::Tracker::ScoredAnalysis& a) noexcept
{
    auto& w = *static_cast<Writer*> (context);
    const double t = (double) a.index * w.secondsPerAnalysis;
    float record[63] {};
    record[0] = (float) t;
    record[1] = -1.0f;
    for (const auto& span : w.song->chords)
        if (t >= span.start && t < span.end)
        {
            record[1] = (float) span.code;
            record[2] = (float) (t - span.start);
        }
    for (size_t p = 0; p < 12; ++p)
    {
        record[3 + p] = a.chroma[p];
        record[15 + p] = a.bass[p];
        record[27 + p] = a.upper[p];
    }
    for (size_t c = 0; c < 24; ++c)
        record[39 + c] = a.scores[c];
    std::fwrite (record, sizeof (float), 63, w.out);
}
}

int main (int argc, char* argv[])
{
    if (argc < 4)
    {
        std::fprintf (stderr, "usage: ardix_chord_features FOLDER SONGS OUT\n");
        return 2;
    }
    juce::ScopedJuceInitialiser_GUI juce;

    const juce::File folder (argv[1]);
    folder.createDirectory();
    const auto set = ardix::test::chordTestSetOfSeedVariable (juce::jmax (1, std::atoi (argv[2])));

    std::FILE* out = std::fopen (argv[3], "wb");
    if (out == nullptr)
    {
        std::fprintf (stderr, "ardix_chord_features: cannot write %s\n", argv[3]);
        return 1;
    }

    constexpr double rate = 44100.0;
    constexpr int blockSize = 512;
    for (const auto& song : set)
    {
        const auto audio = ardix::test::songAudio (song, folder);
        if (audio.empty())
        {
            std::fprintf (stderr, "ardix_chord_features: could not render %s\n", song.name.toRawUTF8());
            std::fclose (out);
            return 1;
        }

        merok::chords::Tracker tracker;
        tracker.prepare (rate);
        Writer writer { out, &song, merok::chords::Tracker::hopSize / tracker.getDecimatedRate() };
        tracker.observeAnalyses (writeAnalysis, &writer);
        for (size_t start = 0; start + blockSize <= audio.size(); start += blockSize)
            tracker.pushBlock (audio.data() + start, blockSize);
    }

    std::fclose (out);
    return 0;
}
