#pragma once

#include <algorithm>
#include <cmath>

namespace merok::prodfilter
{

/** Keeps the filtered signal's peak at the input's: follows both decaying peaks, pulls the gain
    down fast (0.3 ms) when the output peak is the larger, lets it back up slowly (80 ms), never
    below 0.25, and clips softly whatever still exceeds the input peak. [audio thread] */
struct AutoGain
{
    float inPeak = 0.0f, outPeak = 0.0f;
    float peakDecay = 0.0f;
    float gain = 1.0f;
    float attackCoef = 0.0f, releaseCoef = 0.0f;

    void prepare (double sampleRate) noexcept
    {
        peakDecay = (float) std::exp (-1.0 / (0.12 * sampleRate));
        attackCoef = (float) (1.0 - std::exp (-1.0 / (0.0003 * sampleRate)));
        releaseCoef = (float) (1.0 - std::exp (-1.0 / (0.08 * sampleRate)));
        reset();
    }

    void reset() noexcept
    {
        inPeak = outPeak = 0.0f;
        gain = 1.0f;
    }

    bool isFinite() const noexcept { return std::isfinite (inPeak) && std::isfinite (outPeak) && std::isfinite (gain); }

    /** Takes one sample's largest |input| and |filtered| value of the channels; returns the
        clip threshold (the input's decaying peak) and moves `gain`. */
    float advance (float inAbs, float outAbs) noexcept
    {
        inPeak = std::max (inPeak * peakDecay, inAbs);
        outPeak = std::max (outPeak * peakDecay, outAbs);

        const float target = (outPeak > 0.000001f && inPeak < outPeak) ? std::max (0.25f, inPeak / outPeak) : 1.0f;
        gain += (target - gain) * (gain <= target ? releaseCoef : attackCoef);
        return std::max (inPeak, 0.000001f);
    }

    /** y times the gain, its excess over `threshold` squeezed below threshold / 60. */
    float apply (float y, float threshold) const noexcept
    {
        const float v = y * gain;
        const float magnitude = std::abs (v);
        if (magnitude <= threshold)
            return v;

        const float excess = magnitude - threshold;
        return std::copysign (threshold + excess / (1.0f + 60.0f * excess / threshold), v);
    }
};

} // namespace merok::prodfilter
