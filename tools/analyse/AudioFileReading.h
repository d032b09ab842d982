#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace ardix::analyse
{

/** The longest audio decoded from one file; anything beyond it is left out with a warning. */
constexpr double longestDecodedSeconds = 3.0 * 3600.0;

/** An audio file decoded piece by piece (WAV, AIFF, FLAC, Ogg Vorbis, Opus, MP3... as
    libsndfile reads them, found from the content), so that a whole file never has to sit in
    memory as samples. Only the audio the bytes really hold comes out, whatever the header
    claims; samples that are not finite come out as silence; a file of more than two channels
    comes out as the mean of them all. [one thread at a time] */
class AudioDecoder
{
public:
    /** Opens a file, a device or a pipe ("-" is standard input), given by the bytes of its path.
        A pipe or a device is read as a stream, in bounded memory, whatever its length. Nothing
        when it cannot be read as audio; `error` then says why in a few words. */
    static std::unique_ptr<AudioDecoder> openFile (const std::string& path, juce::String& error);
    static std::unique_ptr<AudioDecoder> openFile (const juce::String& path, juce::String& error)
    {
        return openFile (path.toStdString(), error);
    }

    /** Opens a whole file held in memory; the bytes must outlive the decoder. */
    static std::unique_ptr<AudioDecoder> openBytes (const void* bytes, std::size_t size, juce::String& error);

    ~AudioDecoder();

    double sampleRate() const noexcept;
    int fileChannels() const noexcept;   // as the file declares them
    int channels() const noexcept;       // of the pieces: 1 or 2

    /** Decodes the next frames, `maxFrames` at most, into `piece`, which is resized to them
        (without reallocating once it has had room for them). False at the end of the audio. */
    bool read (juce::AudioBuffer<float>& piece, int maxFrames);

    juce::int64 framesDecoded() const noexcept;

    /** Why the file could not be read to its end (a read error), or empty. */
    juce::String readError() const;

    /** Once read() returned false: what the user should know, e.g. that the file holds less
        audio than its header says. */
    juce::StringArray warnings() const;

private:
    struct Bytes;
    struct Stream;
    explicit AudioDecoder (std::unique_ptr<Stream>);
    static std::unique_ptr<AudioDecoder> open (std::unique_ptr<Stream>, juce::String& error);
    std::unique_ptr<Stream> stream;
};

/** A whole file's audio, ready for the analysis. */
struct DecodedAudio
{
    juce::AudioBuffer<float> samples;   // one or two channels: a file of more channels is mixed to mono
    double sampleRate = 0.0;
    int fileChannels = 0;               // as the file declares them
    juce::StringArray warnings;         // e.g. the file holds less audio than its header says
};

/** Decodes a whole audio file held in memory. Nothing when the bytes are no audio libsndfile
    reads, or hold no audio; `error` then says why in a few words. */
std::optional<DecodedAudio> decodeAudio (const void* bytes, std::size_t size, juce::String& error);

/** Reads a file, a device or a pipe ("-" is standard input) to its end and decodes it. */
std::optional<DecodedAudio> readAudioFile (const juce::String& path, juce::String& error);

} // namespace ardix::analyse
