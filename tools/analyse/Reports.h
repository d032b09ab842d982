#pragma once

#include "AnalyserOptions.h"
#include "FileAnalysis.h"

#include <juce_core/juce_core.h>

namespace ardix::analyse
{

/** One analysed input, as the reports show it. */
struct FileResult
{
    juce::String source;
    int fileChannels = 0;
    Analysis analysis;
};

/** The lines of text a result is shown as (each without its newline). */
namespace reports
{
    /** A single input in detail: header, timeline of readings and chords, key segments, shares
        and, last, the summary line. */
    juce::StringArray detailedText (const FileResult& result, const Options& options);

    /** Several inputs: a header line, then one line per file. */
    juce::String tableHeader (const Options& options);
    juce::String tableLine (const FileResult& result, const Options& options);

    /** JSON Lines: the file's object; with --stream, its readings and chord changes before it. */
    juce::StringArray json (const FileResult& result, const Options& options);

    juce::String csvHeader();
    juce::String csvLine (const FileResult& result, const Options& options);
}

} // namespace ardix::analyse
