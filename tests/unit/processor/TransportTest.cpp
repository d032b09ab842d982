/*
 * Feeds hand-made host positions to Transport::capture, block by block, and checks what the
 * transport takes over, ignores or works out by itself. A capture gets a position and the length
 * of the block that starts there; without a running host position the transport moves on from its
 * last state by the length of the block before. Captures on one Transport build on each other, so
 * their order within a test matters.
 */
#include "processor/Transport.h"
#include "PlayHeads.h"

#include <gtest/gtest.h>

#include <functional>

using merok::Transport;

namespace
{
    using Position = juce::AudioPlayHead::PositionInfo;

    Position playingAt (juce::int64 samples, double bpm = 120.0)
    {
        return ardix::test::transportAt (samples, 44100.0, true, bpm);
    }
}

TEST (Transport, takesUsableHostValuesAndKeepsTheRest)
{
    // Each case sets one field of an otherwise empty position, so 120 bpm and 4 quarter notes are
    // what a new transport holds. A bar is numerator * 4 / denominator: 7 * 4 / 8 = 3.5.
    struct Case { const char* what; std::function<void (Position&)> set; double bpm; double barPpq; };
    const std::vector<Case> cases {
        { "tempo 400 is ignored", [] (Position& p) { p.setBpm (400.0); }, 120.0, 4.0 },
        { "tempo 20 is ignored", [] (Position& p) { p.setBpm (20.0); }, 120.0, 4.0 },
        { "tempo 399.9 is taken", [] (Position& p) { p.setBpm (399.9); }, 399.9, 4.0 },
        { "7/8 is 3.5 quarter notes", [] (Position& p) { p.setTimeSignature (juce::AudioPlayHead::TimeSignature { 7, 8 }); }, 120.0, 3.5 },
        { "denominator 0 is ignored", [] (Position& p) { p.setTimeSignature (juce::AudioPlayHead::TimeSignature { 3, 0 }); }, 120.0, 4.0 },
    };

    for (const auto& c : cases)
    {
        Transport t;
        Position p;
        c.set (p);
        t.capture (p, 512);
        EXPECT_DOUBLE_EQ (t.bpm, c.bpm) << c.what;
        EXPECT_DOUBLE_EQ (t.barLengthPpq, c.barPpq) << c.what;
    }
}

TEST (Transport, runsFreelyAtTheLastTempoWhenStoppedOrWithoutPosition)
{
    Transport t;
    t.sampleRate = 48000.0;
    t.capture (playingAt (96000, 90.0), 256);
    EXPECT_TRUE (t.playing);
    EXPECT_EQ (t.timeInSamples, 96000);
    const double hostPpq = t.ppqAtBlockStart;

    Position stopped = playingAt (123456, 90.0);
    stopped.setIsPlaying (false);
    t.capture (stopped, 512);
    EXPECT_FALSE (t.playing);
    // The step is the length of the block before (256), not of this one (512): 256 * 1.5 / 48000 =
    // 0.008 quarter notes.
    EXPECT_DOUBLE_EQ (t.ppqAtBlockStart, hostPpq + 256 * 90.0 / 60.0 / 48000.0);   // the host's ppq is not used when stopped

    t.capture ({}, 512);   // no position at all: nothing changes but the free run
    EXPECT_DOUBLE_EQ (t.ppqAtBlockStart, hostPpq + (256 + 512) * 90.0 / 60.0 / 48000.0);
    // The stopped position still gave its sample time.
    EXPECT_EQ (t.timeInSamples, 123456);
}

TEST (Transport, withoutATransportItPlaysAtOnceOnTheTimelineOfTheAudioHeard)
{
    // The Standalone's player gives positions that never play; or there may be none at all.
    Transport t;
    t.playsWithoutTransport = true;
    Position player;
    player.setTimeInSamples (4096);
    t.capture (player, 512);
    EXPECT_TRUE (t.playing);
    EXPECT_EQ (t.timeInSamples, 4096);
    t.capture ({}, 512);
    EXPECT_TRUE (t.playing);
    EXPECT_EQ (t.timeInSamples, 4096 + 512);

    Transport inAHost;
    inAHost.capture (player, 512);
    EXPECT_FALSE (inAHost.playing);
}

TEST (Transport, aPositionBeyondAnySessionIsNotTaken)
{
    Transport t;
    t.capture (playingAt (96000), 256);
    // Both limits are themselves refused. The lowest int64 has no positive counterpart, so taking
    // its absolute value would overflow.
    for (const auto garbage : { std::numeric_limits<juce::int64>::max(), std::numeric_limits<juce::int64>::min(),
                                Transport::maxPlausibleSamples, -Transport::maxPlausibleSamples })
    {
        t.capture (playingAt (garbage), 256);
        EXPECT_EQ (t.timeInSamples, 96000) << garbage;
    }
    t.capture (playingAt (Transport::maxPlausibleSamples - 1), 256);
    EXPECT_EQ (t.timeInSamples, Transport::maxPlausibleSamples - 1);
}
