// ardix-key-analyse as a user runs it on a folder of songs: process start, decoding and analysis
// end to end, on every core. x_realtime is seconds of audio analysed per second of wall time;
// startup_cpu_ms the CPU one process spends on a file of a tenth of a second.

#include "KeyTestSet.h"
#include "TestAudio.h"

#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <sys/resource.h>
#include <sys/wait.h>

namespace
{
    /** The key test set's 48 songs (16 to 21 s each), rendered once per process into a folder of
        its own; or into the folder ARDIX_SONGS_FOLDER names, kept there and rendered only when
        it holds no songs yet, so that profiling and before/after comparisons read the same files. */
    struct RenderedSongs
    {
        RenderedSongs()
        {
            juce::ScopedJuceInitialiser_GUI juce;
            const auto kept = juce::SystemStats::getEnvironmentVariable ("ARDIX_SONGS_FOLDER", {});
            if (kept.isNotEmpty())
            {
                folder = juce::File::getCurrentWorkingDirectory().getChildFile (kept);
                folder.createDirectory();
            }

            for (const auto& piece : ardix::test::keyTestSet())
            {
                const auto wav = folder.getChildFile (piece.name + ".wav");
                if (kept.isNotEmpty() && wav.existsAsFile())
                {
                    seconds += secondsOf (wav);
                    continue;
                }
                const auto mono = ardix::test::renderMidi (piece.parts, piece.bpm, folder, piece.name);
                seconds += (double) mono.size() / 44100.0;
                folder.getChildFile (piece.name + ".mid").deleteFile();
            }
        }

        static double secondsOf (const juce::File& wav)
        {
            juce::WavAudioFormat format;
            const std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (wav.createInputStream().release(), true));
            return reader != nullptr ? (double) reader->lengthInSamples / reader->sampleRate : 0.0;
        }

        ardix::test::TempFolder temp;
        juce::File folder = temp.folder;
        double seconds = 0.0;
    };

    const RenderedSongs& songs()
    {
        static RenderedSongs rendered;
        return rendered;
    }

    /** Runs the analyser with the arguments, its output thrown away; returns its exit status. */
    int analyse (const juce::String& arguments)
    {
        return std::system ((juce::String (ARDIX_KEY_ANALYSE) + " " + arguments + " > /dev/null 2>&1").toRawUTF8());
    }

    double childCpuSeconds()
    {
        rusage usage {};
        getrusage (RUSAGE_CHILDREN, &usage);
        return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + 1.0e-6 * (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
    }
}

static void analyserFolderEndToEnd (benchmark::State& state)
{
    const auto& set = songs();
    const auto folder = set.folder.getFullPathName().quoted ('\'');

    for (auto _ : state)
        if (analyse ("--format csv " + folder) != 0)
            state.SkipWithError ("the analyser failed");

    state.counters["x_realtime"] = benchmark::Counter (set.seconds * (double) state.iterations(), benchmark::Counter::kIsRate);
    state.counters["audio_s"] = set.seconds;
}
BENCHMARK (analyserFolderEndToEnd)->Unit (benchmark::kMillisecond)->UseRealTime();

static void analyserProcessStartup (benchmark::State& state)
{
    ardix::test::TempFolder temp;
    const auto file = temp.folder.getChildFile ("short.wav");
    std::system (("sox -n -r 44100 -c 2 '" + file.getFullPathName() + "' synth 0.1 sine 440").toRawUTF8());

    const double before = childCpuSeconds();
    for (auto _ : state)
        if (analyse ("'" + file.getFullPathName() + "'") != 0)
            state.SkipWithError ("the analyser failed");

    state.counters["startup_cpu_ms"] = 1000.0 * (childCpuSeconds() - before) / (double) juce::jmax<benchmark::IterationCount> (1, state.iterations());
}
BENCHMARK (analyserProcessStartup)->Unit (benchmark::kMillisecond)->UseRealTime();
