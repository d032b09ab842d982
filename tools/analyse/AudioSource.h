#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace ardix::analyse
{

/** Delivers the audio to analyse block by block. */
struct Source
{
    virtual ~Source() = default;
    virtual double sampleRate() const = 0;
    virtual double lengthSeconds() const = 0;
    virtual int read (juce::AudioBuffer<float>& block) = 0;   // returns frames read, 0 at the end
};

/** Audio read from a stream holding a WAV, AIFF or FLAC file; null when no format reads it or
    its rate (8 kHz to 768 kHz), channel count (1 to 256) or sample size (8 to 64 bits) is
    unusable. */
std::unique_ptr<Source> openAudio (std::unique_ptr<juce::InputStream> stream);

} // namespace ardix::analyse
