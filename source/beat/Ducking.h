#pragma once

namespace merok::prodfilter
{

/** The tempo-synced ducking: per period (in quarter notes) the level swings between 0 dB, a
    quarter period after the period starts, and -depth dB three quarters in; the shape goes from
    sine-like (0) to square-like (1). The depth follows its target with a 20 ms time constant and
    the gain with 1.2 ms, so a stop (target 0) brings the level back to 0 dB smoothly.
    [audio thread, no allocation] */
class Ducking
{
public:
    struct Control
    {
        float depthDb;        // target, 0..36
        float period;         // quarter notes
        float shape;
        float stereoOffset;   // periods by which the right channel lags
    };

    void prepare (double sampleRate) noexcept;

    /** Ducks a chunk in place (right may be null) from musical position `startPpq` at `bpm`.
        Leaves it untouched, and resets, once both the depth and its target are negligible. */
    void process (float* left, float* right, int numSamples, const Control& control, double startPpq, double bpm) noexcept;

    double duckRate = 44100.0;
    float duckDepth = 0.0f;        // dB, as smoothed
    float duckDepthCoef = 0.0f;
    float duckGainLeft = 1.0f, duckGainRight = 1.0f;

private:
    float follow = 1.0f;                          // the gain's glide per sample, 1.2 ms
    float normSteepness = -1.0f, norm = 1.0f;     // 1 / tanh (steepness), for the last steepness
};

} // namespace merok::prodfilter
