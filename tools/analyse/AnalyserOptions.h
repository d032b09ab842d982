#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace ardix::analyse
{

enum class OutputFormat { text, json, csv };
enum class Notation { musical, camelot, openKey };

struct Options
{
    juce::StringArray inputs;   // files, folders, "-" for standard input; none: the built-in demo
    OutputFormat format = OutputFormat::text;
    Notation notation = Notation::musical;
    bool stream = false;        // JSON: every publication and chord change as well
    bool french = false;
    int pieceSize = 4096;       // frames read and handed over at a time; the results do not depend on it
    int jobs = 0;               // files analysed at once; 0: one per core
    bool writeTags = false;     // the key into each file's tags
    bool overwriteTags = false; // replacing a key tag already there
    bool dryRun = false;        // saying what would be written, writing nothing
};

/** What the command line asks for beyond an analysis. */
enum class Request { analyse, help, version };

/** Parses the command line; on failure returns nothing and puts a one-line message in `error`. */
std::optional<Options> parseOptions (const juce::StringArray& args, Request& request, juce::String& error);

juce::String usage();

} // namespace ardix::analyse
