/*
 * Checks the path from queued audio to filter dips: a queue takes blocks without waiting, the
 * finder drains it and publishes up to four dip frequencies with their cuts, and a record hands
 * them to the filter on the audio side. FinderRun plays synthetic signals through queue and
 * finder, while the search itself is tested on spectra built by hand. The last tests cover the
 * hand-off between threads, where the filter takes over a published set in update and must see it
 * whole.
 */
#include "AllocationCount.h"
#include "analysis/BeatQueue.h"
#include "analysis/ResonanceFinder.h"
#include "beat/Filter.h"

#include <gtest/gtest.h>

#include <chrono>

#include <cmath>
#include <thread>

using merok::BeatQueue;
using merok::ResonanceFinder;
using merok::prodfilter::Filter;

namespace
{
    constexpr double rate = 48000.0;

    /** Tones over white noise, as a beat with ringing low-mid tones might give. */
    std::vector<float> tonesOverNoise (std::vector<std::pair<double, float>> tones, float noise, double seconds)
    {
        // The fixed seed gives the same noise on each run, so the results below are repeatable.
        juce::Random random (7);
        std::vector<float> s ((size_t) (seconds * rate));
        for (size_t i = 0; i < s.size(); ++i)
        {
            double v = noise * (random.nextFloat() * 2.0f - 1.0f);
            for (auto [hz, amplitude] : tones)
                v += amplitude * std::sin (juce::MathConstants<double>::twoPi * hz * (double) i / rate);
            s[i] = (float) v;
        }
        return s;
    }

    /** The processor's way: queued in 512-frame blocks while playing, the timer draining. */
    struct FinderRun
    {
        // Ticks after every 200 blocks, about 2.1 s, so the queue need not hold the whole signal;
        // the last tick takes what remains. The final block may be short: 5 s are 240000 samples,
        // 468 full blocks and one of 384.
        void play (const std::vector<float>& mono)
        {
            for (size_t start = 0; start < mono.size(); start += 512)
            {
                queue.push (mono.data() + start, nullptr, (int) std::min<size_t> (512, mono.size() - start), (std::int64_t) start);
                if ((start / 512) % 200 == 199)
                    tick();
            }
            tick();
        }

        void tick()
        {
            if (const auto found = finder.tick (queue, rate))
            {
                published = *found;
                ++publications;
            }
        }

        std::vector<float> dipFrequencies() const
        {
            std::vector<float> found;
            // A frequency of 0 marks an unused place in the set.
            for (auto hz : published.frequencyHz)
                if (hz > 0.0f)
                    found.push_back (hz);
            return found;
        }

        merok::ResonanceSet published;
        int publications = 0;

        BeatQueue queue;
        ResonanceFinder finder;
    };

    /** A flat long-term spectrum (0 dB) with 3-bin plateaus of the given heights in dB. */
    std::vector<double> spectrumWithPeaks (std::vector<std::pair<double, double>> peaks)
    {
        // 8193 bins cover 0 Hz to half the rate for a 16384-point transform, 48000 / 16384 = 2.93
        // Hz apart. 200 Hz falls on bin 68, so bins 67 to 69 are raised. The values are power,
        // hence the division of the dB by 10.
        std::vector<double> power (8193, 1.0);
        for (auto [hz, db] : peaks)
        {
            const auto bin = (size_t) std::lround (hz * 16384.0 / rate);
            for (size_t k = bin - 1; k <= bin + 1; ++k)
                power[k] = std::pow (10.0, db / 10.0);
        }
        return power;
    }
}

TEST (ResonanceFinder, aToneOverNoiseGivesOneDipNearItWithTheFullCut)
{
    FinderRun run;
    run.play (tonesOverNoise ({ { 200.0, 0.1f } }, 0.2f, 5.0));

    ASSERT_GE (run.finder.framesAccepted, 12);
    const auto found = run.dipFrequencies();
    ASSERT_EQ (found.size(), 1u);
    EXPECT_NEAR (found[0], 200.0f, 3.0f);
    EXPECT_FLOAT_EQ (run.published.cutDb[0], 6.0f);
    EXPECT_EQ (run.publications, 1);
}

TEST (ResonanceFinder, ofTwoResonancesCloserThanASixthOfAnOctaveOnlyTheStrongerIsTaken)
{
    // 160 / 150 is 0.09 octave, well within a sixth (0.167). Swapping the two shows that strength
    // decides, not which frequency is lower.
    for (auto [stronger, weaker] : { std::pair { 150.0, 160.0 }, std::pair { 160.0, 150.0 } })
    {
        FinderRun run;
        run.play (tonesOverNoise ({ { stronger, 0.1f }, { weaker, 0.03f } }, 0.2f, 5.0));

        const auto found = run.dipFrequencies();
        ASSERT_EQ (found.size(), 1u) << stronger;
        EXPECT_NEAR (found[0], stronger, 3.0) << stronger;
    }
}

TEST (ResonanceFinder, publishesNothingUntilTwelveLoudFramesWereHeard)
{
    // Eight frames in 3 s agree with whole stretches of 16384 samples, 8 * 16384 = 131072 out of
    // 144000. The quiet case is long enough, so its 0 shows that frames are refused for their
    // level.
    struct Case { const char* what; std::vector<float> audio; int framesAccepted; };
    const std::vector<Case> cases {
        { "3 s: fewer than 12 frames", tonesOverNoise ({ { 200.0, 0.1f } }, 0.2f, 3.0), 8 },
        { "quiet: -69 dBFS RMS", tonesOverNoise ({ { 200.0, 0.0005f } }, 0.0005f, 5.0), 0 },
    };

    for (const auto& c : cases)
    {
        FinderRun run;
        run.play (c.audio);
        EXPECT_EQ (run.finder.framesAccepted, c.framesAccepted) << c.what;
        EXPECT_EQ (run.publications, 0) << c.what;
        EXPECT_TRUE (run.dipFrequencies().empty()) << c.what;
    }
}

TEST (ResonanceFinder, resonancesOutside120To500HzAreNeverReported)
{
    FinderRun run;
    run.play (tonesOverNoise ({ { 90.0, 0.1f }, { 700.0, 0.1f } }, 0.2f, 5.0));

    // Without this check, a finder that had not run at all would pass the next one too.
    EXPECT_EQ (run.publications, 1) << "the analysis ran";
    EXPECT_TRUE (run.dipFrequencies().empty());
}

TEST (ResonanceFinder, analysesAgainOnlyAfterTwelveNewFrames)
{
    FinderRun run;
    run.play (tonesOverNoise ({ { 200.0, 0.1f } }, 0.2f, 5.0));
    ASSERT_EQ (run.publications, 1);

    // Three seconds bring too few new frames for another analysis; the two seconds after them
    // carry the count past twelve.
    run.play (tonesOverNoise ({ { 300.0, 0.1f } }, 0.2f, 3.0));
    EXPECT_EQ (run.publications, 1);

    run.play (tonesOverNoise ({ { 300.0, 0.1f } }, 0.2f, 2.0));
    EXPECT_EQ (run.publications, 2);
    EXPECT_EQ (run.dipFrequencies().size(), 2u) << "the spectrum keeps all that was heard";
}

TEST (ResonanceSearch, takesAtMostFourByProminenceWithCutsOfProminenceLessThree)
{
    // 110 and 600 Hz lie outside the range searched, so their 20 dB count for nothing, and the 5.5
    // dB peak at 480 Hz is the weakest of the five left. The cut is the prominence less 3 dB, 8.5
    // - 3 = 5.5, held to at most 6 dB as the peak at 130 Hz shows. Prominence falls here as
    // frequency rises, so the expected order does not tell which of the two sorts the result.
    const auto found = merok::findResonances (spectrumWithPeaks ({ { 110.0, 20.0 }, { 130.0, 20.0 }, { 180.0, 8.5 }, { 250.0, 7.5 },
                                                                   { 350.0, 6.5 }, { 480.0, 5.5 }, { 600.0, 20.0 } }),
                                              rate);
    ASSERT_EQ (found.count, 4);
    const std::array<double, 4> hz { 130.0, 180.0, 250.0, 350.0 }, cut { 6.0, 5.5, 4.5, 3.5 };
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_NEAR (found.frequencyHz[i], hz[i], 6.0) << i;   // somewhere on the 3-bin plateau
        EXPECT_NEAR (found.cutDb[i], cut[i], 0.01) << i;
    }
}

TEST (ResonanceSearch, peaksOfFiveDbOrLessAreNoResonance)
{
    // The threshold is exclusive: a peak of exactly 5 dB does not count.
    EXPECT_EQ (merok::findResonances (spectrumWithPeaks ({ { 200.0, 5.0 }, { 300.0, 4.0 } }), rate).count, 0);
}

TEST (BeatQueue, keepsOrderAndDropsWhatDoesNotFitWithoutWaiting)
{
    BeatQueue queue;
    // 1100 blocks are more than the queue holds. Each sample is its own index, at most 563199,
    // which a float represents exactly, so a lost or reordered slot shows up.
    std::vector<float> left (1100 * 512), right (left.size());
    for (size_t i = 0; i < left.size(); ++i)
    {
        left[i] = (float) i;
        right[i] = -(float) i;
    }

    {
        ardix::test::AllocationCount allocations;
        queue.push (left.data(), right.data(), (int) left.size(), 1000);
        EXPECT_EQ (allocations.count(), 0);
    }

    int slots = 0;
    for (const auto* slot = queue.front(); slot != nullptr; slot = queue.front(), ++slots)
    {
        ASSERT_EQ (slot->position, 1000 + 512 * slots);
        ASSERT_EQ (slot->count, 512);
        ASSERT_EQ (slot->left[3], (float) (512 * slots + 3));
        ASSERT_EQ (slot->right[3], -(float) (512 * slots + 3));
        queue.pop();
    }
    // The blocks that came once the queue was full are the ones lost; those already queued stay in
    // order.
    EXPECT_EQ (slots, BeatQueue::numSlots - 1);

    const float mono[3] = { 1.0f, 2.0f, 3.0f };
    queue.push (mono, nullptr, 3, 0);
    ASSERT_NE (queue.front(), nullptr);
    EXPECT_EQ (queue.front()->count, 3);
    EXPECT_EQ (queue.front()->right[2], 3.0f) << "a mono input is queued on both sides";
}

TEST (DipHandOff, theAudioSideTakesOnlyWholeStableSets)
{
    // A writer stopped inside the record: nothing is taken until it has finished.
    struct StoppedWriter : merok::prodfilter::DipRecord
    {
        using DipRecord::beginWrite, DipRecord::writeValues, DipRecord::endWrite;
    } record;

    // Stops before endWrite, the state a reader meets when it interrupts the writer. The refused
    // take must leave lastTaken at -1, or the finished set could later pass for one already taken.
    record.beginWrite();
    record.writeValues ({ { 300.0f, 0.0f, 0.0f, 0.0f }, { 6.0f, 0.0f, 0.0f, 0.0f } });
    std::int64_t lastTaken = -1;
    merok::prodfilter::DipRecord::Dips taken;
    EXPECT_FALSE (record.takeNewer (lastTaken, taken));
    EXPECT_EQ (lastTaken, -1);

    record.endWrite();
    ASSERT_TRUE (record.takeNewer (lastTaken, taken));
    EXPECT_EQ (taken.frequencyHz[0], 300.0f);
    EXPECT_EQ (taken.cutDb[0], 6.0f);
    EXPECT_FALSE (record.takeNewer (lastTaken, taken)) << "the same set is taken once";

    Filter filter;
    filter.prepare (rate);
    filter.publishDips ({ 300.0f, 0.0f, 0.0f, 0.0f }, { 6.0f, 0.0f, 0.0f, 0.0f });
    EXPECT_EQ (filter.dipDepth[0], 0.0f) << "until the audio side's next update";
    filter.update();
    // The depth is the share taken away: 1 - 10^(-6 / 20) = 0.499 for a 6 dB cut.
    EXPECT_NEAR (filter.dipDepth[0], 1.0f - std::pow (10.0f, -6.0f / 20.0f), 1e-6f);

    // Under a writer that never stops, every set taken over is one the writer wrote whole:
    // four equal frequencies with the cut that belongs to them.
    std::atomic<bool> stop { false };
    std::atomic<int> published { 0 };
    std::thread writer ([&]
    {
        for (int n = 0; ! stop.load(); ++n)
        {
            // Frequencies run from 150 to 449 Hz and each cut follows from its frequency, 0.5 to
            // 3.49 dB, so a set mixed from two writes gives itself away.
            const float hz = 150.0f + (float) (n % 300);
            filter.publishDips ({ hz, hz, hz, hz }, { (hz - 100.0f) / 100.0f, (hz - 100.0f) / 100.0f, (hz - 100.0f) / 100.0f, (hz - 100.0f) / 100.0f });
            published.store (n + 1);
        }
    });

    // On a busy machine the writer may start late or run in bursts: the reader goes on until it
    // has taken over a few sets or 20 s have passed, however the two threads are scheduled.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
    int takenOver = 0;
    for (int i = 0; (i < 200000 || takenOver < 10) && std::chrono::steady_clock::now() < deadline; ++i)
    {
        const auto before = filter.dipSetInForce();
        filter.update();
        if (filter.dipSetInForce() == before)
            continue;

        ++takenOver;
        // Undoes gDip = tan (pi * hz / rate) to recover the frequency, then works out the cut that
        // must have come with it. The tolerance covers float rounding on the way; the four dips
        // are compared exactly, as equal inputs give equal results.
        const float hz = std::atan (filter.gDip[0]) * (float) rate / juce::MathConstants<float>::pi;
        const float cut = (hz - 100.0f) / 100.0f;
        ASSERT_NEAR (filter.dipDepth[0], 1.0f - std::pow (10.0f, -cut / 20.0f), 2e-4f);
        for (size_t d = 1; d < 4; ++d)
        {
            ASSERT_EQ (filter.gDip[d], filter.gDip[0]);
            ASSERT_EQ (filter.dipDepth[d], filter.dipDepth[0]);
        }
    }

    // The writer loops until this flag is set, so join would not return if it came first.
    stop.store (true);
    writer.join();
    EXPECT_GE (takenOver, 10) << published.load() << " sets published";
}

TEST (DipHandOff, aNewSampleRateRetunesTheDipsInForce)
{
    Filter filter;
    filter.prepare (48000.0);
    filter.publishDips ({ 300.0f, 0.0f, 0.0f, 0.0f }, { 6.0f, 0.0f, 0.0f, 0.0f });
    filter.update();

    // prepare must work the coefficient out again: tan (pi * 300 / 96000) = 0.0098 is about half
    // the value at 48 kHz, and keeping the old one would put the dip near 600 Hz.
    filter.prepare (96000.0);   // the finder publishes nothing new meanwhile
    EXPECT_FLOAT_EQ (filter.gDip[0], std::tan (juce::MathConstants<float>::pi * 300.0f / 96000.0f));
    EXPECT_GT (filter.dipDepth[0], 0.0f);
}
