#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace ardix::analyse
{

/** The built-in demo: twelve bars of E-flat major (I IV V I, bass and triads) played with
    A at 443 Hz, that is 11.7 cents sharp. */
struct Demo
{
    static constexpr int keyCode = 3;                 // E-flat major
    static constexpr double concertA = 443.0;
    static constexpr double sampleRate = 44100.0;

    static juce::AudioBuffer<float> render();
};

} // namespace ardix::analyse
