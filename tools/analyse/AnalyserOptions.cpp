#include "AnalyserOptions.h"

namespace ardix::analyse
{

juce::String usage()
{
    return "usage: ardix-key-analyse [--json] [--lang en|fr] [--block N] [audio file (WAV, AIFF, FLAC)]\n"
           "       without a file, analyses a built-in demo";
}

std::optional<Options> parseOptions (const juce::StringArray& args, juce::String& error)
{
    Options options;

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        const auto hasValue = i + 1 < args.size();

        if (arg == "--json")
            options.json = true;
        else if (arg == "--lang" && hasValue)
        {
            const auto lang = args[++i].toLowerCase();
            if (lang != "fr" && lang != "en") { error = "unknown language '" + lang + "' (en or fr)"; return {}; }
            options.french = lang == "fr";
        }
        else if (arg == "--block" && hasValue)
        {
            options.blockSize = args[++i].getIntValue();
            if (options.blockSize < 1 || options.blockSize > 65536) { error = "block size must be 1..65536"; return {}; }
        }
        else if (arg.startsWith ("-"))
        {
            error = "unknown option '" + arg + "'";
            return {};
        }
        else if (options.inputPath.isEmpty())
            options.inputPath = arg;
        else
        {
            error = "only one input file is analysed at a time";
            return {};
        }
    }

    return options;
}

} // namespace ardix::analyse
