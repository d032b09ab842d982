#pragma once

#include "beat/BeatModule.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace ardix::test
{

/** A stereo signal pushed through a beat module in host-sized blocks (one size, or a list of
    sizes taken in turn), the transport playing from timeline 0 at `bpm` (or stopped). */
struct BeatRun
{
    static constexpr double rate = 48000.0;

    explicit BeatRun (int samplesPerBlock = 512) : BeatRun (std::vector<int> { samplesPerBlock }) {}
    explicit BeatRun (std::vector<int> sizesInTurn) : blockSizes (std::move (sizesInTurn)) { module.prepare (rate); }

    /** Processes left/right in place with the targets `targetsFor (cell)` gives. */
    bool run (std::vector<float>& left, std::vector<float>& right,
              const std::function<merok::prodfilter::ChunkTargets (std::int64_t)>& targetsFor,
              bool playing = true, double bpm = 120.0)
    {
        bool active = false;
        size_t turn = 0;
        for (size_t start = 0; start < left.size();)
        {
            const auto blockSize = (size_t) blockSizes[turn++ % blockSizes.size()];
            merok::prodfilter::BeatBlock block;
            block.left = left.data() + start;
            block.right = right.empty() ? nullptr : right.data() + start;
            block.numSamples = (int) std::min (blockSize, left.size() - start);
            block.playing = playing;
            block.timeInSamples = position;
            block.ppqAtBlockStart = (double) position / rate * bpm / 60.0;
            block.bpm = bpm;
            active = module.process (block, targetsFor, dose) || active;
            position += block.numSamples;
            start += (size_t) block.numSamples;
        }
        return active;
    }

    /** The neutral targets with `change` applied, as a controller would ask all along. */
    std::function<merok::prodfilter::ChunkTargets (std::int64_t)> asking (const std::function<void (merok::prodfilter::ChunkTargets&)>& change) const
    {
        auto t = merok::prodfilter::neutralTargets (module.filter().lowPassMax);
        t.active = true;
        change (t);
        return [t] (std::int64_t) { return t; };
    }

    merok::prodfilter::BeatModule module;
    merok::prodfilter::BeatDose dose;
    std::int64_t position = 0;
    const std::vector<int> blockSizes;
};

inline std::vector<float> sine (double hz, double seconds, float amplitude = 0.5f, double rate = BeatRun::rate)
{
    std::vector<float> s ((size_t) (seconds * rate));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * hz * (double) i / rate);
    return s;
}

inline double rmsOf (const std::vector<float>& s, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += (double) s[i] * s[i];
    return std::sqrt (sum / (double) (to - from));
}

} // namespace ardix::test
