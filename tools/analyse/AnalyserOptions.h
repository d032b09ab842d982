#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace ardix::analyse
{

struct Options
{
    juce::String inputPath;   // empty: the built-in demo
    bool json = false;
    bool french = false;
    int blockSize = 512;
};

/** Parses the command line; on failure returns nothing and puts a one-line message in `error`. */
std::optional<Options> parseOptions (const juce::StringArray& args, juce::String& error);

juce::String usage();

} // namespace ardix::analyse
