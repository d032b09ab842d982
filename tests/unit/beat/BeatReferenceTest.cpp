/*
 * Plays identical signals through BeatModule and the plain reference and compares the outputs. One
 * test crosses a table of settings with three sample rates and several ways of cutting the signal
 * into blocks, while the targets change along the way; the other holds two settings over a
 * rendered demo song. play() drives either module with the same positions and tempo, in place, so
 * each side works on its own copy. Runs without ducking must match exactly; those with ducking are
 * measured by differenceOf().
 */
#include "BeatReference.h"
#include "BeatRun.h"
#include "DemoSignal.h"

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <string>
#include <vector>

using merok::prodfilter::BeatBlock;
using merok::prodfilter::ChunkTargets;

namespace
{
    using Targets = std::function<ChunkTargets (std::int64_t cell)>;

    // One row of the table. change edits targets that start out neutral, so a row names only what
    // it departs from. The flags follow in the order dips, mono, ducking.
    struct Setting
    {
        const char* name;
        std::function<void (ChunkTargets&)> change;
        bool withDips = false;
        bool mono = false;
        bool ducking = false;   // its tanh is within a rounding of the float one: compared to -120 dB
    };

    /** Pushes the signal through `module` in blocks of the given sizes (taken in turn), playing. */
    template <typename Module>
    void play (Module& module, std::vector<float>& left, std::vector<float>& right, const std::vector<int>& sizes,
               double rate, const Targets& targets)
    {
        // A beat lasts about 23414.6 samples at 48000 Hz, so the ducking cycle does not line up
        // with block borders.
        constexpr double bpm = 123.0;
        std::int64_t position = 0;
        size_t turn = 0;
        while ((size_t) position < left.size())
        {
            BeatBlock block;
            // The sizes repeat in order, and the last block is cut to what is left of the signal.
            block.numSamples = (int) std::min<std::int64_t> (sizes[turn++ % sizes.size()], (std::int64_t) left.size() - position);
            block.left = left.data() + position;
            // An empty right vector stands for mono, which both modules recognise by the null
            // pointer.
            block.right = right.empty() ? nullptr : right.data() + position;
            block.playing = true;
            block.timeInSamples = position;
            // Derived from the sample position for each block, so the two modules see the very
            // same value for the same partition.
            block.ppqAtBlockStart = (double) position / rate * bpm / 60.0;
            block.bpm = bpm;

            // Chosen at compile time, because the two process() functions take different arguments
            // and a plain if would not compile for either type. The dose is not looked at here.
            if constexpr (std::is_same_v<Module, merok::prodfilter::BeatModule>)
            {
                merok::prodfilter::BeatDose dose;
                module.process (block, targets, dose);
            }
            else
            {
                module.process (block, targets);
            }
            position += block.numSamples;
        }
    }

    /** The largest difference of the module's output from the reference's, in dB relative to the
        reference's peak, and how many sample frames differ at all. */
    struct Difference
    {
        double worstDb = -1000.0;
        size_t framesThatDiffer = 0, frames = 0;
    };

    // Expects all vectors filled on one side to have equal length. A frame counts once even if
    // both channels differ in it.
    Difference differenceOf (const std::vector<float>& left, const std::vector<float>& right,
                             const std::vector<float>& refLeft, const std::vector<float>& refRight)
    {
        double peak = 0.0, worst = 0.0;
        Difference d;
        for (size_t i = 0; i < left.size(); ++i)
        {
            peak = std::max ({ peak, (double) std::abs (refLeft[i]), right.empty() ? 0.0 : (double) std::abs (refRight[i]) });
            worst = std::max ({ worst, (double) std::abs (left[i] - refLeft[i]),
                                right.empty() ? 0.0 : (double) std::abs (right[i] - refRight[i]) });
            d.framesThatDiffer += (left[i] != refLeft[i] || (! right.empty() && right[i] != refRight[i])) ? 1u : 0u;
        }
        d.frames = left.size();
        // The floor avoids the logarithm of zero: identical outputs with a peak of 0.5 give about
        // -594 dB. A silent reference would give infinity and so fail the caller's limit.
        d.worstDb = 20.0 * std::log10 (std::max (worst, 1.0e-30) / peak);
        return d;
    }

    // Repeatable for a given seed. Seed 1 puts the low tone at 150 Hz and seed 2 at 190 Hz, so
    // left and right differ and a mix-up of channels would show. The 2600 Hz tone lies close to
    // the presence stage's 2500 Hz, and the noise reaches the rest of the range.
    std::vector<float> music (double rate, double seconds, int seed)
    {
        juce::Random random (seed);
        std::vector<float> s ((size_t) (rate * seconds));
        for (size_t i = 0; i < s.size(); ++i)
        {
            const double t = (double) i / rate;
            s[i] = 0.3f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * (110.0 + 40.0 * seed) * t)
                 + 0.2f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 2600.0 * t)
                 + 0.1f * (random.nextFloat() - 0.5f);
        }
        return s;
    }
}

// Eleven settings, three rates and five partitions make 165 runs, each with newly prepared modules
// so that no state carries over.
TEST (BeatReference, theFilterIsBitForBitAndTheDuckingWithin120dBOfThePlainChain)
{
    const std::vector<Setting> settings {
        { "high-pass alone", [] (ChunkTargets& t) { t.highPassHz = 150.0f; } },
        { "everything on", [] (ChunkTargets& t)
          {
              t.highPassHz = 60.0f; t.lowPassHz = 9000.0f; t.presence = 1.0f; t.dips = 1.0f; t.bellHz = 700.0f; t.bell = 0.3f;
          }, true },
        { "everything on, mono", [] (ChunkTargets& t)
          {
              t.highPassHz = 60.0f; t.lowPassHz = 9000.0f; t.presence = 0.6f; t.dips = 0.5f; t.bellHz = 1200.0f; t.bell = 0.8f;
          }, true, true },
        { "dips alone, some empty", [] (ChunkTargets& t) { t.dips = 0.7f; }, true },
        { "low-pass and bell", [] (ChunkTargets& t) { t.lowPassHz = 3000.0f; t.bellHz = 250.0f; t.bell = 1.0f; } },
        { "presence alone", [] (ChunkTargets& t) { t.presence = 0.25f; } },
        { "ducking alone", [] (ChunkTargets& t) { t.duckDepthDb = 12.0f; t.duckPeriod = 0.5f; t.duckShape = 0.85f; }, false, false, true },
        { "ducking, square, right lagging", [] (ChunkTargets& t)
          {
              // Shape 1 gives the steepest edges in this table, and the offset puts the right
              // channel a quarter of a cycle later.
              t.duckDepthDb = 36.0f; t.duckPeriod = 0.25f; t.duckShape = 1.0f; t.duckStereoOffset = 0.25f;
          }, false, false, true },
        { "everything and a sine-like ducking", [] (ChunkTargets& t)
          {
              t.highPassHz = 60.0f; t.lowPassHz = 9000.0f; t.presence = 1.0f; t.dips = 1.0f; t.bellHz = 700.0f; t.bell = 0.3f;
              t.duckDepthDb = 6.0f; t.duckPeriod = 1.0f; t.duckShape = 0.0f; t.duckStereoOffset = 0.1f;
          }, true, false, true },
        { "ducking, the right side 1e30 periods behind", [] (ChunkTargets& t)
          {
              // At this size a double has no fractional part, so the right channel's phase is 0
              // throughout and its level 0.5: it settles at 18 dB down, a gain of about 0.126,
              // while the left goes on moving.
              t.duckDepthDb = 36.0f; t.duckShape = 0.0f; t.duckStereoOffset = 1.0e30f;
          }, false, false, true },
        { "ducking, mono", [] (ChunkTargets& t) { t.duckDepthDb = 20.0f; t.duckPeriod = 2.0f; t.duckShape = 0.5f; }, false, true, true },
    };
    double worstDuckingDb = -1000.0;
    size_t duckedSamples = 0, samplesThatDiffer = 0;
    // Sizes such as 7, 13 and 3 put block borders inside the 16-sample control steps, and 4096
    // spans several 512-sample cells. Counters that were restarted at each block would show up
    // here.
    const std::vector<std::vector<int>> partitions { { 64 }, { 1 }, { 16 }, { 7, 13, 500, 3, 1024 }, { 4096 } };

    for (const double rate : { 44100.0, 48000.0, 96000.0 })
        for (const auto& setting : settings)
            for (const auto& sizes : partitions)
            {
                // Names the run in a failure message, which otherwise would give only the line and
                // the values.
                SCOPED_TRACE (std::string (setting.name) + " at " + std::to_string ((int) rate) + " Hz, blocks from " + std::to_string (sizes[0]));

                merok::prodfilter::BeatModule module;
                ardix::test::reference::Module reference;
                module.prepare (rate);
                reference.prepare (rate);
                if (setting.withDips)
                {
                    // One slot empty (no cut): that stage stays off.
                    const std::array<float, 4> hz { 180.0f, 0.0f, 420.0f, 3100.0f }, db { 6.0f, 0.0f, 3.0f, 9.0f };
                    // Both sides get the same set after prepare() and before any audio; each takes
                    // it over at its next update.
                    module.publishDips (hz, db);
                    reference.chain.dipHandOff.publish ({ hz, db });
                }

                // Engaged, then another setting (the corners glide), released, and engaged again.
                const float lowPassMax = module.filter().lowPassMax;
                // Time runs in cells of 512 samples. At 48000 Hz, cells 0 to 46 start before 0.5 s
                // and get the setting as it stands.
                const Targets targets = [&] (std::int64_t cell)
                {
                    auto t = merok::prodfilter::neutralTargets (lowPassMax);
                    const double seconds = (double) cell * 512.0 / rate;
                    // The setting applies at the start and again from 1.3 s; between 0.8 and 1.3 s
                    // neither branch is taken and the targets stay neutral.
                    if (seconds < 0.5 || seconds >= 1.3)
                    {
                        t.active = true;
                        setting.change (t);
                    }
                    else if (seconds < 0.8)
                    {
                        t.active = true;
                        setting.change (t);
                        // Only moves corners that are not already tighter: 60 Hz becomes 90, 150
                        // stays. The low-pass limit also brings the filter in for the rows that
                        // set nothing but ducking.
                        t.highPassHz = std::max (t.highPassHz, 90.0f);
                        t.lowPassHz = std::min (t.lowPassHz, 6000.0f);
                    }
                    return t;
                };

                auto left = music (rate, 1.6, 1), right = setting.mono ? std::vector<float> {} : music (rate, 1.6, 2);
                const auto dryLeft = left;
                // Copied before play(), which overwrites its input.
                auto refLeft = left, refRight = right;
                play (module, left, right, sizes, rate, targets);
                play (reference, refLeft, refRight, sizes, rate, targets);

                // Two modules that both passed the signal straight through would otherwise count
                // as a match.
                ASSERT_NE (left, dryLeft);   // the chain did run
                if (! setting.ducking)
                {
                    for (size_t i = 0; i < left.size(); ++i)
                    {
                        // ASSERT ends the whole test at the first sample that differs, since later
                        // samples would mostly repeat the same error through the filter's memory.
                        ASSERT_EQ (left[i], refLeft[i]) << "left, sample " << i;
                        if (! right.empty())
                        {
                            ASSERT_EQ (right[i], refRight[i]) << "right, sample " << i;
                        }
                    }
                    continue;
                }

                // The ducking: every difference 120 dB below the signal's peak.
                const auto d = differenceOf (left, right, refLeft, refRight);
                // -120 dB is a millionth of the peak: 5e-7 for a peak of 0.5. EXPECT lets the
                // remaining runs go on, so the totals below still cover them.
                EXPECT_LT (d.worstDb, -120.0);
                worstDuckingDb = std::max (worstDuckingDb, d.worstDb);
                duckedSamples += d.frames;
                samplesThatDiffer += d.framesThatDiffer;
            }

    // For information; the test does not depend on these totals.
    std::cout << "ducking: " << samplesThatDiffer << " of " << duckedSamples << " sample frames differ, the largest difference "
              << worstDuckingDb << " dB relative to the peak\n";
}

TEST (BeatReference, theDemoSongDucksWithin120dBOfThePlainChain)
{
    // The small-block benchmark's settings, and the ducking at its most sensitive (a sine-like
    // shape, the full 36 dB): the tanh's rounding weighs most there.
    const auto demo = ardix::analyse::Demo::render();
    const auto rate = ardix::analyse::Demo::sampleRate;
    // At most eight seconds, or the whole song if it is shorter.
    const auto seconds = std::min (8.0, demo.getNumSamples() / rate);
    const auto take = [&] (int channel)
    {
        // A song with a single channel supplies that channel for both sides.
        const auto* p = demo.getReadPointer (std::min (channel, demo.getNumChannels() - 1));
        return std::vector<float> (p, p + (size_t) (seconds * rate));
    };

    const std::function<void (ChunkTargets&)> settings[] {
        [] (ChunkTargets& t)
        {
            // No dips are published in this test, so the depths remain zero and dips = 1 starts no
            // dip stage.
            t.highPassHz = 60.0f; t.lowPassHz = 9000.0f; t.presence = 1.0f; t.dips = 1.0f; t.bellHz = 700.0f;
            // The bell is given as a share to subtract: 1 - 10^(-3/20) is about 0.292, a 3 dB cut
            // at 700 Hz.
            t.bell = 1.0f - std::pow (10.0f, -3.0f / 20.0f); t.duckDepthDb = 6.0f; t.duckPeriod = 0.5f; t.duckShape = 0.85f;
        },
        [] (ChunkTargets& t) { t.duckDepthDb = 36.0f; t.duckPeriod = 1.0f; t.duckShape = 0.0f; t.duckStereoOffset = 0.5f; },
    };

    for (const auto& change : settings)
    {
        merok::prodfilter::BeatModule module;
        ardix::test::reference::Module reference;
        module.prepare (rate);
        reference.prepare (rate);
        auto t = merok::prodfilter::neutralTargets (module.filter().lowPassMax);
        t.active = true;
        change (t);
        // The same targets for every cell, so after the opening glide the values hold still to the
        // end.
        const Targets targets = [t] (std::int64_t) { return t; };

        auto left = take (0), right = take (1);
        auto refLeft = left, refRight = right;
        play (module, left, right, { 64 }, rate, targets);
        play (reference, refLeft, refRight, { 64 }, rate, targets);

        const auto d = differenceOf (left, right, refLeft, refRight);
        // The limit is relative to the reference's own peak after processing, not to the dry
        // song's.
        EXPECT_LT (d.worstDb, -120.0);
        std::cout << "demo, ducking " << t.duckDepthDb << " dB: " << d.framesThatDiffer << " of " << d.frames
                  << " sample frames differ, the largest difference " << d.worstDb << " dB relative to the peak\n";
    }
}
