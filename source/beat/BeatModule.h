#pragma once

#include "AutoGain.h"
#include "ChunkPlan.h"
#include "ChunkTargets.h"
#include "Ducking.h"
#include "Filter.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace merok::prodfilter
{

/** One block of the track's audio as the beat module works on it, in place. */
struct BeatBlock
{
    float* left = nullptr;
    float* right = nullptr;    // null with a mono input: channel 0 alone is processed
    int numSamples = 0;
    bool playing = false;
    std::int64_t timeInSamples = 0;
    double ppqAtBlockStart = 0.0;
    double bpm = 120.0;
};

/** Sums over the processed chunks, for the diagnostics: samples, and samples weighted by the
    presence and dips amounts the controller asked for. */
struct BeatDose
{
    double samples = 0.0, presence = 0.0, dips = 0.0;
};

/** The beat module: the filter chain crossfaded in over the dry signal, the automatic gain and
    the ducking, steered chunk by chunk (512-sample cells of the timeline while the host plays).

    Disengaged (neutral targets, mix 0) it runs no filter and leaves the audio bit for bit as it
    was. A non-neutral chunk restarts the chain from rest and fades it in over 30 ms; once targets
    and values are all back to neutral for 0.3 s it fades out over 30 ms.

    Threads: prepare [host thread, not during process]; process [audio thread: no lock, no wait,
    no allocation]; publishDips [the processor's timer]. */
class BeatModule
{
public:
    void prepare (double sampleRate) noexcept;

    /** Runs the block; `targetsFor (cell)` gives the ChunkTargets of a chunk (cell -1 while the
        host is stopped). Returns whether any chunk was active. */
    template <typename TargetsForCell>
    bool process (const BeatBlock& block, TargetsForCell&& targetsFor, BeatDose& dose) noexcept
    {
        jassert (block.numSamples >= 0 && (block.numSamples == 0 || block.left != nullptr));
        bool anyActive = false;

        for (int offset = 0; offset < block.numSamples;)
        {
            const auto chunk = chunkAt (block.playing, block.timeInSamples, offset, block.numSamples);
            const ChunkTargets targets = targetsFor (chunk.cell);
            anyActive = anyActive || targets.active;
            processChunk (block, offset, chunk.length, targets, dose);
            offset += chunk.length;
        }

        return anyActive;
    }

    bool engaged() const noexcept { return mix > 0.0f; }
    /** How much of the processed signal is heard: 0 dry .. 1 processed. [audio thread] */
    float mixAmount() const noexcept { return mix; }

    /** The chain's values in force (corners, states), as the last block left them. [audio thread] */
    const Filter& filter() const noexcept { return chain; }
    const Ducking& ducking() const noexcept { return duck; }

    /** Hands a new resonance dip set to the chain. [one writer thread, the processor's timer] */
    void publishDips (const std::array<float, Filter::numDips>& frequenciesHz,
                      const std::array<float, Filter::numDips>& cutsDb) noexcept
    {
        chain.publishDips (frequenciesHz, cutsDb);
    }

    static constexpr double holdSeconds = 0.3;   // at rest this long before it fades out

private:
    Filter chain;
    AutoGain autoGain;
    Ducking duck;

    float mix = 0.0f;          // 0 dry .. 1 processed
    float mixStep = 0.0f;
    std::int32_t idleSamples = (std::int32_t) (holdSeconds * 44100.0);   // until prepare gives the rate
    std::int32_t holdSamples = (std::int32_t) (holdSeconds * 44100.0);

    void processChunk (const BeatBlock& block, int offset, int length, const ChunkTargets& targets, BeatDose& dose) noexcept;
    void filterChunk (float* left, float* right, int length, bool targetsNeutral) noexcept;
    void runChain (float* left, float* right, int length, bool targetsNeutral) noexcept;
    void glideAndCountIdle (bool targetsNeutral) noexcept;

    /** A corner's glide on a log scale: exp (log target + (log value - log target) f). It keeps
        log target and its last step, so a corner that has arrived (or holds still) costs no
        logarithm at all; the results are those of the formula worked out afresh. */
    struct LogGlide
    {
        float step (float value, float target, float f) noexcept
        {
            if (value == lastValue && target == lastTarget)
                return lastResult;

            if (target != lastTarget)
            {
                lastTarget = target;
                logTarget = std::log (target);
            }

            lastValue = value;
            lastResult = std::exp (logTarget + (std::log (value) - logTarget) * f);
            return lastResult;
        }

        float lastValue = std::numeric_limits<float>::quiet_NaN(), lastTarget = std::numeric_limits<float>::quiet_NaN();
        float lastResult = 0.0f, logTarget = 0.0f;
    };

    LogGlide highPassGlide, lowPassGlide;
    float glidePer16 = 0.0f;   // smoothing^16
    int samplesToControlStep = 0;   // the controls glide when it reaches 0, then every 16 samples
};

} // namespace merok::prodfilter
