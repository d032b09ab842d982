#include "Transport.h"

namespace merok
{

void Transport::capture (const juce::Optional<juce::AudioPlayHead::PositionInfo>& position, int numSamples) noexcept
{
    bool tookHostPpq = false;

    if (position.hasValue())
    {
        if (auto hostBpm = position->getBpm(); hostBpm.hasValue() && *hostBpm > 20.0 && *hostBpm < 400.0)
            bpm = *hostBpm;

        if (auto sig = position->getTimeSignature(); sig.hasValue() && sig->numerator > 0 && sig->denominator > 0)
            barLengthPpq = sig->numerator * 4.0 / sig->denominator;

        playing = playsWithoutTransport || position->getIsPlaying();

        // A position beyond any session is a host's garbage: the cells and envelopes filed
        // from it would overflow their 64-bit arithmetic.
        if (auto samples = position->getTimeInSamples(); samples.hasValue() && *samples > -maxPlausibleSamples && *samples < maxPlausibleSamples)
            timeInSamples = *samples;

        if (auto ppq = position->getPpqPosition(); ppq.hasValue() && playing)
        {
            ppqAtBlockStart = *ppq;
            tookHostPpq = true;
        }
    }
    else if (playsWithoutTransport)
    {
        // No position at all: the timeline counts the audio heard.
        playing = true;
        timeInSamples = freeRunSamples;
    }
    freeRunSamples = timeInSamples + numSamples;

    if (! tookHostPpq)
        ppqAtBlockStart = freeRunPpq;

    freeRunPpq = ppqAtBlockStart + numSamples * bpm / 60.0 / sampleRate;
}

} // namespace merok
