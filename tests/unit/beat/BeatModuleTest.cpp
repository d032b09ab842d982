/*
 * Runs the beat module over synthetic signals and compares the result with theory or with the
 * untouched input. BeatRun feeds the audio to the module in blocks and asks a callback for the
 * targets, which a test builds by changing a few fields through asking() or by taking the neutral
 * set. Audio is processed in place, so a test that needs the input copies it first. Module state
 * survives from one run() to the next on the same BeatRun; the glide, release and stop tests
 * depend on that to continue where the previous signal ended.
 */
#include "AllocationCount.h"
#include "BeatRun.h"

#include <gtest/gtest.h>

using merok::prodfilter::ChunkTargets;
using ardix::test::BeatRun;
using ardix::test::rmsOf;
using ardix::test::sine;

namespace
{
    using Change = std::function<void (ChunkTargets&)>;

    /** The chain's steady gain in dB at `hz`, once engaged and settled. */
    double gainDb (double hz, const Change& change)
    {
        // A fresh module for each measurement keeps filter state from one frequency out of the
        // next. Only the last 0.2 s of 0.8 s is measured, after the glide to the targets has died
        // away.
        BeatRun run;
        auto left = sine (hz, 0.8), right = left;
        const auto dry = left;
        run.run (left, right, run.asking (change));
        const size_t from = left.size() - (size_t) (0.2 * BeatRun::rate);
        return 20.0 * std::log10 (rmsOf (left, from, left.size()) / rmsOf (dry, from, dry.size()));
    }

    double butterworthHighPassDb (double hz, double cornerHz)
    {
        // The squared magnitude of a fourth-order high-pass is 1 / (1 + (corner / hz)^8). At half
        // the corner that is 1 / 257, or -24.1 dB; at the corner it is 1 / 2, or -3.01 dB.
        return -10.0 * std::log10 (1.0 + std::pow (cornerHz / hz, 8.0));
    }
}

TEST (BeatModule, neutralTargetsLeaveTheAudioBitForBitAndRunNoFilter)
{
    BeatRun run;
    auto left = sine (440.0, 0.5), right = sine (97.0, 0.5);
    const auto dryLeft = left, dryRight = right;

    // The neutral low-pass corner is the filter's own upper limit, so it is read from the module
    // and not written as a constant.
    const bool active = run.run (left, right, [&] (std::int64_t) { return merok::prodfilter::neutralTargets (run.module.filter().lowPassMax); });

    EXPECT_FALSE (active);
    EXPECT_EQ (left, dryLeft);
    EXPECT_EQ (right, dryRight);
    EXPECT_FALSE (run.module.engaged());
    EXPECT_EQ (run.module.filter().state (0, 0), 0.0f);   // the chain never ran
}

TEST (BeatModule, highPassAt200HzHasTheFourthOrderButterworthMagnitude)
{
    // Stepped sine sweep: expected -3 dB at the corner, -24 dB an octave below, -48 dB two below.
    const Change highPass200 = [] (ChunkTargets& t) { t.highPassHz = 200.0f; };

    for (double hz : { 50.0, 70.0, 100.0, 141.0, 200.0, 283.0, 400.0, 1000.0 })
    {
        SCOPED_TRACE (hz);
        EXPECT_NEAR (gainDb (hz, highPass200), butterworthHighPassDb (hz, 200.0), 0.25);
    }

    // The octave from 50 to 100 Hz lies wholly in the stop band, where the curve is nearly
    // straight: -24.1 - (-48.2) gives about 24 dB.
    const double slope = gainDb (100.0, highPass200) - gainDb (50.0, highPass200);
    EXPECT_NEAR (slope, 24.0, 0.5);
}

TEST (BeatModule, dipsCutWhatTheyPromise)
{
    struct Case { const char* what; double hz; Change change; double expectedDb; double toleranceDb; };
    // Presence and bell are given as the share of the level removed at the centre, not in dB: the
    // 4 dB dip needs 1 - 10^(-4/20), about 0.37, and full presence leaves 0.75, about -2.5 dB.
    const std::vector<Case> cases {
        { "presence at full depth: 2500 Hz times 0.75", 2500.0, [] (ChunkTargets& t) { t.presence = 1.0f; }, 20.0 * std::log10 (0.75), 0.1 },
        { "presence leaves 200 Hz", 200.0, [] (ChunkTargets& t) { t.presence = 1.0f; }, 0.0, 0.2 },
        { "movable dip 4 dB at its centre", 800.0, [] (ChunkTargets& t) { t.bellHz = 800.0f; t.bell = 1.0f - std::pow (10.0f, -4.0f / 20.0f); }, -4.0, 0.1 },
        { "low-pass at 1000 Hz: -3 dB at the corner", 1000.0, [] (ChunkTargets& t) { t.lowPassHz = 1000.0f; }, -3.01, 0.15 },
        { "low-pass at 1000 Hz: -24 dB an octave above", 2000.0, [] (ChunkTargets& t) { t.lowPassHz = 1000.0f; }, -24.1, 0.6 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_NEAR (gainDb (c.hz, c.change), c.expectedDb, c.toleranceDb);
    }
}

TEST (BeatModule, resonanceDipsFromTheHandOffCutAtTheirFrequencies)
{
    const Change dipsOn = [] (ChunkTargets& t) { t.dips = 1.0f; };

    auto measure = [&] (double hz)
    {
        BeatRun r;
        // The first array holds frequencies and the second the cuts in dB at the same index.
        // Publishing alone is not enough here: the dips target in dipsOn has to bring them in.
        r.module.publishDips ({ 200.0f, 400.0f, 0.0f, 0.0f }, { 6.0f, 3.0f, 0.0f, 0.0f });
        auto left = sine (hz, 0.8), right = left;
        const auto dry = left;
        r.run (left, right, r.asking (dipsOn));
        const size_t from = left.size() - 9600;
        return 20.0 * std::log10 (rmsOf (left, from, left.size()) / rmsOf (dry, from, dry.size()));
    };

    // The dips are an octave apart, and the tight tolerance also shows that neither adds much to
    // the other's cut. 1500 Hz checks that the sound well above them is left alone.
    EXPECT_NEAR (measure (200.0), -6.0, 0.15);
    EXPECT_NEAR (measure (400.0), -3.0, 0.15);
    EXPECT_NEAR (measure (1500.0), 0.0, 0.2);
}

TEST (BeatModule, engagementGlidesTheCornerWithA30msTimeConstant)
{
    BeatRun run (48);   // blocks of 1 ms
    auto left = sine (1000.0, 0.03), right = left;
    run.run (left, right, run.asking ([] (ChunkTargets& t) { t.highPassHz = 200.0f; }));

    // After one time constant the log distance from 20 Hz to 200 Hz is down to 1/e.
    EXPECT_NEAR (run.module.filter().highPassHz, 200.0 * std::pow (0.1, std::exp (-1.0)), 4.0);
    // The mix is already full after 30 ms while the corner is still on its way, at about 86 Hz.
    EXPECT_FLOAT_EQ (run.module.mixAmount(), 1.0f);

    // Continues the same glide: after 0.33 s, eleven time constants, what is left of the distance
    // is far below the 0.1 Hz tolerance.
    auto more = sine (1000.0, 0.3), moreRight = more;
    run.run (more, moreRight, run.asking ([] (ChunkTargets& t) { t.highPassHz = 200.0f; }));
    EXPECT_NEAR (run.module.filter().highPassHz, 200.0, 0.1);
}

TEST (BeatModule, releasesAfterTheHoldAndThenPassesTheAudioBitForBit)
{
    BeatRun run;
    auto left = sine (300.0, 0.2), right = left;
    run.run (left, right, run.asking ([] (ChunkTargets& t) { t.presence = 1.0f; t.lowPassHz = 3000.0f; }));
    ASSERT_TRUE (run.module.engaged());

    // The three signals below are one continuous release: still engaged 0.3 s after the neutral
    // targets begin, released by 0.7 s, and only then compared bit for bit.
    const auto neutral = [&] (std::int64_t) { return merok::prodfilter::neutralTargets (run.module.filter().lowPassMax); };
    auto tail = sine (300.0, 0.3), tailRight = tail;
    run.run (tail, tailRight, neutral);
    EXPECT_TRUE (run.module.engaged()) << "the 0.3 s hold has not passed yet";

    auto later = sine (300.0, 0.4), laterRight = later;
    run.run (later, laterRight, neutral);
    EXPECT_FALSE (run.module.engaged());

    auto after = sine (300.0, 0.1), afterRight = after;
    const auto dry = after;
    run.run (after, afterRight, neutral);
    EXPECT_EQ (after, dry);
}

TEST (BeatModule, outputNeverExceedsTheInputsDecayingPeakByMoreThanASixtieth)
{
    // A square wave through a high-pass overshoots at every edge; the gain and the clip catch it.
    BeatRun run;
    // The sign flips every 240 samples, giving 100 Hz at 48 kHz. The drop from 0.8 to 0.3 halfway
    // tests the decaying part of the limit, not just a constant peak.
    std::vector<float> left ((size_t) BeatRun::rate), right;
    for (size_t i = 0; i < left.size(); ++i)
        left[i] = ((i / 240) % 2 == 0 ? 0.8f : -0.8f) * (i < left.size() / 2 ? 1.0f : 0.3f);
    right = left;
    const auto dry = left;

    run.run (left, right, run.asking ([] (ChunkTargets& t) { t.highPassHz = 2000.0f; }));

    // Rebuilds the allowed peak from the dry input with a 0.12 s time constant. After the drop it
    // takes 0.12 * ln(0.8 / 0.3), about 0.12 s, to fall to the new level. The first sample is 0.8,
    // so the division below never meets a zero peak.
    const float decay = (float) std::exp (-1.0 / (0.12 * BeatRun::rate));
    float peak = 0.0f, largestRatio = 0.0f;
    for (size_t i = 0; i < left.size(); ++i)
    {
        peak = std::max (peak * decay, std::abs (dry[i]));
        largestRatio = std::max (largestRatio, std::abs (left[i]) / peak);
    }

    EXPECT_LE (largestRatio, 1.0f + 1.0f / 60.0f + 1e-5f);
    // Without a lower bound, an output that was merely too quiet would pass.
    EXPECT_GT (largestRatio, 0.95f) << "the edges still reach the input peak";
}

TEST (BeatModule, duckingSwingsBetweenZeroAndMinusDepthOnTheBeat)
{
    // 6 dB, one quarter note, 120 BPM, shape 0: two swings a second, top a quarter period after
    // each quarter note (0.125 s), bottom three quarters after (0.375 s).
    BeatRun run;
    std::vector<float> left ((size_t) (2.0 * BeatRun::rate), 0.5f), right = left;
    run.run (left, right, run.asking ([] (ChunkTargets& t) { t.duckDepthDb = 6.0f; t.duckPeriod = 1.0f; t.duckShape = 0.0f; }));

    auto levelDb = [&] (double seconds) { return 20.0 * std::log10 (left[(size_t) (seconds * BeatRun::rate)] / 0.5); };
    // These are seconds, not beat numbers: at 120 BPM a quarter note falls on both. Starting at 1
    // s leaves the engagement time to settle.
    for (double beat : { 1.0, 1.5 })
    {
        SCOPED_TRACE (beat);
        EXPECT_NEAR (levelDb (beat + 0.125), 0.0, 0.05);
        EXPECT_NEAR (levelDb (beat + 0.375), -6.0, 0.05);
        EXPECT_NEAR (levelDb (beat + 0.25), -3.0, 0.3);
    }

    // Searches exactly one 0.5 s period, so it holds a single top, expected at 1 + 0.125 s.
    auto loudest = (size_t) BeatRun::rate;
    for (size_t i = loudest; i < (size_t) (1.5 * BeatRun::rate); ++i)
        if (left[i] > left[loudest])
            loudest = i;
    EXPECT_NEAR ((double) loudest / BeatRun::rate, 1.125, 0.005);   // the 1.2 ms gain smoothing lags a little
}

TEST (BeatModule, theRightChannelDucksWithItsPhaseLag)
{
    BeatRun run;
    std::vector<float> left ((size_t) BeatRun::rate, 0.5f), right = left;
    run.run (left, right, run.asking ([] (ChunkTargets& t) { t.duckDepthDb = 12.0f; t.duckPeriod = 1.0f; t.duckShape = 0.5f; t.duckStereoOffset = 0.5f; }));

    // Half a period of offset is 0.25 s, the distance from top to bottom, so one side is loudest
    // when the other is quietest. A 12 dB cut takes 0.5 down to about 0.126, just under the 0.14
    // limit.
    const auto top = (size_t) (0.625 * BeatRun::rate), bottom = (size_t) (0.875 * BeatRun::rate);
    EXPECT_GT (left[top], 0.49f);
    EXPECT_LT (right[top], 0.14f);
    EXPECT_LT (left[bottom], 0.14f);
    EXPECT_GT (right[bottom], 0.49f);
}

TEST (BeatModule, stoppingTheHostBringsTheLevelBackToZeroDb)
{
    BeatRun run;
    std::vector<float> playing ((size_t) BeatRun::rate, 0.5f), playingRight = playing;
    const auto ducked = run.asking ([] (ChunkTargets& t) { t.duckDepthDb = 12.0f; t.duckPeriod = 1.0f; });
    run.run (playing, playingRight, ducked);

    // The module zeroes the depth target itself while stopped, whatever the controller asks.
    std::vector<float> stopped ((size_t) (0.3 * BeatRun::rate), 0.5f), stoppedRight = stopped;
    auto whileStopped = run.asking ([] (ChunkTargets& t) { t.duckPeriod = 1.0f; });
    run.run (stopped, stoppedRight, whileStopped, false);

    // The first stopped sample is still ducked: the level glides back and does not jump, which
    // would click.
    EXPECT_LT (stopped.front(), 0.5f);
    // After five time constants e^-5, or 0.7%, of the depth remains: at most 0.08 dB of 12, which
    // is just inside the 1% allowed.
    EXPECT_NEAR (stopped[(size_t) (0.1 * BeatRun::rate)], 0.5f, 0.5f * 0.01f);   // 5 time constants of 20 ms
    // Exact equality holds because the last 0.01 dB is snapped to 0. From 12 dB that point comes
    // after about seven time constants, 0.14 s, well within the 0.3 s played.
    EXPECT_EQ (stopped.back(), 0.5f);
    EXPECT_FLOAT_EQ (run.module.ducking().duckDepth, 0.0f);
}

TEST (BeatModule, monoBlocksAreProcessedOnChannelZeroAlone)
{
    BeatRun run;
    auto left = sine (100.0, 0.5);
    // An empty right vector stands for a mono block.
    std::vector<float> none;
    run.run (left, none, run.asking ([] (ChunkTargets& t) { t.highPassHz = 400.0f; t.duckDepthDb = 6.0f; }));

    // 100 Hz is two octaves below the 400 Hz corner, so about 48 dB down. The untouched right-hand
    // filter state and gain then show that no second channel was processed.
    EXPECT_LT (rmsOf (left, left.size() / 2, left.size()), 0.05);
    EXPECT_EQ (run.module.filter().state (1, 0), 0.0f);
    EXPECT_EQ (run.module.ducking().duckGainRight, 1.0f);
}

TEST (BeatModule, fullyEngagedChainAllocatesNothing)
{
    BeatRun run;
    run.module.publishDips ({ 150.0f, 250.0f, 330.0f, 470.0f }, { 6.0f, 5.0f, 4.0f, 3.0f });
    auto left = sine (150.0, 1.0), right = left;
    const auto everything = run.asking ([] (ChunkTargets& t)
    {
        t.highPassHz = 40.0f; t.lowPassHz = 12000.0f; t.presence = 1.0f; t.dips = 1.0f; t.bell = 0.3f; t.bellHz = 700.0f;
        t.duckDepthDb = 12.0f; t.duckPeriod = 0.5f; t.duckShape = 1.0f; t.duckStereoOffset = 0.25f;
    });

    // Counting starts only here, after the signal vectors, the module and the target callback have
    // been set up, so just the processing is measured.
    ardix::test::AllocationCount allocations;
    run.run (left, right, everything);
    EXPECT_EQ (allocations.count(), 0);
}

TEST (BeatModule, chunksFollowTheTimelineCellsWhilePlaying)
{
    using merok::prodfilter::chunkAt;
    struct Case { bool playing; std::int64_t position; int offset; int n; int length; std::int64_t cell; };
    // A chunk ends where the next cell starts or where the block ends, whichever is first.
    // Position 1000 is in cell 1, which ends at 1024, so 24 samples; from offset 24 the remaining
    // 488 belong to cell 2. Position -100 truncates to cell 0, ending at 512, hence 612. While
    // stopped there are no cells: the chunk is the rest of the block, 700 - 100, with cell -1.
    const std::vector<Case> cases {
        { true, 0, 0, 1024, 512, 0 },
        { true, 1000, 0, 512, 24, 1 },
        { true, 1000, 24, 512, 488, 2 },
        { true, -100, 0, 1024, 612, 0 },   // truncated toward zero, as the controller counts
        { true, -600, 0, 1024, 600, -1 },
        { false, 5000, 100, 700, 600, -1 },
    };

    for (const auto& c : cases)
    {
        const auto chunk = chunkAt (c.playing, c.position, c.offset, c.n);
        EXPECT_EQ (chunk.length, c.length) << c.position << " + " << c.offset;
        EXPECT_EQ (chunk.cell, c.cell) << c.position << " + " << c.offset;
    }
}

TEST (BeatModule, anyPartitionOfTheAudioGivesTheSameOutput)
{
    // Host blocks of any size, ending anywhere in a 512-sample cell: the controls glide and the
    // release hold counts every 16 samples of audio, so the output is the same sample for sample.
    juce::Random random (9);
    std::vector<int> ragged (300);
    for (auto& n : ragged)
        n = 1 + random.nextInt (2000);
    // Single samples, sizes that do not divide 16 or 512, and blocks spanning eight cells each put
    // the block edges elsewhere relative to the control steps and the cells.
    const std::vector<std::vector<int>> partitions { { 1 }, { 7 }, { 511, 3, 1000 }, { 4096 }, ragged };

    const auto engaged = [] (ChunkTargets& t) { t.highPassHz = 200.0f; t.presence = 1.0f; t.duckDepthDb = 6.0f; };
    // Released without ducking: a ducking that dies away snaps its last 0.01 dB to 0 at the start
    // of a chunk, which is the one place where the partition shows (by design, and inaudibly).
    const auto engagedWithoutDucking = [] (ChunkTargets& t) { t.highPassHz = 200.0f; t.presence = 1.0f; };
    // 40 * 512 samples leave about 1.07 s of the 1.5 s signal, enough for the glide and the hold
    // to finish before the end.
    const std::int64_t releaseCell = 40;   // about 0.43 s in
    // The targets function receives the run as an argument because each partition is played
    // through a new BeatRun.
    struct Case { const char* what; std::function<ChunkTargets (BeatRun&, std::int64_t cell)> targets; bool engagedAtEnd; };
    const Case cases[] {
        { "no controller", [] (BeatRun& run, std::int64_t) { return merok::prodfilter::neutralTargets (run.module.filter().lowPassMax); }, false },
        { "engaged all along", [&] (BeatRun& run, std::int64_t cell) { return run.asking (engaged) (cell); }, true },
        { "engaged, then released", [&] (BeatRun& run, std::int64_t cell)
          {
              return cell < releaseCell ? run.asking (engagedWithoutDucking) (cell) : merok::prodfilter::neutralTargets (run.module.filter().lowPassMax);
          }, false },
    };

    const auto dryLeft = sine (220.0, 1.5), dryRight = sine (330.0, 1.5, 0.3f);
    for (const auto& c : cases)
    {
        const auto playIn = [&] (const std::vector<int>& sizes)
        {
            BeatRun run (sizes);
            auto left = dryLeft, right = dryRight;
            run.run (left, right, [&] (std::int64_t cell) { return c.targets (run, cell); });
            // Confirms that the case really reached its intended state; otherwise equal outputs
            // could come from a chain that never engaged or never released.
            EXPECT_EQ (run.module.engaged(), c.engagedAtEnd) << c.what << ", sizes from " << sizes[0];
            return std::pair { left, right };
        };

        // Blocks of 512 samples match the cells one to one, so this is the plainest partition to
        // compare with. The comparison is exact, since even a rounding difference would mean that
        // the block size had reached the result.
        const auto reference = playIn ({ 512 });
        for (const auto& sizes : partitions)
        {
            const auto [left, right] = playIn (sizes);
            for (size_t i = 0; i < left.size(); ++i)
            {
                ASSERT_EQ (left[i], reference.first[i]) << c.what << ", sample " << i << ", sizes from " << sizes[0];
                ASSERT_EQ (right[i], reference.second[i]) << c.what << ", sample " << i << ", sizes from " << sizes[0];
            }
        }
    }
}
