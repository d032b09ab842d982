#pragma once

#include <juce_core/juce_core.h>

namespace ardix::analyse
{

/** The files a command line names: files as given, folders as the audio files inside them. */
struct InputList
{
    juce::StringArray files;      // in the order given; a folder's files sorted by path
    juce::StringArray problems;   // one line each: an input that is neither file nor folder
    bool foldersGiven = false;
};

/** File name endings taken from a folder (given files are read whatever their name). */
bool looksLikeAudio (const juce::File& file);

InputList listInputs (const juce::StringArray& inputs);

} // namespace ardix::analyse
