/*
 * Compares RealFft with juce::dsp::FFT on seeded noise. Each transform can be run in two ways: in
 * place on a caller's buffer, or by filling frame() and calling forward(), which returns the bins.
 * The default kind has to match JUCE bit for bit, also when several threads build and run
 * instances at once, while the fastest kind only has to come within rounding. Where JUCE is built
 * with static FFTW, the built-in wisdom is also checked against plans estimated from scratch.
 */
#include "analysis/RealFft.h"

#include <juce_dsp/juce_dsp.h>

#if JUCE_DSP_USE_STATIC_FFTW
 #include "analysis/RealFftPlan.h"
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

using merok::RealFft;

namespace
{
    /** A frame of noise in the first half of a transform buffer, garbage in the second. */
    std::vector<float> noiseFrame (int order, int seed)
    {
        juce::Random random (seed);
        // 2 << order is twice the transform size, the room JUCE's in-place real transform needs:
        // order 4 takes 16 samples in a buffer of 32 floats.
        std::vector<float> data ((size_t) (2 << order));
        for (auto& x : data)
            x = random.nextFloat() * 2.0f - 1.0f;
        return data;
    }

    std::vector<float> juceTransform (int order, std::vector<float> data, bool onlyNonNegative)
    {
        juce::dsp::FFT (order).performRealOnlyForwardTransform (data.data(), onlyNonNegative);
        return data;
    }

    bool sameBits (const std::vector<float>& a, const std::vector<float>& b)
    {
        // Comparing bytes is stricter than comparing floats: 0.0 and -0.0 count as different here.
        return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
    }
}

TEST (RealFft, givesJuceFftsBinsToTheLastBitWithOrWithoutTheMirroredHalf)
{
    // The trackers' sizes and a small one; a second instance of a size runs on the shared plan.
    for (int order : { 4, 12, 13, 14 })
        for (bool onlyNonNegative : { true, false })
            for (int instance = 0; instance < 2; ++instance)
            {
                // The seed differs for each instance, so the second one cannot pass on bins left
                // over from the first.
                const auto frame = noiseFrame (order, order * 10 + instance);
                const auto expected = juceTransform (order, frame, onlyNonNegative);

                RealFft fft (order);
                EXPECT_EQ (fft.getSize(), 1 << order);
                auto data = frame;
                fft.performRealOnlyForwardTransform (data.data(), onlyNonNegative);
                EXPECT_TRUE (sameBits (data, expected)) << "order " << order << ", non-negative only " << onlyNonNegative
                                                        << ", instance " << instance;

                // The same bins 0..size/2 from the instance's own arrays, twice in a row.
                const std::vector<float> nonNegative (expected.begin(), expected.begin() + (1 << order) + 2);
                // The frame is copied in again before each run, so the test does not rely on
                // forward() leaving its input intact. The loop is skipped when the mirrored half
                // was asked for, as forward() is compared with bins 0 to size/2 only.
                for (int run = 0; run < 2 && onlyNonNegative; ++run)
                {
                    std::copy (frame.begin(), frame.begin() + (1 << order), fft.frame());
                    const float* bins = fft.forward();
                    EXPECT_TRUE (sameBits (std::vector<float> (bins, bins + nonNegative.size()), nonNegative))
                        << "forward, order " << order << ", instance " << instance << ", run " << run;
                }
            }
}

TEST (RealFft, theFastestTransformGivesJuceFftsBinsWithinRoundingAtTheTrackersSizes)
{
    for (int order : { 11, 13 })
    {
        const auto frame = noiseFrame (order, order);
        const auto expected = juceTransform (order, frame, true);
        float largest = 0.0f;
        // Size + 2 floats hold the size/2 + 1 complex bins: for order 11 that is 2050 floats, or
        // 1025 bins. The largest value sets the scale of the allowed error.
        for (int k = 0; k < (1 << order) + 2; ++k)
            largest = std::max (largest, std::abs (expected[(size_t) k]));

        RealFft fft (order, RealFft::Bins::fastest);
        for (int run = 0; run < 2; ++run)
        {
            std::copy (frame.begin(), frame.begin() + (1 << order), fft.frame());
            const float* bins = fft.forward();
            float worst = 0.0f;
            for (int k = 0; k < (1 << order) + 2; ++k)
                worst = std::max (worst, std::abs (bins[k] - expected[(size_t) k]));
            EXPECT_LT (worst, 1e-5f * largest) << "order " << order << ", run " << run;
            // Makes sure the reference holds a real signal, so that the relative limit above means
            // something.
            EXPECT_GT (largest, 1.0f);
        }
    }
}

TEST (RealFft, instancesMadeAndRunOnSeveralThreadsAtOnceAllGiveTheRightBins)
{
    // Sizes no other test plans, so that the threads race to plan them.
    const std::vector<int> orders { 9, 10, 11 };
    std::vector<std::vector<float>> frames, expected;
    for (int order : orders)
    {
        frames.push_back (noiseFrame (order, order));
        expected.push_back (juceTransform (order, frames.back(), true));
    }

    constexpr int threads = 4;
    // Each thread writes only its own slot, so no lock is needed; the counts are read after all
    // threads have been joined.
    std::vector<int> wrong (threads, 0);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back ([&, t]
        {
            for (int round = 0; round < 50; ++round)
                for (size_t i = 0; i < orders.size(); ++i)
                {
                    // Building the instance inside the loop makes construction and destruction on
                    // one thread overlap with transforms on the others, not just the first
                    // planning.
                    RealFft fft (orders[i]);
                    auto data = frames[i];
                    fft.performRealOnlyForwardTransform (data.data(), true);
                    wrong[(size_t) t] += sameBits (data, expected[i]) ? 0 : 1;

                    std::copy (frames[i].begin(), frames[i].begin() + fft.getSize(), fft.frame());
                    const float* bins = fft.forward();
                    // Only the first size + 2 floats are compared, since expected is a full buffer
                    // of twice the size.
                    wrong[(size_t) t] += std::memcmp (bins, expected[i].data(), (size_t) (fft.getSize() + 2) * sizeof (float)) == 0 ? 0 : 1;
                }
        });
    for (auto& w : workers)
        w.join();

    for (int t = 0; t < threads; ++t)
        EXPECT_EQ (wrong[(size_t) t], 0) << "thread " << t;
}

#if JUCE_DSP_USE_STATIC_FFTW
namespace merok { extern const char* const fftWisdom; }

TEST (RealFft, theBuiltInWisdomIsTakenAndNamesThePlansFftwEstimatesFromScratch)
{
    const auto planText = [] (int order, bool outOfPlace)
    {
        const auto plan = outOfPlace ? merok::planRealForwardTransformOutOfPlace (order) : merok::planRealForwardTransform (order);
        char* text = fftwf_sprint_plan (plan);
        std::string result (text != nullptr ? text : "");
        // fftwf_sprint_plan returns a string allocated with malloc that the caller has to free;
        // the text is copied into result first.
        std::free (text);
        fftwf_destroy_plan (plan);
        return result;
    };

    for (int order : merok::trackerFftOrders)
        for (bool outOfPlace : { false, true })
        {
            // FFTW gathers wisdom for the whole process, so plans made by earlier rounds or tests
            // would otherwise steer this one.
            fftwf_forget_wisdom();
            const auto fromScratch = planText (order, outOfPlace);

            // Forgetting again removes what the scratch plan has just added, which leaves the
            // imported wisdom as the only source for the second plan.
            fftwf_forget_wisdom();
            ASSERT_EQ (fftwf_import_wisdom_from_string (merok::fftWisdom), 1) << "the wisdom was made by another FFTW or CPU";
            EXPECT_EQ (planText (order, outOfPlace), fromScratch) << "order " << order << ", out of place " << outOfPlace;
        }
}
#endif
