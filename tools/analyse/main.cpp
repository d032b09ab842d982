// ardix-key-analyse: runs the plug-in's processor over audio files (or a built-in demo) and
// prints the key, confidence, tuning and chords it finds, for one file in detail or for many
// files one line each.

#include "AnalyserOptions.h"
#include "AudioFileReading.h"
#include "DemoSignal.h"
#include "FileAnalysis.h"
#include "InputList.h"
#include "KeyTags.h"
#include "Reports.h"
#include "TerminalProgress.h"

#include "link/SharedBlock.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace ardix::analyse
{

namespace
{
    // Names are written with their bytes as they are (JSON escapes them in its own way).
    void printLine (const juce::String& text)
    {
        std::fputs (rawBytes (text).c_str(), stdout);
        std::fputc ('\n', stdout);
    }

    void printError (const juce::String& text)
    {
        std::fprintf (stderr, "ardix-key-analyse: %s\n", rawBytes (text).c_str());
    }

    /** One input analysed [worker thread]: its result, or why there is none. */
    struct Outcome
    {
        std::optional<FileResult> result;
        juce::StringArray warnings;
        juce::StringArray tagLines;   // what --write-tags did or would do, for standard error
        juce::String error;           // no result: why
        juce::String tagError;        // a result, but its tag could not be written
    };

    /** Puts the file's key into its tags as the options ask [worker thread]. */
    void tagInput (const Input& input, const FileResult& result, const Options& options, Outcome& outcome)
    {
        const auto key = keyTagText (result.analysis.summary.keyCode, options.notation == Notation::camelot,
                                     options.notation == Notation::openKey);
        if (key.isEmpty())
            return;   // no key found: no tag

        const auto tag = writeKeyTag (input.path, key, options.overwriteTags, options.dryRun);
        const auto where = "'" + input.shown + "': " + tag.field;
        switch (tag.status)
        {
            case KeyTagOutcome::Status::written:    break;
            case KeyTagOutcome::Status::wouldWrite: outcome.tagLines.add ("would write " + where + " = " + key); break;
            case KeyTagOutcome::Status::kept:
                if (tag.existing != key)
                    outcome.tagLines.add ("kept " + where + " = " + tag.existing + " (found " + key + "; --overwrite replaces it)");
                break;
            case KeyTagOutcome::Status::failed:     outcome.tagError = "cannot tag '" + input.shown + "': " + tag.error; break;
        }
    }

    /** Whether the results printed hold the chords: JSON and one file in detail do; a folder's
        table and CSV do not, and their analysis leaves the chord tracker out. */
    bool printsChords (const Options& options, bool batch)
    {
        return options.format == OutputFormat::json || (options.format == OutputFormat::text && ! batch);
    }

    Outcome analyseInput (const Input& input, const Options& options, bool chords, const std::function<void (double)>& progress)
    {
        Outcome outcome;
        FileResult result;
        result.source = input.path.empty() ? juce::String ("demo") : input.path == "-" ? juce::String ("(standard input)") : input.shown;

        if (input.path.empty())
        {
            const auto demo = Demo::render();
            result.fileChannels = demo.getNumChannels();
            result.analysis = analyseAudio (demo, Demo::sampleRate, options.pieceSize, progress, chords);
        }
        else
        {
            // Decoded as the analysis goes: a whole file never sits in memory as samples.
            juce::String why;
            const auto decoder = AudioDecoder::openFile (input.path, why);
            if (decoder != nullptr)
            {
                result.fileChannels = decoder->fileChannels();
                const auto nextPiece = [&] (juce::AudioBuffer<float>& piece)
                { return decoder->read (piece, options.pieceSize); };
                result.analysis = analysePieces (decoder->sampleRate(), nextPiece, progress, chords);
                why = decoder->readError();
                if (why.isEmpty() && decoder->framesDecoded() == 0)
                    why = "the file holds no audio";
            }
            if (why.isNotEmpty())
            {
                outcome.error = "cannot read '" + input.shown + "': " + why;
                return outcome;
            }
            for (const auto& w : decoder->warnings())
                outcome.warnings.add (result.source + ": " + w);
            if (options.writeTags)
                tagInput (input, result, options, outcome);
        }
        outcome.result = std::move (result);
        return outcome;
    }

    juce::StringArray resultLines (const FileResult& result, const Options& options, bool batch)
    {
        switch (options.format)
        {
            case OutputFormat::json: return reports::json (result, options);
            case OutputFormat::csv:  return { reports::csvLine (result, options) };
            case OutputFormat::text: break;
        }
        return batch ? juce::StringArray { reports::tableLine (result, options) } : reports::detailedText (result, options);
    }

    /** Analyses the inputs on `jobs` threads and prints the results in the order of the inputs
        as they become ready. Returns the number of inputs that could not be analysed. */
    int analyseAll (const std::vector<Input>& inputs, const Options& options, bool batch)
    {
        const int count = (int) inputs.size();
        std::vector<std::optional<Outcome>> outcomes ((size_t) count);
        std::mutex lock;
        std::condition_variable ready;
        std::atomic<int> next { 0 };

        TerminalProgress progress (count);
        const bool single = count == 1;
        const bool chords = printsChords (options, batch);

        const auto work = [&]
        {
            for (int i; (i = next++) < count;)
            {
                std::function<void (double)> seconds;
                if (single)
                    seconds = [&] (double done) { progress.showSeconds (done); };
                auto outcome = analyseInput (inputs[(size_t) i], options, chords, seconds);
                const std::lock_guard<std::mutex> guard (lock);
                outcomes[(size_t) i] = std::move (outcome);
                ready.notify_all();
            }
        };

        if (batch && options.format == OutputFormat::text)
            printLine (reports::tableHeader (options));
        if (options.format == OutputFormat::csv)
            printLine (reports::csvHeader());
        std::fflush (stdout);
        progress.showFiles (0);

        // The workers analyse; this thread prints, in the order of the inputs, as results come.
        const int jobs = juce::jlimit (1, juce::jmax (1, count), options.jobs > 0 ? options.jobs : (int) juce::jmax (1u, std::thread::hardware_concurrency()));
        std::vector<std::thread> workers;
        for (int j = 0; j < jobs; ++j)
            workers.emplace_back (work);

        int failed = 0;
        for (int i = 0; i < count; ++i)
        {
            Outcome outcome;
            {
                std::unique_lock<std::mutex> guard (lock);
                ready.wait (guard, [&] { return outcomes[(size_t) i].has_value(); });
                outcome = std::move (*outcomes[(size_t) i]);
            }

            progress.clear();
            for (const auto& w : outcome.warnings)
                printError ("warning: " + w);
            if (! outcome.result)
            {
                printError (outcome.error);
                ++failed;
            }
            else
                for (const auto& line : resultLines (*outcome.result, options, batch))
                    printLine (line);
            for (const auto& line : outcome.tagLines)
                printError (line);
            if (outcome.tagError.isNotEmpty())
            {
                printError (outcome.tagError);
                ++failed;
            }
            std::fflush (stdout);
            progress.showFiles (i + 1);
        }
        progress.clear();

        for (auto& w : workers)
            w.join();
        return failed;
    }

    int run (const Options& options)
    {
        std::vector<Input> inputs;
        bool batch = false;
        int failed = 0;

        if (options.inputs.isEmpty())
            inputs.push_back ({});   // the demo
        else
        {
            const auto list = listInputs (options.inputs);
            inputs = list.files;
            for (const auto& problem : list.problems)
                printError (problem);
            for (const auto& skip : list.skipped)
                printError ("warning: " + skip);
            failed += list.problems.size();
            batch = options.inputs.size() > 1 || list.foldersGiven;
        }

        if (! inputs.empty())
            failed += analyseAll (inputs, options, batch);

        // A full disk or a closed pipe must not pass for success.
        if (std::fflush (stdout) != 0 || std::ferror (stdout))
        {
            printError ("cannot write the results");
            return 1;
        }
        return failed > 0 ? 1 : 0;
    }
}

} // namespace ardix::analyse

int main (int argc, char* argv[])
{
    using namespace ardix::analyse;
    juce::ScopedJuceInitialiser_GUI juce;   // the processor's parameter state wants a message manager

    // An offline analysis is not a track of the session: sibling plug-ins must not list it.
    merok::link::keepLinksOff();

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (shownPath (argv[i]));   // a file name need not be UTF-8: kept losslessly

    juce::String error;
    Request request;
    const auto options = parseOptions (args, request, error);

    if (! options)
    {
        std::fprintf (stderr, "ardix-key-analyse: %s (--help tells more)\n", rawBytes (error).c_str());
        return 2;
    }
    if (request == Request::help)
        std::puts (usage().toRawUTF8());
    else if (request == Request::version)
        std::puts ("ardix-key-analyse " ARDIX_VERSION);
    else
        return run (*options);

    return std::fflush (stdout) == 0 && ! std::ferror (stdout) ? 0 : 1;
}
