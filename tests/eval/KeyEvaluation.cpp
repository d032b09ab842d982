// ardix_key_evaluation: renders the key-decision set (fluidsynth, the GM soundfont) and prints
// what a musician watching the panel would see: the key at the end of each piece, how often
// the shown key is right and changes, how soon a second piece's key is shown, noise, faults.
//
//     build/tests/eval/ardix_key_evaluation [pieces per key] [pairs]     (default 4 and 48)
//     build/tests/eval/ardix_key_evaluation --write FOLDER [pieces per key] [pairs]
//
// --write renders the same pieces and pairs into FOLDER as WAV files with a labels.json (each
// piece's stem and key code; for a pair, the second key and the second piece's start in
// seconds), so that the analyser and the scoring scripts can be run on them as on recordings.

#include "KeyDecisionFigures.h"
#include "KeyTestSet.h"
#include "link/SharedBlock.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <cstdio>

namespace
{
    constexpr double rate = 44100.0;

    bool writeWav (const juce::File& file, const std::vector<float>& audio)
    {
        file.deleteFile();
        std::unique_ptr<juce::OutputStream> stream (file.createOutputStream().release());
        if (stream == nullptr)
            return false;

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, 1, 16, {}, 0));
        if (writer == nullptr)
            return false;
        stream.release();   // the writer owns it now

        const float* channels[] = { audio.data() };
        return writer->writeFromFloatArrays (channels, 1, (int) audio.size());
    }

    int writeSet (const juce::File& folder, int piecesPerKey, int pairs)
    {
        folder.createDirectory();
        ardix::test::TempFolder temp;
        juce::Array<juce::var> songs;

        auto add = [&] (const juce::String& stem, const std::vector<float>& audio, int keyCode, double changeSeconds)
        {
            if (audio.empty() || ! writeWav (folder.getChildFile (stem + ".wav"), audio))
                return false;
            auto* song = new juce::DynamicObject();
            song->setProperty ("stem", stem);
            song->setProperty ("key_code", keyCode);
            song->setProperty ("votes", 5);
            song->setProperty ("package", changeSeconds > 0.0 ? "pairs" : "rendered");
            if (changeSeconds > 0.0)
                song->setProperty ("change_seconds", changeSeconds);
            songs.add (juce::var (song));
            return true;
        };

        const auto pieces = ardix::test::keyDecisionSet (piecesPerKey);
        for (size_t i = 0; i < pieces.size(); ++i)
            if (! add (juce::String::formatted ("piece%03d-", (int) i) + pieces[i].name.retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"),
                       ardix::test::renderMidi (pieces[i].parts, pieces[i].bpm, temp.folder, "piece"), pieces[i].keyCode, 0.0))
                return 1;

        int n = 0;
        for (const auto& pair : ardix::test::keyChangePairs (pairs))
        {
            auto audio = ardix::test::renderMidi (pair.first.parts, pair.first.bpm, temp.folder, "piece");
            const auto second = ardix::test::renderMidi (pair.second.parts, pair.second.bpm, temp.folder, "piece");
            const double change = (double) audio.size() / rate;
            audio.insert (audio.end(), second.begin(), second.end());
            if (second.empty() || ! add (juce::String::formatted ("pair%03d", n++), audio, pair.second.keyCode, change))
                return 1;
        }

        auto* root = new juce::DynamicObject();
        root->setProperty ("songs", songs);
        return folder.getChildFile ("labels.json").replaceWithText (juce::JSON::toString (juce::var (root))) ? 0 : 1;
    }
}

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce;
    merok::link::keepLinksOff();

    int first = 1;
    juce::File writeFolder;
    if (argc > 2 && juce::String (argv[1]) == "--write")
    {
        writeFolder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]);
        first = 3;
    }

    ardix::test::KeyDecisionSetSize size;
    size.piecesPerKey = argc > first ? juce::jmax (1, std::atoi (argv[first])) : 4;
    size.pairs = argc > first + 1 ? juce::jmax (0, std::atoi (argv[first + 1])) : 48;
    size.offsetPieces = 24;
    size.strayPieces = 8;

    if (writeFolder != juce::File())
    {
        const int result = writeSet (writeFolder, size.piecesPerKey, size.pairs);
        if (result != 0)
            std::fprintf (stderr, "ardix_key_evaluation: could not render or write the set\n");
        return result;
    }

    const auto figures = ardix::test::evaluateKeyDecision (size);
    if (figures.pieces == 0)
    {
        std::fprintf (stderr, "ardix_key_evaluation: fluidsynth could not render the set\n");
        return 1;
    }

    std::printf ("%s", figures.report().toRawUTF8());
    for (const auto& miss : figures.misses)
        std::printf ("  %s\n", miss.toRawUTF8());
    return 0;
}
