#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace merok
{

/** The host transport as the audio path sees it, captured once per block. [audio thread] */
struct Transport
{
    /** Host positions from here on (either way) are not taken: some 47,000 years at 48 kHz. */
    static constexpr juce::int64 maxPlausibleSamples = juce::int64 (1) << 56;

    double sampleRate = 44100.0;
    double bpm = 120.0;
    double barLengthPpq = 4.0;      // quarter notes per bar
    bool playing = false;
    bool playsWithoutTransport = false;   // the Standalone: no transport, it listens at once
    juce::int64 timeInSamples = 0;  // host timeline position of the block's first sample
    double ppqAtBlockStart = 0.0;
    double freeRunPpq = 0.0;        // position at the end of the previous block
    juce::int64 freeRunSamples = 0; // the same in samples

    /** Takes what the host supplies and keeps the rest; when the host stops or gives no
        musical position, the quarter-note position runs on at the last known tempo. Without a
        transport (playsWithoutTransport) it always plays, on the host's sample position or,
        given none, on the count of samples heard. */
    void capture (const juce::Optional<juce::AudioPlayHead::PositionInfo>& position, int numSamples) noexcept;
};

} // namespace merok
