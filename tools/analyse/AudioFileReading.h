#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstddef>
#include <optional>

namespace ardix::analyse
{

/** What an audio file holds, ready for the analysis. */
struct DecodedAudio
{
    juce::AudioBuffer<float> samples;   // one or two channels: a file of more channels is mixed to mono
    double sampleRate = 0.0;
    int fileChannels = 0;               // as the file declares them
    juce::StringArray warnings;         // e.g. the file holds less audio than its header says
};

/** The longest audio decoded from one file; anything beyond it is left out with a warning. */
constexpr double longestDecodedSeconds = 3.0 * 3600.0;

/** Decodes a whole audio file held in memory (WAV, AIFF, FLAC, Ogg Vorbis, Opus, MP3... as
    libsndfile reads them, found from the content). Only the audio the bytes really hold is
    returned, whatever the header claims. Nothing when the bytes are no audio libsndfile
    reads; `error` then says why in a few words. */
std::optional<DecodedAudio> decodeAudio (const void* bytes, std::size_t size, juce::String& error);

/** Reads a file, a device or a pipe ("-" is standard input) to its end and decodes it. */
std::optional<DecodedAudio> readAudioFile (const juce::String& path, juce::String& error);

} // namespace ardix::analyse
