// The key processor's beat module steered through the production link by a controller in another
// process (ardix-link acting as the sibling plug-in), and by whatever garbage another process
// leaves in the controller's words.

#include "AllocationCount.h"
#include "analysis/AbsurdSamples.h"
#include "BeatRun.h"
#include "LinkTestBlocks.h"
#include "PlayHeads.h"
#include "Subprocess.h"
#include "link/ProductionLink.h"
#include "link/SharedBlock.h"
#include "processor/KeyProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace ardix::test;
namespace w = ardix::test::wire;
using merok::KeyProcessor;

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;

    /** A prepared processor on a host whose transport runs (or stands) at 120 BPM. */
    struct Track
    {
        explicit Track (bool monoInput = false)
        {
            if (monoInput)
            {
                auto layout = processor.getBusesLayout();
                layout.inputBuses.getReference (0) = juce::AudioChannelSet::mono();
                EXPECT_TRUE (processor.setBusesLayout (layout));
            }
            processor.setPlayHead (&head);
            processor.setRateAndBufferSizeDetails (rate, blockSize);   // as the host's wrapper does
            processor.prepareToPlay (rate, blockSize);

            // Its first filing in the production link makes it the entry's owner, which detaches
            // any controller; so it plays a moment before a controller comes.
            std::vector<float> silence ((size_t) blockSize * 4), silenceRight = silence;
            play (silence, silenceRight);
            position = 0;
        }

        ~Track() { processor.setPlayHead (nullptr); }

        /** Runs left/right (right ignored with a mono input) in place, block by block. */
        void play (std::vector<float>& left, std::vector<float>& right, bool playing = true)
        {
            for (size_t start = 0; start < left.size(); start += blockSize)
            {
                const int n = (int) std::min<size_t> (blockSize, left.size() - start);
                juce::AudioBuffer<float> buffer (storage.getArrayOfWritePointers(), 2, n);   // no allocation

                head.position = ardix::test::transportAt (position, rate, playing);

                buffer.copyFrom (0, 0, left.data() + start, n);
                buffer.copyFrom (1, 0, right.data() + start, n);
                processor.processBlock (buffer, midi);
                std::copy (buffer.getReadPointer (0), buffer.getReadPointer (0) + n, left.data() + start);
                std::copy (buffer.getReadPointer (1), buffer.getReadPointer (1) + n, right.data() + start);
                if (playing)
                    position += n;
            }
        }

        KeyProcessor processor;
        ardix::test::FakePlayHead head;
        juce::int64 position = 0;
        juce::AudioBuffer<float> storage { 2, blockSize };
        juce::MidiBuffer midi;
    };

    /** ardix-link attached to the entry as its controller with these current settings. It is
        stopped the way a crashed controller ends, then its word cleared, as a detach would. */
    struct Controller
    {
        Controller (int slot, const std::string& settings)
            : entry (slot),
              tool ({ linkTool(), "--test-tag", merok::link::testBlockTag(), "control", std::to_string (slot),
                      "--seconds", "60", "--current", settings })
        {
            EXPECT_EQ (tool.readLine().rfind ("attached entry", 0), 0u);
        }

        ~Controller()
        {
            tool.kill();
            tool.wait();
            merok::link::prod::productionBlock()->entries[entry].controller.store (0);
        }

        const int entry;
        Subprocess tool;
    };

    double levelDb (const std::vector<float>& processed, const std::vector<float>& dry, double fromSeconds, double toSeconds)
    {
        const auto from = (size_t) (fromSeconds * rate), to = (size_t) (toSeconds * rate);
        return 20.0 * std::log10 (rmsOf (processed, from, to) / rmsOf (dry, from, to));
    }
}

TEST (BeatModuleLink, withoutAControllerTheAudioPassesBitForBit)
{
    Track track;
    ASSERT_GE (track.processor.linkSlot(), 0);

    for (bool playing : { true, false })
    {
        auto left = sine (97.0, 0.5, 0.7f, rate), right = sine (3000.0, 0.5, 0.3f, rate);
        const auto dryLeft = left, dryRight = right;
        track.play (left, right, playing);

        EXPECT_EQ (left, dryLeft) << playing;
        EXPECT_EQ (right, dryRight) << playing;
        EXPECT_FALSE (track.processor.published().beatActive);
        EXPECT_EQ (track.processor.published().beatHighPassHz, 20.0f);
    }
}

TEST (BeatModuleLink, aControllersHighPassAt200HzIsAFourthOrderButterworth)
{
    Track track;
    Controller controller (track.processor.linkSlot(), "highPassHz=200");

    struct Case { double hz; double expectedDb; };
    for (const auto& c : { Case { 100.0, -24.09 }, Case { 200.0, -3.01 }, Case { 400.0, -0.02 } })
    {
        auto left = sine (c.hz, 0.6, 0.5f, rate), right = left;
        const auto dry = left;
        track.play (left, right);
        EXPECT_NEAR (levelDb (left, dry, 0.3, 0.6), c.expectedDb, 0.3) << c.hz;
        EXPECT_NEAR (levelDb (right, dry, 0.3, 0.6), c.expectedDb, 0.3) << c.hz;
    }

    EXPECT_TRUE (track.processor.published().beatActive);
    EXPECT_NEAR (track.processor.published().beatHighPassHz, 200.0f, 0.1f);
}

TEST (BeatModuleLink, duckingFollowsTheBeatAndStoppingTheHostBringsTheLevelBack)
{
    Track track;
    Controller controller (track.processor.linkSlot(), "duckDepthDb=6,duckPeriod=1,duckShape=0");

    std::vector<float> left ((size_t) (2 * rate), 0.5f), right = left;
    const auto dry = left;
    track.play (left, right);

    // Quarter notes every 0.5 s: top 0.125 s after each, bottom 0.375 s after.
    auto at = [&] (double seconds) { return 20.0 * std::log10 (left[(size_t) (seconds * rate)] / 0.5); };
    EXPECT_NEAR (at (1.125), 0.0, 0.05);
    EXPECT_NEAR (at (1.375), -6.0, 0.05);
    EXPECT_NEAR (at (1.625), 0.0, 0.05);
    EXPECT_NEAR (at (1.875), -6.0, 0.05);

    std::vector<float> stopped ((size_t) (0.5 * rate), 0.5f), stoppedRight = stopped;
    track.play (stopped, stoppedRight, false);
    EXPECT_EQ (stopped.back(), 0.5f);
    EXPECT_EQ (stoppedRight.back(), 0.5f);
    EXPECT_TRUE (track.processor.published().beatActive) << "the controller still has it on";
}

TEST (BeatModuleLink, aMonoInputIsProcessedOnChannelZeroOnceAndHeardOnBoth)
{
    Track track (true);
    ASSERT_EQ (track.processor.getTotalNumInputChannels(), 1);
    // The right side lags half a period: had channel 1 been ducked on its own it would differ.
    Controller controller (track.processor.linkSlot(), "duckDepthDb=12,duckPeriod=1,duckStereoOffset=0.5,presence=1");

    auto left = sine (2500.0, 1.0, 0.5f, rate), right = sine (300.0, 1.0, 0.5f, rate);
    const auto dry = left;
    track.play (left, right);

    EXPECT_LT (levelDb (left, dry, 0.5, 1.0), -3.0);
    EXPECT_EQ (right, left);
}

TEST (BeatModuleLink, theResonanceFinderOnTheTimerPutsADipOnTheBeatsRingingTone)
{
    Track track;
    Controller controller (track.processor.linkSlot(), "dipsAmount=1");

    juce::Random random (11);
    auto left = sine (200.0, 6.0, 0.1f, rate);
    for (auto& s : left)
        s += 0.2f * (random.nextFloat() * 2.0f - 1.0f);
    auto right = left;
    track.play (left, right);

    for (int tick = 0; tick < 4; ++tick)
        track.processor.timerCallback();

    // A steady 200 Hz tone now loses the finder's full 6 dB cut.
    auto tone = sine (200.0, 0.5, 0.5f, rate), toneRight = tone;
    const auto dry = tone;
    track.play (tone, toneRight);
    EXPECT_NEAR (levelDb (tone, dry, 0.3, 0.5), -6.0, 0.3);
}

TEST (BeatModuleLink, untrustedSettingsNeverGiveARunawaySampleNorAllocate)
{
    Track track;
    const int slot = track.processor.linkSlot();
    RawBlock prod (prodName (merok::link::testBlockTag()), w::prodSize);
    ASSERT_TRUE (prod.valid());
    const auto entry = w::prodEntry (slot);

    constexpr float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const float hostile[] { nan, inf, -inf, -1.0e30f, 1.0e30f, -1.0f, 0.0f, 3.0e38f, 1.0e-38f };
    const int fields = 11;   // the eleven words before "reserved"; word 7 is `active`

    std::vector<float> block ((size_t) blockSize * 8), blockRight (block.size());
    juce::Random random (5);
    float largest = 0.0f;
    bool allFinite = true;
    int activeRounds = 0;

    AllocationCount allocations;
    for (int round = 0; round < fields * 9 * 2; ++round)
    {
        // A controller that beats, with every field engaged and one field hostile at a time;
        // every second round random bytes everywhere.
        prod.set<std::int64_t> (entry + w::controller, 77);
        prod.set<std::int64_t> (entry + w::controllerHeartbeat, wallClockMs());
        const float engaged[fields] { 200.0f, 5000.0f, 1.0f, 12.0f, 0.25f, 1.0f, 0.3f, 0.0f, 1.0f, 600.0f, 4.0f };
        for (int f = 0; f < fields; ++f)
            prod.set<float> (entry + w::current + 4 * (size_t) f, engaged[f]);
        prod.set<std::int32_t> (entry + w::current + 28, 1);

        if (round % 2 == 0)
        {
            const int f = (round / 2) % fields;
            if (f == 7)
                prod.set<std::int32_t> (entry + w::current + 28, (std::int32_t) random.nextInt());
            else
                prod.set<float> (entry + w::current + 4 * (size_t) f, hostile[(round / 2 / fields) % 9]);
        }
        else
        {
            for (size_t f = 0; f < 12; ++f)
                prod.set<std::int32_t> (entry + w::current + 4 * f, random.nextInt());
        }

        for (size_t i = 0; i < block.size(); ++i)
            block[i] = (random.nextFloat() * 2.0f - 1.0f) * 0.5f;
        blockRight = block;
        track.play (block, blockRight, round % 7 != 6);
        activeRounds += track.processor.published().beatActive ? 1 : 0;

        for (size_t i = 0; i < block.size(); ++i)
        {
            allFinite = allFinite && std::isfinite (block[i]) && std::isfinite (blockRight[i]);
            largest = std::max ({ largest, std::abs (block[i]), std::abs (blockRight[i]) });
        }
    }

    EXPECT_EQ (allocations.count(), 0);
    EXPECT_GT (activeRounds, fields * 9 / 2) << "the chain was engaged through most of it";
    EXPECT_TRUE (allFinite);
    EXPECT_LE (largest, 0.5f * (1.0f + 1.0f / 60.0f));
    EXPECT_TRUE (std::isfinite (track.processor.published().beatLowPassHz) && std::isfinite (track.processor.published().beatHighPassHz));
    prod.set<std::int64_t> (entry + w::controller, 0);
}

TEST (BeatModuleLink, oneAbsurdSampleFromUpstreamLeavesNothingBehind)
{
    // An A major triad through an engaged chain, with one sample replaced by what a broken
    // plug-in upstream may send. NaN and infinities are heard as silence, to the last bit; a
    // finite but absurd sample passes, and two seconds later the track sounds, meters and reads
    // as it would have without it.
    auto triad = [] {
        auto a = sine (440.0, 3.0, 0.3f, rate), cSharp = sine (554.37, 3.0, 0.15f, rate), e = sine (659.25, 3.0, 0.3f, rate);
        for (size_t i = 0; i < a.size(); ++i)
            a[i] += cSharp[i] + e[i];
        return a;
    };

    struct Heard { std::vector<float> output; float peak; int chord; float power; };
    auto run = [&] (float bad)
    {
        Track track;
        Controller controller (track.processor.linkSlot(), "highPassHz=200,lowPassHz=5000,presence=1,duckDepthDb=6,bellDb=-12,bellHz=600");
        RawBlock prod (prodName (merok::link::testBlockTag()), w::prodSize);
        auto left = triad();
        left[1000] = bad;
        auto right = left;
        track.play (left, right);
        EXPECT_TRUE (track.processor.published().beatActive);

        const auto lastCell = track.position / 512 - 2;
        return Heard { left, track.processor.published().inputPeak, track.processor.published().chordCode,
                       prod.get<float> (w::prodCell (track.processor.linkSlot(), lastCell) + w::power) };
    };

    const auto silent = run (0.0f);
    ASSERT_EQ (silent.chord, 9) << "A major: the reference run itself";

    constexpr float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    for (float bad : { nan, inf, -inf })
    {
        const auto heard = run (bad);
        EXPECT_TRUE (heard.output == silent.output) << bad;
        EXPECT_EQ (heard.chord, silent.chord) << bad;
        EXPECT_EQ (heard.power, silent.power) << bad;
    }

    for (float bad : { 1.0e20f, -3.0e38f, 1.0e5f })
    {
        const auto heard = run (bad);
        EXPECT_TRUE (std::all_of (heard.output.begin() + 1001, heard.output.end(), [] (float x) { return std::isfinite (x); })) << bad;
        EXPECT_NEAR (heard.peak, silent.peak, 0.001f) << bad;
        EXPECT_EQ (heard.chord, silent.chord) << bad;
        EXPECT_TRUE (std::isfinite (heard.power)) << bad;
    }
}

TEST (BeatModuleLink, thePairOfLargestFloatsNeverPutsNaNOrInfinityInTheOutputOrTheLoudnessCells)
{
    // +3.4e38 then -3.4e38 half a second into a triad, with a controller driving the chain and
    // without one: the output stays finite, every loudness cell filed holds a finite power no
    // signal at the +96 dBFS ceiling could exceed, and 2.5 s later output and cells are as
    // without the pair.
    const auto triad = [] {
        auto a = sine (440.0, 3.5, 0.3f, rate), e = sine (659.25, 3.5, 0.3f, rate);
        for (size_t i = 0; i < a.size(); ++i)
            a[i] += e[i];
        return a;
    };
    constexpr float biggest = std::numeric_limits<float>::max();
    const double ceilingPower = 2.0 * std::pow (4.0 * merok::sampleCeiling, 2.0);

    struct Heard { std::vector<float> output; std::vector<float> powers; };
    const auto run = [&] (bool controlled, bool withPair)
    {
        Track track;
        std::unique_ptr<Controller> controller;
        if (controlled)
            controller = std::make_unique<Controller> (track.processor.linkSlot(), "highPassHz=120");
        auto left = triad();
        if (withPair)
        {
            left[24000] = biggest;
            left[24001] = -biggest;
        }
        auto right = left;
        track.play (left, right);
        EXPECT_EQ (track.processor.published().beatActive, controlled);

        RawBlock prod (prodName (merok::link::testBlockTag()), w::prodSize);
        Heard heard { left, {} };
        for (std::int64_t cell = 0; cell < track.position / 512 - 1; ++cell)
        {
            const auto at = w::prodCell (track.processor.linkSlot(), cell);
            EXPECT_EQ (prod.get<std::int64_t> (at + w::powerStamp), cell);
            heard.powers.push_back (prod.get<float> (at + w::power));
        }
        return heard;
    };

    for (const bool controlled : { true, false })
    {
        const auto clean = run (controlled, false);
        const auto heard = run (controlled, true);
        SCOPED_TRACE (controlled ? "with a controller" : "without a controller");

        EXPECT_TRUE (std::all_of (heard.output.begin(), heard.output.end(), [] (float x) { return std::isfinite (x); }));
        ASSERT_EQ (heard.powers.size(), clean.powers.size());
        for (size_t cell = 0; cell < heard.powers.size(); ++cell)
            ASSERT_TRUE (std::isfinite (heard.powers[cell]) && heard.powers[cell] <= ceilingPower) << "cell " << cell << ": " << heard.powers[cell];

        const auto from = (size_t) (3.0 * rate);
        EXPECT_NEAR (rmsOf (heard.output, from, heard.output.size()), rmsOf (clean.output, from, clean.output.size()), 1.0e-3);
        EXPECT_NEAR (heard.powers.back(), clean.powers.back(), 1.0e-3f * clean.powers.back());
    }
}
