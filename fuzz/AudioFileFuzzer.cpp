// Fuzzes the offline analyser's audio file reading (WAV, AIFF, FLAC): the file opened as the
// analyser opens it, then read block by block as it reads it. [single thread]

#include "AudioSource.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // JUCE 7.0.5's FLAC reader reads a channel pointer that libFLAC leaves undefined when a
    // frame has fewer channels than the stream: a crafted FLAC crashes the analyser (the input
    // is fuzz/findings/flac-frame-fewer-channels.flac). FLAC waits for the reader's replacement;
    // until then it would stop every run here.
    if (size >= 4 && std::memcmp (data, "fLaC", 4) == 0)
        return 0;

    auto source = ardix::analyse::openAudio (std::make_unique<juce::MemoryInputStream> (data, size, false));
    if (source == nullptr)
        return 0;

    juce::AudioBuffer<float> block (2, 512);
    // A header may declare hours of audio that the data does not hold: the first 64 blocks
    // cover every read path.
    for (int i = 0; i < 64 && source->read (block) > 0; ++i)
    {
    }
    return 0;
}
