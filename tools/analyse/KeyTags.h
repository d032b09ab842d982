#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace ardix::analyse
{

/** The text a key is tagged with: ID3's form in standard notation ("Ebm", "F#"), or the wheel
    names ("8B", "1d"). Empty for no key. */
juce::String keyTagText (int keyCode, bool camelot, bool openKey);

/** What became of one file's key tag. */
struct KeyTagOutcome
{
    enum class Status { written, wouldWrite, kept, failed };
    Status status = Status::failed;
    juce::String field;      // where the key goes: "TKEY", "INITIALKEY", "----:com.apple.iTunes:initialkey"
    juce::String existing;   // the key tag the file had, or empty
    juce::String error;      // why it failed, in a few words
};

/** Puts `key` into the file's key tag, where DJ and player software read it: ID3v2 TKEY in MP3
    (and in the ID3 chunk of WAV and AIFF), the Vorbis comment INITIALKEY in FLAC, Ogg Vorbis and
    Opus, the iTunes atom "----:com.apple.iTunes:initialkey" in MP4. A key tag already there is
    kept unless `overwrite`. The other tags and the audio bytes stay as they were; the original
    is only ever read, the new file is written beside it and replaces it only once it is
    complete, so a failure (a full disk, a read-only file, a killed process) leaves the original
    as it was. [any thread: each
    call works on its own file] */
KeyTagOutcome writeKeyTag (const std::string& path, const juce::String& key, bool overwrite, bool dryRun);

} // namespace ardix::analyse
