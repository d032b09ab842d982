#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace ardix::analyse
{

/** The audio track of an MP4 / M4A file (AAC, ALAC...), decoded through FFmpeg's libraries,
    which libsndfile does not read. Only the MP4 demuxer is ever used, whatever the bytes hold.
    The file is read through its descriptor, which must stay open and seekable (a regular file).
    [one thread at a time] */
class Mp4Audio
{
public:
    /** Whether the bytes at the start of a file are those of an MP4 ("ftyp" box first). */
    static bool looksLikeMp4 (const void* firstBytes, std::size_t size);

    /** Opens the first audio track; nothing when there is none that can be decoded (`error` says why). */
    static std::unique_ptr<Mp4Audio> open (int fd, juce::String& error);
    ~Mp4Audio();

    int sampleRate() const noexcept;
    int channels() const noexcept;
    juce::int64 declaredFrames() const noexcept;   // from the track's duration; 0 when unknown

    /** Decodes up to `maxFrames` frames as interleaved floats; 0 at the end. */
    juce::int64 read (float* interleaved, juce::int64 maxFrames);

    /** Why the audio could not be decoded to its end, or empty. */
    juce::String readError() const;

private:
    struct State;
    explicit Mp4Audio (std::unique_ptr<State>);
    std::unique_ptr<State> state;
};

} // namespace ardix::analyse
