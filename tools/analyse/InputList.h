#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace ardix::analyse
{

/** One input to analyse: the path as the system names it (bytes: a file name need not be valid
    UTF-8), and as text (see shownPath). "-" is standard input. */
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

/** A path (or any argument) as text, losslessly: its bytes as UTF-8, each byte that starts no
    valid sequence as the lone surrogate U+DC00 + byte (as Python's "surrogateescape" does), which
    JSON writes as "\udcff" and rawBytes() turns back into the byte. */
juce::String shownPath (const std::string& path);

/** The bytes a text made by shownPath() stands for: for paths, and for text and CSV output,
    which write a name's bytes as they are. */
std::string rawBytes (const juce::String& text);

/** Lists the inputs. A folder is walked with its subfolders, following links, each real folder
    and each real file once (a link to a folder above it does not loop); what is not a regular
    file (a FIFO would block the batch) is skipped with a line, an unreadable subfolder is a
    problem. */
InputList listInputs (const juce::StringArray& inputs);   // as shownPath() gives them

} // namespace ardix::analyse
