#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace ardix::analyse
{

/** One input to analyse: the path as the system names it (bytes: a file name need not be valid
    UTF-8), and as it is shown (invalid bytes as U+FFFD). "-" is standard input. */
struct Input
{
    std::string path;
    juce::String shown;
};

/** The files a command line names: files as given, folders as the audio files inside them. */
struct InputList
{
    std::vector<Input> files;     // in the order given; a folder's files sorted by path
    juce::StringArray problems;   // one line each: an input that cannot be read (the run fails)
    juce::StringArray skipped;    // one line each: what a folder holds that is no regular file
    bool foldersGiven = false;
};

/** File name endings taken from a folder (given files are read whatever their name). */
bool looksLikeAudio (const std::string& fileName);

/** The path as text to show: its bytes as UTF-8, each byte that starts no valid sequence as U+FFFD. */
juce::String shownPath (const std::string& path);

/** Lists the inputs. A folder is walked with its subfolders, following links, each real folder
    and each real file once (a link to a folder above it does not loop); what is not a regular
    file (a FIFO would block the batch) is skipped with a line, an unreadable subfolder is a
    problem. */
InputList listInputs (const juce::StringArray& inputs);

} // namespace ardix::analyse
