#include "beat/DipRecord.h"
#include "beat/Filter.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

using merok::prodfilter::Filter;

namespace
{
    constexpr double rate = 48000.0;
}

TEST (DipRecord, theAudioSideTakesOnlyWholeStableSets)
{
    // A writer stopped inside the record: nothing is taken until it has finished.
    struct StoppedWriter : merok::prodfilter::DipRecord
    {
        using DipRecord::beginWrite, DipRecord::writeValues, DipRecord::endWrite;
    } record;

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
    EXPECT_NEAR (filter.dipDepth[0], 1.0f - std::pow (10.0f, -6.0f / 20.0f), 1e-6f);

    // Under a writer that never stops, every set taken over is one the writer wrote whole:
    // four equal frequencies with the cut that belongs to them.
    std::atomic<bool> stop { false };
    std::atomic<int> published { 0 };
    std::thread writer ([&]
    {
        for (int n = 0; ! stop.load(); ++n)
        {
            const float hz = 150.0f + (float) (n % 300);
            filter.publishDips ({ hz, hz, hz, hz }, { (hz - 100.0f) / 100.0f, (hz - 100.0f) / 100.0f, (hz - 100.0f) / 100.0f, (hz - 100.0f) / 100.0f });
            published.store (n + 1);
        }
    });

    // On a busy machine the writer may start late or run in bursts: the reader goes on until it
    // has taken over a few sets or 60 s have passed, however the two threads are scheduled.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (60);
    int takenOver = 0;
    for (int i = 0; (i < 200000 || takenOver < 10) && std::chrono::steady_clock::now() < deadline; ++i)
    {
        const auto before = filter.dipSetInForce();
        filter.update();
        if (filter.dipSetInForce() == before)
            continue;

        ++takenOver;
        const float hz = std::atan (filter.gDip[0]) * (float) rate / juce::MathConstants<float>::pi;
        const float cut = (hz - 100.0f) / 100.0f;
        ASSERT_NEAR (filter.dipDepth[0], 1.0f - std::pow (10.0f, -cut / 20.0f), 2e-4f);
        for (size_t d = 1; d < 4; ++d)
        {
            ASSERT_EQ (filter.gDip[d], filter.gDip[0]);
            ASSERT_EQ (filter.dipDepth[d], filter.dipDepth[0]);
        }
    }

    stop.store (true);
    writer.join();
    EXPECT_GE (takenOver, 10) << published.load() << " sets published";
}

TEST (DipRecord, aNewSampleRateRetunesTheDipsInForce)
{
    Filter filter;
    filter.prepare (48000.0);
    filter.publishDips ({ 300.0f, 0.0f, 0.0f, 0.0f }, { 6.0f, 0.0f, 0.0f, 0.0f });
    filter.update();

    filter.prepare (96000.0);   // the finder publishes nothing new meanwhile
    EXPECT_FLOAT_EQ (filter.gDip[0], std::tan (juce::MathConstants<float>::pi * 300.0f / 96000.0f));
    EXPECT_GT (filter.dipDepth[0], 0.0f);
}
