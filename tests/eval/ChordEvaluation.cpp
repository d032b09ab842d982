// ardix_chord_evaluation: renders the chord test set (fluidsynth, the GM soundfont) once into a
// folder that is kept, runs it through the processor as the offline analyser does, and prints
// what a musician watching the chord box sees: how often the shown chord is the sounding one,
// how late a change is shown, how often the shown chord changes, and what noise and tones show.
//
//     build/tests/eval/ardix_chord_evaluation [folder] [songs] [-v]   (default /tmp/chordset, 24)
//
// -v prints each song's figures and its changes shown late (after 0.5 s) or never; CE_SONG=N
// runs song N alone and prints its chords against the ones shown; CE_SEED=N draws another set
// of songs (render it into a folder of its own), to check that a change helps beyond the set
// it was tuned on; ARDIX_SOUNDFONT=PATH renders them with another soundfont's instruments.

#include "ChordFigures.h"
#include "analysis/ChordNames.h"
#include "link/SharedBlock.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

namespace
{
/** The changes of a song shown later than half a second or never, with what the box
    showed most while the chord sounded. `delays` are those of its scored changes. */
void printLateChanges (const ardix::test::ChordSong& song, const ardix::test::ChordReadings& shown, const std::vector<double>& delays)
{
    const auto name = [] (int code)
    { return code >= 0 ? merok::chords::chordName (code, false) : juce::String ("-"); };
    size_t scored = 0;
    for (size_t k = 1; k < song.chords.size(); ++k)
    {
        const auto& span = song.chords[k];
        if (span.code < 0)
            continue;
        const double delay = delays[scored++];
        if (delay <= 0.5)
            continue;

        std::array<int, 25> readings {};   // by code + 1
        for (size_t i = 0; i < shown.codes.size(); ++i)
            if (shown.timeOf (i) >= span.start && shown.timeOf (i) < span.end)
                ++readings[(size_t) (shown.codes[i] + 1)];
        const auto most = (int) (std::max_element (readings.begin(), readings.end()) - readings.begin()) - 1;
        std::printf ("    late: %s at %.2f s for %.2f s, shown after %.2f s, mostly %s\n", name (span.code).toRawUTF8(), span.start,
                     span.end - span.start, delay, name (most).toRawUTF8());
    }
}
}

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce;
    merok::link::keepLinksOff();

    const juce::File folder (argc > 1 ? argv[1] : "/tmp/chordset");
    const int count = argc > 2 ? juce::jmax (1, std::atoi (argv[2])) : 24;
    const bool verbose = argc > 3;
    folder.createDirectory();

    const auto set = ardix::test::chordTestSetOfSeedVariable (count);
    ardix::test::ChordFigures figures;
    for (const auto& song : set)
    {
        if (const char* which = std::getenv ("CE_SONG"); which != nullptr && ! song.name.startsWith (juce::String (which) + "-"))
            continue;
        const auto audio = ardix::test::songAudio (song, folder);
        if (audio.empty())
        {
            std::fprintf (stderr, "ardix_chord_evaluation: could not render %s\n", song.name.toRawUTF8());
            return 1;
        }
        const auto shown = ardix::test::chordsShown (audio);
        figures.addSong (song, shown);
        if (verbose)
        {
            ardix::test::ChordFigures one;
            one.addSong (song, shown);
            std::printf ("%-32s heard %5.1f %%, median delay %.2f s, changes %.2f\n", song.name.toRawUTF8(),
                         100.0 * one.heardShare(), one.delayPercentile (0.5), one.changesPerTrueChange());
            printLateChanges (song, shown, one.changeDelays);
        }
        if (const char* which = std::getenv ("CE_SONG"); which != nullptr && song.name.startsWith (juce::String (which) + "-"))
        {
            for (const auto& span : song.chords)
                std::printf ("  truth %6.2f %s\n", span.start, span.code >= 0 ? merok::chords::chordName (span.code, false).toRawUTF8() : "sus");
            for (size_t i = 0; i < shown.codes.size(); ++i)
                if (i == 0 || shown.codes[i] != shown.codes[i - 1])
                    std::printf ("      shown %6.2f %s\n", shown.timeOf (i), shown.codes[i] >= 0 ? merok::chords::chordName (shown.codes[i], false).toRawUTF8() : "-");
        }
    }

    using namespace ardix::test;
    figures.addNoChord (chordsShown (noise (false, 10.0, 0.1f, 1)), "white noise");
    figures.addNoChord (chordsShown (noise (true, 10.0, 0.1f, 2)), "pink noise");
    figures.addNoChord (chordsShown (std::vector<float> (441000, 0.0f)), "silence");
    figures.addNoChord (chordsShown (tones ({ { 445.0, 0.3f } }, 10.0)), "445 Hz sine");
    figures.addNoChord (chordsShown (tones ({ { 130.8, 0.3f } }, 10.0)), "131 Hz sine");

    std::printf ("%s", figures.report().toRawUTF8());
    return 0;
}
