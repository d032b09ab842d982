#include "BeatModule.h"

#include "analysis/AbsurdSamples.h"

#include <algorithm>
#include <cmath>

namespace merok::prodfilter
{

namespace
{
    constexpr int controlInterval = 16;   // samples between coefficient updates

    inline float glideLinear (float value, float target, float f) noexcept
    {
        return target + (value - target) * f;
    }
}

void BeatModule::prepare (double sampleRate) noexcept
{
    jassert (sampleRate > 0.0);
    chain.prepare (sampleRate);
    glidePer16 = std::pow (chain.smoothing, (float) controlInterval);
    highPassGlide = {};
    lowPassGlide = {};
    mixStep = (float) (1.0 / (0.03 * sampleRate));
    holdSamples = (std::int32_t) (holdSeconds * sampleRate);

    mix = 0.0f;
    idleSamples = holdSamples;
    samplesToControlStep = 0;
    autoGain.prepare (sampleRate);
    duck.prepare (sampleRate);
}

void BeatModule::processChunk (const BeatBlock& block, int offset, int length, const ChunkTargets& targets, BeatDose& dose) noexcept
{
    dose.samples += length;
    if (targets.active)
    {
        dose.presence += (double) length * targets.presenceDose;
        dose.dips += (double) length * targets.dipsDose;
    }

    chain.highPassTarget = targets.highPassHz;
    chain.lowPassTarget = targets.lowPassHz;
    chain.presenceTarget = targets.presence;
    chain.dipsTarget = targets.dips;
    chain.bellHz = targets.bellHz;
    chain.bellTarget = targets.bell;

    float* left = block.left + offset;
    float* right = block.right != nullptr ? block.right + offset : nullptr;

    const bool targetsNeutral = filterTargetsNeutral (targets, chain.lowPassMax);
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
            chain.resetToRest();
            autoGain.reset();
            samplesToControlStep = 0;   // the glide starts on the first sample
        }
    }

    if (runFilter)
        filterChunk (left, right, length, targetsNeutral);

    const double startPpq = block.ppqAtBlockStart + offset * block.bpm / 60.0 / chain.sampleRate;
    duck.process (left, right, length,
                     { targets.duckDepthDb, targets.duckPeriod, targets.duckShape, targets.duckStereoOffset },
                     startPpq, block.bpm);
}

void BeatModule::glideAndCountIdle (bool targetsNeutral) noexcept
{
    auto& f = chain;
    f.highPassHz = highPassGlide.step (f.highPassHz, f.highPassTarget, glidePer16);
    f.lowPassHz = lowPassGlide.step (f.lowPassHz, f.lowPassTarget, glidePer16);
    f.presence = glideLinear (f.presence, f.presenceTarget, glidePer16);
    f.dips = glideLinear (f.dips, f.dipsTarget, glidePer16);
    f.bell = glideLinear (f.bell, f.bellTarget, glidePer16);
    f.update();

    const bool restful = targetsNeutral && neutral::filterAtRest (f.highPassHz, f.lowPassHz, f.lowPassMax, f.presence, f.dips, f.bell);

    idleSamples = restful ? idleSamples + controlInterval : 0;
}

void BeatModule::filterChunk (float* left, float* right, int length, bool targetsNeutral) noexcept
{
    // What the chain hears is held within +96 dBFS: a finite but absurd sample (3.4e38) would
    // overflow the filter states, and the chain would sound NaN until it is disengaged.
    boundAbsurdSamples (left, length);
    if (right != nullptr)
        boundAbsurdSamples (right, length);

    runChain (left, right, length, targetsNeutral);

    // Whatever still left the chain's states non-finite must not stay in them for good.
    if (! chain.statesAreFinite() || ! autoGain.isFinite())
    {
        chain.resetToRest();
        autoGain.reset();
        silenceNonFiniteSamples (left, length);
        if (right != nullptr)
            silenceNonFiniteSamples (right, length);
    }
}

void BeatModule::runChain (float* left, float* right, int length, bool targetsNeutral) noexcept
{
    float filteredLeft[Filter::maxSamplesPerCall], filteredRight[Filter::maxSamplesPerCall];

    for (int start = 0; start < length;)
    {
        // Every 16 samples of audio, however the host cuts its blocks and the cells cut the
        // chunks: counted per chunk, blocks of a few samples would glide and count the hold up to
        // 16 times too fast.
        if (samplesToControlStep == 0)
        {
            glideAndCountIdle (targetsNeutral);
            samplesToControlStep = controlInterval;
        }

        // Up to the next control step the coefficients hold: the chain runs the stretch at once.
        const int n = std::min (samplesToControlStep, length - start);
        samplesToControlStep -= n;
        float* l = left + start;
        float* r = right != nullptr ? right + start : nullptr;
        chain.process (l, r, filteredLeft, filteredRight, n);
        start += n;

        const float engageTarget = idleSamples < holdSamples ? 1.0f : 0.0f;
        for (int i = 0; i < n; ++i)
        {
            if (engageTarget > mix)
                mix = std::min (1.0f, mix + mixStep);
            else if (engageTarget < mix)
                mix = std::max (0.0f, mix - mixStep);

            const float xLeft = l[i];
            const float yLeft = filteredLeft[i];

            if (r == nullptr)
            {
                const float threshold = autoGain.advance (std::abs (xLeft), std::abs (yLeft));
                l[i] = xLeft + (autoGain.apply (yLeft, threshold) - xLeft) * mix;
                continue;
            }

            const float xRight = r[i];
            const float yRight = filteredRight[i];
            const float threshold = autoGain.advance (std::max (std::abs (xLeft), std::abs (xRight)),
                                                      std::max (std::abs (yLeft), std::abs (yRight)));
            l[i] = xLeft + (autoGain.apply (yLeft, threshold) - xLeft) * mix;
            r[i] = xRight + (autoGain.apply (yRight, threshold) - xRight) * mix;
        }
    }
}

} // namespace merok::prodfilter
