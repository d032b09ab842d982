// Fuzzes the offline analyser's audio file reading: the bytes of a file decoded as the analyser
// decodes every file it is given (libsndfile, the format found from the content). [single thread]

#include "AudioFileReading.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    juce::String error;
    if (const auto audio = ardix::analyse::decodeAudio (data, size, error))
        (void) audio;
    return 0;
}
