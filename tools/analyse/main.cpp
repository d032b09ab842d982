// ardix-key-analyse: runs the plug-in's processor over an audio file (or a built-in demo)
// and prints the key, confidence and tuning it publishes, as the panel would show them.

#include "AnalyserOptions.h"
#include "AudioSource.h"
#include "DemoSignal.h"
#include "KeyNames.h"
#include "OfflineRun.h"

#include "analysis/ChordNames.h"
#include "link/SharedBlock.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <cstdio>
#include <unistd.h>

namespace ardix::analyse
{

namespace
{
    constexpr double textReportEverySeconds = 5.0;
    constexpr double progressFromSeconds = 60.0;

    struct DemoSource final : Source
    {
        juce::AudioBuffer<float> audio = Demo::render();
        int position = 0;

        double sampleRate() const override { return Demo::sampleRate; }
        double lengthSeconds() const override { return audio.getNumSamples() / Demo::sampleRate; }

        int read (juce::AudioBuffer<float>& block) override
        {
            const int n = juce::jmin (block.getNumSamples(), audio.getNumSamples() - position);
            for (int ch = 0; ch < 2 && n > 0; ++ch)
                block.copyFrom (ch, 0, audio, ch, position, n);
            position += n;
            return n;
        }
    };

    std::unique_ptr<Source> openSource (const Options& options, juce::String& error)
    {
        if (options.inputPath.isEmpty())
            return std::make_unique<DemoSource>();

        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (options.inputPath);

        if (! file.existsAsFile())
        {
            error = "cannot open '" + options.inputPath + "': no such file";
            return nullptr;
        }

        auto source = openAudio (file.createInputStream());

        if (source == nullptr)
            error = "cannot read '" + options.inputPath + "' as audio (WAV, AIFF or FLAC expected)";

        return source;
    }

    juce::var keyNameOrNull (int keyCode, bool french)
    {
        return keyCode < 0 ? juce::var() : juce::var (keyDisplayName (keyCode, french));
    }

    juce::var publicationObject (const Publication& p, bool french)
    {
        auto* object = new juce::DynamicObject();
        object->setProperty ("time", std::round (p.time * 1000.0) / 1000.0);
        object->setProperty ("key_code", p.keyCode);
        object->setProperty ("key", keyNameOrNull (p.keyCode, french));
        object->setProperty ("confidence", std::round (p.confidence * 1000.0f) / 1000.0);
        object->setProperty ("tuning_cents", std::round (p.tuningCents * 100.0f) / 100.0);
        object->setProperty ("chord_code", p.chordCode);
        object->setProperty ("chord", p.chordCode < 0 ? juce::var() : juce::var (merok::chords::chordNameInKey (p.chordCode, p.keyCode, french)));
        return juce::var (object);
    }

    void printLine (const juce::String& text)
    {
        std::fputs (text.toRawUTF8(), stdout);
        std::fputc ('\n', stdout);
    }

    juce::String padRight (const juce::String& s, int width)
    {
        return s + juce::String::repeatedString (" ", juce::jmax (0, width - s.length()));
    }

    juce::String textLine (const Publication& p, bool french)
    {
        return juce::String (p.time, 1).paddedLeft (' ', 7) + " s  "
             + padRight (keyDisplayName (p.keyCode, french), 18)
             + juce::String (p.confidence, 2).paddedLeft (' ', 5) + "  "
             + (p.tuningCents >= 0.0f ? "+" : "") + juce::String (p.tuningCents, 1) + " c";
    }

    juce::String chordText (int chordCode, int keyCode, bool french)
    {
        return chordCode < 0 ? juce::String ("-") : merok::chords::chordNameInKey (chordCode, keyCode, french);
    }

    /** Fraction of the time, from the first key on, during which `keyCode` was published. */
    struct KeyShare
    {
        void add (const Publication& p, double interval)
        {
            if (p.keyCode >= 0 || counted > 0.0) counted += interval;
            if (p.keyCode >= 0 && p.keyCode == lastKey) held += interval;
            lastKey = p.keyCode;
        }
        double fraction() const { return counted > 0.0 ? held / counted : 0.0; }

        int lastKey = -1;
        double counted = 0.0, held = 0.0;
    };

    int run (const Options& options)
    {
        juce::String error;
        auto source = openSource (options, error);

        if (source == nullptr)
        {
            std::fprintf (stderr, "ardix-key-analyse: %s\n", error.toRawUTF8());
            return 1;
        }

        const bool fr = options.french;
        const auto sourceName = options.inputPath.isEmpty() ? juce::String ("demo") : options.inputPath;
        const bool showProgress = source->lengthSeconds() > progressFromSeconds && isatty (fileno (stderr));

        if (! options.json)
        {
            printLine (juce::String (fr ? "Ardix Key, analyse de " : "Ardix Key, analysing ") + sourceName
                       + " (" + juce::String (source->lengthSeconds(), 1) + " s, " + juce::String ((int) source->sampleRate()) + " Hz)");
            printLine (fr ? "  temps    tonalit\xc3\xa9         confiance  accordage   accord"
                          : "   time    key                 confidence  tuning      chord");
        }

        OfflineRun offline (source->sampleRate(), options.blockSize);
        juce::AudioBuffer<float> block (2, options.blockSize);
        Publication last;
        int lastPrintedKey = -2;
        double lastPrintedTime = -textReportEverySeconds;
        int lastProgress = -1;

        KeyShare share;
        double previousTime = 0.0;
        int currentChord = -1;

        RunEvents events;
        events.keyPublished = [&] (const Publication& p)
        {
            share.add (p, p.time - previousTime);
            previousTime = p.time;
            last = p;

            if (options.json)
                printLine (juce::JSON::toString (publicationObject (p, fr), true));
            else if (p.keyCode != lastPrintedKey || p.time - lastPrintedTime >= textReportEverySeconds)
            {
                printLine (textLine (p, fr) + "   " + chordText (p.chordCode, p.keyCode, fr));
                lastPrintedKey = p.keyCode;
                lastPrintedTime = p.time;
            }
        };
        // The chord timeline: each change on its own line, under the key lines' chord column.
        events.chordChanged = [&] (double time, int chord)
        {
            currentChord = chord;
            if (! options.json)
                printLine (juce::String (time, 2).paddedLeft (' ', 8) + " s" + juce::String::repeatedString (" ", 40)
                           + chordText (chord, offline.processor().keyCode.load(), fr));
        };

        while (true)
        {
            block.setSize (2, options.blockSize, false, false, true);
            const int n = source->read (block);
            if (n == 0)
                break;

            block.setSize (2, n, true, false, true);
            offline.process (block, events);

            if (showProgress)
            {
                const int percent = (int) (100.0 * offline.secondsProcessed() / source->lengthSeconds());
                if (percent != lastProgress)
                {
                    std::fprintf (stderr, "\r%3d %%", percent);
                    lastProgress = percent;
                }
            }
        }

        if (showProgress)
            std::fputs ("\r      \r", stderr);

        Publication summary = last;
        summary.time = offline.secondsProcessed();
        summary.chordCode = currentChord;

        if (options.json)
        {
            auto object = publicationObject (summary, fr);
            object.getDynamicObject()->setProperty ("summary", true);
            object.getDynamicObject()->setProperty ("source", sourceName);
            object.getDynamicObject()->setProperty ("key_held_fraction", std::round (share.fraction() * 1000.0) / 1000.0);
            printLine (juce::JSON::toString (object, true));
        }
        else
        {
            printLine ((fr ? juce::String (juce::CharPointer_UTF8 ("R\xc3\xa9sum\xc3\xa9 : ")) : juce::String ("Summary: "))
                       + keyDisplayName (summary.keyCode, fr)
                       + (fr ? ", confiance " : ", confidence ") + juce::String (summary.confidence, 2)
                       + (fr ? ", accordage " : ", tuning ") + (summary.tuningCents >= 0.0f ? "+" : "")
                       + juce::String (summary.tuningCents, 1) + " c"
                       + (fr ? " ; tonalit\xc3\xa9 stable " : "; key held ")
                       + juce::String (juce::roundToInt (100.0 * share.fraction())) + " %"
                       + (fr ? " du temps, sur " : " of the time over ") + juce::String (summary.time, 1) + " s");
        }

        return 0;
    }
}

} // namespace ardix::analyse

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce;   // the processor's parameter state wants a message manager

    // An offline analysis is not a track of the session: sibling plug-ins must not list it.
    merok::link::keepLinksOff();

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String (juce::CharPointer_UTF8 (argv[i])));

    if (args.contains ("--help") || args.contains ("-h"))
    {
        std::puts (ardix::analyse::usage().toRawUTF8());
        return 0;
    }

    juce::String error;
    const auto options = ardix::analyse::parseOptions (args, error);

    if (! options)
    {
        std::fprintf (stderr, "ardix-key-analyse: %s\n%s\n", error.toRawUTF8(), ardix::analyse::usage().toRawUTF8());
        return 2;
    }

    return ardix::analyse::run (*options);
}
