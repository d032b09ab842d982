/*
 * Filters, level-matches and ducks audio in place, one sample frame at a time. Module::process
 * cuts a block into chunks and asks the caller for the targets of each chunk's cell; processChunk
 * glides the filter values towards them, runs Chain, blends the result with the dry signal and
 * then hands the chunk to Ducking. Filter states, glide positions, the crossfade and the ducking
 * gains persist from call to call, so output depends on what was played before. prepare has to
 * come first, because the time constants and the resting low-pass corner depend on the sample
 * rate.
 */
#pragma once

// The beat module written the plain way, one sample and one channel at a time through every stage,
// with every coefficient and transcendental worked out afresh where it is used. The module's own
// code must give the same output: the filter bit for bit, the ducking (whose transcendentals
// run four samples at a time) within 120 dB of the peak. See BeatReferenceTest.cpp.

#include "beat/AutoGain.h"
#include "beat/BeatModule.h"
#include "beat/DipRecord.h"
#include "beat/StateVariableStage.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace ardix::test::reference
{

using namespace merok::prodfilter;

/** Where a control stops acting, as the module's description gives it, written here on their
    own: a reference that took them from the module would share a wrong one. */
namespace gate
{
    // The lower of two limits wins: 20727 Hz at 44100, but 21000 Hz at 48000, where 0.47 of the
    // rate would be 22560.
    inline float lowPassMax (double rate) { return (float) std::min (0.47 * rate, 21000.0); }
    // The threshold sits half a hertz above the resting 20 Hz, so a corner gliding down towards 20
    // counts as off before it gets all the way there.
    inline bool highPassOn (float hz) { return hz > 20.5f; }
    inline bool amountOn (float amount) { return amount > 0.0001f; }

    // Used on the targets as well as on the gliding values. The 1 Hz margin on the low-pass is
    // needed because an exponential glide only creeps up on its target.
    inline bool atRest (float highPassHz, float lowPassHz, float lowPassMax, float presence, float dips, float bell)
    {
        return lowPassHz >= lowPassMax - 1.0f && ! highPassOn (highPassHz) && ! amountOn (presence) && ! amountOn (dips) && ! amountOn (bell);
    }
}

// The filter for up to two channels. Module writes the targets and moves the current values
// towards them; update() turns the current values into coefficients, and process() uses those
// until the next update.
struct Chain
{
    static constexpr float pi = juce::MathConstants<float>::pi;
    // Damping (1/Q) of the two second-order stages that together make a fourth-order Butterworth
    // response: 2cos(pi/8) and 2sin(pi/8).
    static constexpr float k1 = 1.847759f, k2 = 0.7653669f;
    static constexpr float presenceK = 1.0f / 0.7f, bellK = 1.0f / 0.9f, dipK = 1.0f / 6.0f;

    double sampleRate = 44100.0;
    float lowPassMax = 20000.0f, smoothing = 0.0f;
    float highPassTarget = 20.0f, lowPassTarget = 20000.0f, presenceTarget = 0.0f, dipsTarget = 0.0f, bellTarget = 0.0f;
    // The values in force, which trail the targets above. bellHz has no target: a new bell
    // frequency takes effect whole at the next update().
    float highPassHz = 20.0f, lowPassHz = 20000.0f, presence = 0.0f, dips = 0.0f, bell = 0.0f, bellHz = 400.0f;

    // Zero marks a slot whose stage process() skips.
    std::array<float, DipRecord::numDips> dipDepth {};
    SvfCoefficients hp1, hp2, lp1, lp2, presenceStage, bellStage;
    std::array<SvfCoefficients, DipRecord::numDips> dipStages {};
    // Two states per stage and channel: 0-3 high-pass, 4-7 low-pass, 8-9 presence, 10-17 the four
    // dips, 18-19 bell. A fifth dip would run into the bell's states.
    std::array<std::array<float, 20>, 2> s {};

    DipRecord dipHandOff;
    std::int64_t lastDipSeq = -1;

    void prepare (double rate)
    {
        sampleRate = rate;
        lowPassMax = gate::lowPassMax (rate);
        // Per-sample factor of a one-pole glide with a 30 ms time constant; Module raises it to
        // the 16th power for its control steps.
        smoothing = (float) std::exp (-1.0 / (0.03 * rate));
        highPassTarget = 20.0f;
        lowPassTarget = lowPassMax;
        presenceTarget = dipsTarget = bellTarget = 0.0f;
        // Makes a set published earlier count as new again, so the update() inside resetToRest()
        // retunes the dips for the new rate. It has to stand before that call.
        lastDipSeq = -1;
        resetToRest();
    }

    // Clears the filter memory and puts the gliding values at neutral but leaves the targets
    // alone, so the next glide starts from rest. The dips taken over earlier stay in force.
    void resetToRest()
    {
        s = {};
        highPassHz = 20.0f;
        lowPassHz = lowPassMax;
        presence = dips = bell = 0.0f;
        update();
    }

    void update()
    {
        const auto sr = (float) sampleRate;
        // The high-pass stages run even when off, so they are parked at 5 Hz: 20.4 Hz becomes 5,
        // while 20.6 Hz is used as it is.
        const float h = gate::highPassOn (highPassHz) ? highPassHz : 5.0f;
        // The tangent maps the corner to the digital filter and grows without bound towards half
        // the sample rate; the cap (21600 Hz at 48000) keeps it finite.
        const float gH = std::tan (pi * std::min (0.45f * sr, h) / sr);
        const float gL = std::tan (pi * std::min (0.47f * sr, lowPassHz) / sr);
        hp1.set (gH, k1);
        hp2.set (gH, k2);
        lp1.set (gL, k1);
        lp2.set (gL, k2);
        presenceStage.set (std::tan (pi * 2500.0f / sr), presenceK);
        bellStage.set (std::tan (pi * bellHz / sr), bellK);

        DipRecord::Dips taken;
        // When there is no newer set, or one is still being written, the depths and coefficients
        // from the last set remain.
        if (dipHandOff.takeNewer (lastDipSeq, taken))
            for (size_t i = 0; i < dipDepth.size(); ++i)
            {
                const float f = taken.frequencyHz[i], cut = taken.cutDb[i];
                // The share of the band to subtract at the centre: a 6 dB cut gives 1 - 0.501 =
                // 0.499. An empty slot gets 0, yet its coefficients are still set below, from a
                // frequency raised to 20 Hz.
                dipDepth[i] = (f > 20.0f && cut > 0.05f) ? 1.0f - std::pow (10.0f, -cut / 20.0f) : 0.0f;
                dipStages[i].set (std::tan (pi * std::min (0.45f * sr, std::max (20.0f, f)) / sr), dipK);
            }
    }

    // Runs the stages in series, each on the output of the one before. A stage that is skipped
    // keeps its old states. The order of operations matters to the last bit, since the test
    // compares exactly.
    float process (int channel, float x)
    {
        auto& st = s[(size_t) channel];
        float h = svfStep (x, hp1, st[0], st[1]).high;
        h = svfStep (h, hp2, st[2], st[3]).high;
        float y = svfStep (h, lp1, st[4], st[5]).low;
        y = svfStep (y, lp2, st[6], st[7]).low;
        // Multiplying by k brings the band output to unity at its centre, so full presence leaves
        // 0.75 of the level at 2500 Hz, about 2.5 dB less.
        if (gate::amountOn (presence))
            y -= 0.25f * presence * presenceK * svfStep (y, presenceStage, st[8], st[9]).band;
        if (gate::amountOn (bell))
            y -= bell * bellK * svfStep (y, bellStage, st[18], st[19]).band;
        // dips scales all depths together: a 6 dB slot at dips 0.5 subtracts 0.25 and so cuts
        // about 2.5 dB, not 3.
        if (gate::amountOn (dips))
            for (size_t i = 0; i < dipDepth.size(); ++i)
                if (dipDepth[i] > 0.0f)
                    y -= dipDepth[i] * dips * dipK * svfStep (y, dipStages[i], st[10 + 2 * i], st[11 + 2 * i]).band;
        return y;
    }
};

struct Ducking
{
    double rate = 44100.0;
    float depth = 0.0f, depthCoef = 0.0f, gainLeft = 1.0f, gainRight = 1.0f;

    void prepare (double r)
    {
        rate = r;
        depth = 0.0f;
        depthCoef = (float) std::exp (-1.0 / (0.02 * r));
        gainLeft = gainRight = 1.0f;
    }

    // Level between 0 (fully ducked) and 1 over one cycle: phase 0.25 gives 1 and 0.75 gives 0.
    // Subtracting the floor in double keeps precision in long songs and wraps negative phases,
    // -0.25 becoming 0.75.
    static float wave (double phi, float steepness, float norm)
    {
        const auto cycle = (float) (phi - std::floor (phi));
        return 0.5f + 0.5f * std::tanh (steepness * std::sin (juce::MathConstants<float>::twoPi * cycle)) * norm;
    }

    // The factor is log2(10)/20, which turns decibels into a power of two: level 0 at 12 dB gives
    // about 0.251, level 1 gives 1.
    static float gainOf (float level, float depthDb) { return std::exp2 (-(1.0f - level) * depthDb * 0.16609640f); }

    void process (float* left, float* right, int n, const ChunkTargets& t, double startPpq, double bpm)
    {
        // Both the target and the smoothed depth must be negligible, so a depth that has just been
        // switched off still fades out before the bypass.
        if (t.duckDepthDb <= 0.01f && depth <= 0.01f)
        {
            depth = 0.0f;
            gainLeft = gainRight = 1.0f;
            return;
        }

        const double period = std::clamp ((double) t.duckPeriod, 0.0625, 4.0);
        // Cycles per sample: 120 bpm, 48000 Hz and half a beat give 1/12000.
        const double step = bpm / 60.0 / rate / period;
        // Shape 0 gives 0.05, where tanh is nearly linear and the wave close to a sine; shape 1
        // gives 6.05, nearly a square. The constant also keeps the division below away from zero.
        const auto steepness = (float) std::min (6.0 * (double) t.duckShape * (double) t.duckShape + 0.05, 1.0e6);
        const float norm = 1.0f / std::tanh (steepness);
        const auto follow = (float) (1.0 - std::exp (-1.0 / (0.0012 * rate)));

        for (int i = 0; i < n; ++i)
        {
            depth = t.duckDepthDb + (depth - t.duckDepthDb) * depthCoef;
            // Worked out from the chunk's start instead of summed up, so rounding does not build
            // up along the chunk.
            const double phi = startPpq / period + i * step;
            gainLeft += (gainOf (wave (phi, steepness, norm), depth) - gainLeft) * follow;
            left[i] *= gainLeft;
            if (right != nullptr)
            {
                gainRight += (gainOf (wave (phi - t.duckStereoOffset, steepness, norm), depth) - gainRight) * follow;
                right[i] *= gainRight;
            }
        }
    }
};

/** The module: chunks, engagement, glide every 16 samples, crossfade, automatic gain, ducking. */
struct Module
{
    Chain chain;
    AutoGain autoGain;
    Ducking duck;
    float mix = 0.0f, mixStep = 0.0f, glidePer16 = 0.0f;
    std::int32_t idleSamples = 0, holdSamples = 0;
    // Counts across chunk and block borders, which keeps the glide steps 16 samples apart whatever
    // the block size.
    int samplesToControlStep = 0;

    void prepare (double rate)
    {
        chain.prepare (rate);
        glidePer16 = std::pow (chain.smoothing, 16.0f);
        mixStep = (float) (1.0 / (0.03 * rate));
        // Starting with the hold already used up leaves the filter disengaged until a target asks
        // for it.
        holdSamples = idleSamples = (std::int32_t) (BeatModule::holdSeconds * rate);
        mix = 0.0f;
        samplesToControlStep = 0;
        autoGain.prepare (rate);
        duck.prepare (rate);
    }

    template <typename TargetsForCell>
    void process (const BeatBlock& block, TargetsForCell&& targetsFor)
    {
        for (int offset = 0; offset < block.numSamples;)
        {
            const auto chunk = chunkAt (block.playing, block.timeInSamples, offset, block.numSamples);
            processChunk (block, offset, chunk.length, targetsFor (chunk.cell));
            offset += chunk.length;
        }
    }

    void processChunk (const BeatBlock& block, int offset, int length, const ChunkTargets& t)
    {
        auto& c = chain;
        c.highPassTarget = t.highPassHz;
        c.lowPassTarget = t.lowPassHz;
        c.presenceTarget = t.presence;
        c.dipsTarget = t.dips;
        c.bellHz = t.bellHz;
        c.bellTarget = t.bell;
        float* left = block.left + offset;
        float* right = block.right != nullptr ? block.right + offset : nullptr;

        const bool targetsNeutral = gate::atRest (t.highPassHz, t.lowPassHz, c.lowPassMax, t.presence, t.dips, t.bell);
        bool runFilter = true;
        if (mix <= 0.0f)
        {
            if (targetsNeutral)
            {
                idleSamples = holdSamples;
                runFilter = false;
            }
            else
            {
                c.resetToRest();
                autoGain.reset();
                // Forces a control step on the first sample. That step sets idleSamples to 0,
                // which is what lets the crossfade begin.
                samplesToControlStep = 0;
            }
        }

        for (int i = 0; runFilter && i < length; ++i)
        {
            if (samplesToControlStep == 0)
            {
                // Corners glide in the logarithm, by equal ratios instead of equal hertz, so both
                // value and target must be above zero.
                const auto glideLog = [this] (float v, float target) { return std::exp (std::log (target) + (std::log (v) - std::log (target)) * glidePer16); };
                const auto glideLinear = [this] (float v, float target) { return target + (v - target) * glidePer16; };
                c.highPassHz = glideLog (c.highPassHz, c.highPassTarget);
                c.lowPassHz = glideLog (c.lowPassHz, c.lowPassTarget);
                c.presence = glideLinear (c.presence, c.presenceTarget);
                c.dips = glideLinear (c.dips, c.dipsTarget);
                c.bell = glideLinear (c.bell, c.bellTarget);
                c.update();
                // Neutral targets are not enough: the gliding values must have arrived too before
                // the hold time starts to count.
                const bool restful = targetsNeutral && gate::atRest (c.highPassHz, c.lowPassHz, c.lowPassMax, c.presence, c.dips, c.bell);
                idleSamples = restful ? idleSamples + 16 : 0;
                samplesToControlStep = 16;
            }
            --samplesToControlStep;

            const float engageTarget = idleSamples < holdSamples ? 1.0f : 0.0f;
            if (engageTarget > mix)
                mix = std::min (1.0f, mix + mixStep);
            else if (engageTarget < mix)
                mix = std::max (0.0f, mix - mixStep);

            const float xl = left[i], yl = c.process (0, xl);
            if (right == nullptr)
            {
                const float th = autoGain.advance (std::abs (xl), std::abs (yl));
                left[i] = xl + (autoGain.apply (yl, th) - xl) * mix;
                continue;
            }
            const float xr = right[i], yr = c.process (1, xr);
            // The louder channel drives the automatic gain, and both channels are given the same
            // result, which keeps their balance.
            const float th = autoGain.advance (std::max (std::abs (xl), std::abs (xr)), std::max (std::abs (yl), std::abs (yr)));
            left[i] = xl + (autoGain.apply (yl, th) - xl) * mix;
            right[i] = xr + (autoGain.apply (yr, th) - xr) * mix;
        }

        // The chunk's own position in beats; ducking runs even when the filter was skipped.
        const double startPpq = block.ppqAtBlockStart + offset * block.bpm / 60.0 / c.sampleRate;
        duck.process (left, right, length, t, startPpq, block.bpm);
    }
};

} // namespace ardix::test::reference
