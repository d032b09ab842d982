/*
 * Checks how chunkTargets turns a controller's Settings, a flag that is false when the host is
 * stopped, the sample rate and the frequency of a fully open low-pass into ChunkTargets. The tests
 * start from engaged() settings, or from none at all, and compare the result either whole through
 * same() or one member at a time. They cover non-finite fields, finite values outside the working
 * ranges, and the cases where filtering or ducking must rest.
 */
#include "beat/SettingsTargets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using merok::link::prod::Settings;
using merok::prodfilter::ChunkTargets;
using merok::prodfilter::chunkTargets;

namespace
{
    constexpr double rate = 48000.0;
    constexpr float lowPassMax = 21000.0f;

    /** Everything on: no field sits at its neutral value. */
    Settings engaged()
    {
        // Each test spoils one field of this set, so a change that wrongly resets the other fields
        // shows as a difference from the values here.
        return { 200.0f, 5000.0f, 0.5f, 6.0f, 1.0f, 0.3f, 0.25f, 1, 0.7f, 800.0f, 3.0f, 0 };
    }

    // Compares exactly, with no tolerance. A NaN equals nothing, itself included, so a NaN that
    // slips through to a target makes this false. A member added to ChunkTargets must be added
    // here too, or the tests will pass over it.
    bool same (const ChunkTargets& a, const ChunkTargets& b)
    {
        return a.active == b.active && a.highPassHz == b.highPassHz && a.lowPassHz == b.lowPassHz && a.presence == b.presence
            && a.dips == b.dips && a.bellHz == b.bellHz && a.bell == b.bell && a.duckDepthDb == b.duckDepthDb
            && a.duckPeriod == b.duckPeriod && a.duckShape == b.duckShape && a.duckStereoOffset == b.duckStereoOffset
            && a.presenceDose == b.presenceDose && a.dipsDose == b.dipsDose;
    }
}

TEST (SettingsTargets, aNonFiniteFieldCountsAsItsNeutralValue)
{
    // The neutral value is not zero for each field: the period falls back to 0.5 and the shape to
    // 0.85.
    struct Field { const char* name; float Settings::* member; float neutral; };
    const Field fields[] {
        { "highPassHz", &Settings::highPassHz, 20.0f },      { "lowPassHz", &Settings::lowPassHz, 20000.0f },
        { "presence", &Settings::presence, 0.0f },           { "duckDepthDb", &Settings::duckDepthDb, 0.0f },
        { "duckPeriod", &Settings::duckPeriod, 0.5f },       { "duckShape", &Settings::duckShape, 0.85f },
        { "duckStereoOffset", &Settings::duckStereoOffset, 0.0f }, { "dipsAmount", &Settings::dipsAmount, 0.0f },
        { "bellHz", &Settings::bellHz, 400.0f },             { "bellDb", &Settings::bellDb, 0.0f },
    };

    for (const auto& f : fields)
    {
        // The expected targets come from the same function with the neutral value put in by hand,
        // so this test does not depend on how that value is then limited or snapped.
        auto neutral = engaged();
        neutral.*f.member = f.neutral;
        const auto expected = chunkTargets (neutral, true, rate, lowPassMax);

        for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity() })
        {
            auto hostile = engaged();
            hostile.*f.member = bad;
            EXPECT_TRUE (same (chunkTargets (hostile, true, rate, lowPassMax), expected)) << f.name << " = " << bad;
        }
    }
}

// Finite values are drawn to a limit, unlike infinities, which count as neutral: a high-pass of
// 1e30 Hz gives 0.4 x 48000 = 19200 Hz, while an infinite one gives the targets of 20 Hz.
TEST (SettingsTargets, valuesAreKeptWithinTheirWorkingRanges)
{
    struct Case { const char* what; void (*change) (Settings&); float ChunkTargets::* member; float expected; };
    // The bell's target is the share of the level taken away, not decibels: 6 dB is held at 4, and
    // 1 - 10^(-4/20) is about 0.369.
    const Case cases[] {
        { "low-pass 19500 opens it", [] (Settings& s) { s.lowPassHz = 19500.0f; }, &ChunkTargets::lowPassHz, lowPassMax },
        { "low-pass 30 gives 60", [] (Settings& s) { s.lowPassHz = 30.0f; }, &ChunkTargets::lowPassHz, 60.0f },
        { "low-pass 19499 is taken as asked", [] (Settings& s) { s.lowPassHz = 19499.0f; }, &ChunkTargets::lowPassHz, 19499.0f },
        { "high-pass 20.5 is off", [] (Settings& s) { s.highPassHz = 20.5f; }, &ChunkTargets::highPassHz, 20.0f },
        { "high-pass 1e30 stops at 0.4 x rate", [] (Settings& s) { s.highPassHz = 1.0e30f; }, &ChunkTargets::highPassHz, 19200.0f },
        { "presence 7 is full depth", [] (Settings& s) { s.presence = 7.0f; }, &ChunkTargets::presence, 1.0f },
        { "negative dips are none", [] (Settings& s) { s.dipsAmount = -3.0f; }, &ChunkTargets::dips, 0.0f },
        { "bell at 100 Hz sits at 150", [] (Settings& s) { s.bellHz = 100.0f; }, &ChunkTargets::bellHz, 150.0f },
        { "bell 6 dB cuts only 4", [] (Settings& s) { s.bellDb = 6.0f; }, &ChunkTargets::bell, 1.0f - std::pow (10.0f, -0.2f) },
        { "ducking 100 dB is 36", [] (Settings& s) { s.duckDepthDb = 100.0f; }, &ChunkTargets::duckDepthDb, 36.0f },
        { "negative ducking is none", [] (Settings& s) { s.duckDepthDb = -5.0f; }, &ChunkTargets::duckDepthDb, 0.0f },
    };

    for (const auto& c : cases)
    {
        auto s = engaged();
        c.change (s);
        EXPECT_FLOAT_EQ (chunkTargets (s, true, rate, lowPassMax).*c.member, c.expected) << c.what;
    }
}

TEST (SettingsTargets, inactiveOrAbsentSettingsAndAStoppedHostAskForNothing)
{
    auto off = engaged();
    off.active = 0;
    // Switched-off settings are not the same as absent ones: filters, depth and dose go neutral,
    // but the period stays at the controller's 1.0 instead of the neutral 0.5.
    const auto inactive = chunkTargets (off, true, rate, lowPassMax);
    EXPECT_FALSE (inactive.active);
    EXPECT_TRUE (merok::prodfilter::filterTargetsNeutral (inactive, lowPassMax));
    EXPECT_EQ (inactive.duckDepthDb, 0.0f);
    EXPECT_EQ (inactive.duckPeriod, 1.0f) << "the wave keeps the controller's period while it fades";
    EXPECT_EQ (inactive.presenceDose, 0.0f);

    const auto absent = chunkTargets (std::nullopt, true, rate, lowPassMax);
    EXPECT_TRUE (same (absent, merok::prodfilter::neutralTargets (lowPassMax)));

    // A stopped host silences only the ducking; the settings stay active and the high-pass keeps
    // its 200 Hz.
    const auto stopped = chunkTargets (engaged(), false, rate, lowPassMax);
    EXPECT_TRUE (stopped.active);
    EXPECT_EQ (stopped.duckDepthDb, 0.0f);
    EXPECT_EQ (stopped.highPassHz, 200.0f);
}
