/*
 * Turns the program's arguments into one Options value, or into a single message saying what is
 * wrong with them. The arguments are walked once from left to right, and an option that needs a
 * value takes it from after its '=' or from the next argument. Repeated settings overwrite earlier
 * ones, while file names add up in order. Combinations are judged only after the walk, so options
 * may come in any order. Nothing here opens a file or prints: the help text and the messages go
 * back to the caller.
 */
#include "AnalyserOptions.h"

namespace ardix::analyse
{

namespace
{
    /** A plain decimal number in [low, high]; nothing otherwise. */
    std::optional<int> decimal (const juce::String& text, int low, int high)
    {
        // Nine digits at most keep the conversion below from overflowing: 999999999 still fits a
        // 32-bit int. Signs, spaces and points are refused, and leading zeros count towards the
        // length, so "007" gives 7 but "0000000007" is refused.
        if (text.isEmpty() || text.length() > 9 || ! text.containsOnly ("0123456789"))
            return std::nullopt;
        const int value = text.getIntValue();
        if (value < low || value > high)
            return std::nullopt;
        return value;
    }
}

// The option names, ranges and exit statuses are written out by hand, so a change in parseOptions
// must be repeated here. The text ends without a newline.
juce::String usage()
{
    return "usage: ardix-key-analyse [options] [--] [FILE|FOLDER|-]...\n"
           "  Finds the key, tuning and chords of audio files with the Ardix Key plug-in's own analysis.\n"
           "  FILE    WAV, AIFF, FLAC, Ogg Vorbis, Opus, MP3 and the other formats of libsndfile,\n"
           "          recognised from their content; '-' reads standard input\n"
           "  FOLDER  every audio file in it and its subfolders, analysed in parallel, one line each\n"
           "  without any argument, analyses a built-in demo (E-flat major, A = 443 Hz)\n"
           "options:\n"
           "  --format text|json|csv    output: a table (default), JSON Lines, or CSV (one row per file)\n"
           "  --json                    the same as --format json\n"
           "  --stream                  JSON: every half-second reading and chord change as well\n"
           "  --notation standard|camelot|openkey  how keys are written in the text table and tags\n"
           "  --lang en|fr              names in English or French\n"
           "  --block N                 frames read at a time (1..1048576); the results do not change\n"
           "  --jobs N                  files analysed at once (default: one per core)\n"
           "  --write-tags              write each file's key into its tags (MP3, WAV, AIFF: ID3v2 TKEY;\n"
           "                            FLAC, Ogg Vorbis, Opus: INITIALKEY; MP4: iTunes initialkey)\n"
           "  --overwrite               replace a key tag already there (otherwise it is kept)\n"
           "  --dry-run                 with --write-tags: say what would be written, write nothing\n"
           "  values may follow '=' (--jobs=2) and be in any case (--notation Camelot)\n"
           "  --help, -h                this text\n"
           "  --version                 the version\n"
           "exit status: 0 every input analysed, 1 an input could not be read or the output not\n"
           "written (the others are still analysed), 2 a bad command line";
}

// `request` is set even when parsing fails, so the result must be looked at first. --help and
// --version do not end the walk: a later mistake still fails, and the last of the two wins.
std::optional<Options> parseOptions (const juce::StringArray& args, Request& request, juce::String& error)
{
    Options options;
    request = Request::analyse;
    bool optionsEnded = false;

    for (int i = 0; i < args.size(); ++i)
    {
        auto arg = args[i];
        // "--jobs=2" as well as "--jobs 2".
        std::optional<juce::String> attached;
        // After "--" an argument is a file name and stays whole, '=' included. Before it, only a
        // double dash is split, so "a=b.wav" stays whole too.
        if (! optionsEnded && arg.startsWith ("--") && arg.containsChar ('='))
        {
            // "--jobs=" attaches an empty value rather than none, so the next argument is not
            // taken in its place.
            attached = arg.fromFirstOccurrenceOf ("=", false, false);
            arg = arg.upToFirstOccurrenceOf ("=", false, false);
        }
        // Taking the next argument moves `i` past it, so a branch must call this once only. That
        // argument is taken whatever it looks like: in "--jobs --json", "--json" becomes the value
        // and is refused as a number.
        const auto value = [&] { return attached ? attached : i + 1 < args.size() ? std::optional<juce::String> (args[++i]) : std::nullopt; };
        const auto word = [&] { return value().value_or ("").toLowerCase(); };   // values in any case: "Camelot"

        // "-" needs its own test, as it also starts with a dash. An empty argument does not, and
        // so lands here.
        if (optionsEnded || arg == "-" || ! arg.startsWith ("-"))
        {
            if (arg.isEmpty())
            {
                error = "an empty file name was given";
                return {};
            }
            if (arg == "-" && options.inputs.contains ("-"))
            {
                // Two workers would share one stream, each taking pieces of it.
                error = "standard input ('-') can be given once";
                return {};
            }
            options.inputs.add (arg);
        }
        else if (arg == "--")
            optionsEnded = true;
        else if (arg == "--help" || arg == "-h")
            request = Request::help;
        else if (arg == "--version")
            request = Request::version;
        else if (arg == "--json")
            options.format = OutputFormat::json;
        else if (arg == "--stream")
            options.stream = true;
        else if (arg == "--write-tags")
            options.writeTags = true;
        else if (arg == "--overwrite")
            options.overwriteTags = true;
        else if (arg == "--dry-run")
            options.dryRun = true;
        else if (arg == "--format")
        {
            const auto v = word();
            if (v == "text")      options.format = OutputFormat::text;
            else if (v == "json") options.format = OutputFormat::json;
            else if (v == "csv")  options.format = OutputFormat::csv;
            else { error = "--format takes text, json or csv"; return {}; }
        }
        else if (arg == "--notation")
        {
            const auto v = word();
            if (v == "musical" || v == "standard") options.notation = Notation::musical;
            else if (v == "camelot") options.notation = Notation::camelot;
            else if (v == "openkey") options.notation = Notation::openKey;
            else { error = "--notation takes standard, camelot or openkey"; return {}; }
        }
        else if (arg == "--lang")
        {
            const auto v = word();
            if (v != "fr" && v != "en") { error = "--lang takes en or fr"; return {}; }
            options.french = v == "fr";
        }
        else if (arg == "--block")
        {
            const auto n = decimal (value().value_or (""), 1, 1 << 20);
            if (! n) { error = "--block takes a number of frames, 1..1048576"; return {}; }
            options.pieceSize = *n;
        }
        else if (arg == "--jobs")
        {
            // The default 0, one job per core, cannot be typed: the lowest number accepted is 1.
            const auto n = decimal (value().value_or (""), 1, 256);
            if (! n) { error = "--jobs takes a number, 1..256"; return {}; }
            options.jobs = *n;
        }
        else
        {
            error = "unknown option '" + arg + "'";
            return {};
        }

        // Checked after the branches have acted; the flag already set is dropped with `options`.
        if (attached && (arg == "--help" || arg == "-h" || arg == "--version" || arg == "--json" || arg == "--stream"
                         || arg == "--write-tags" || arg == "--overwrite" || arg == "--dry-run"))
        {
            error = "'" + arg + "' takes no value";
            return {};
        }
    }

    // These checks also hold beside --help: "--help --stream" fails.
    if (options.stream && options.format != OutputFormat::json)
    {
        error = "--stream goes with --format json";
        return {};
    }
    if ((options.overwriteTags || options.dryRun) && ! options.writeTags)
    {
        error = "--overwrite and --dry-run go with --write-tags";
        return {};
    }
    // --dry-run is bound by this too, since it needs --write-tags. A single "-" among named files
    // is enough to refuse them all.
    if (options.writeTags && (options.inputs.isEmpty() || options.inputs.contains ("-")))
    {
        error = "--write-tags writes into files: name them (not the demo, nor standard input)";
        return {};
    }
    return options;
}

} // namespace ardix::analyse
