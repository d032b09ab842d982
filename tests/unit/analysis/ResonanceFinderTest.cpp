/*
 * Feeds synthetic tones and noise through a BeatQueue into a ResonanceFinder and checks which dips
 * it publishes and when. FinderRun pushes the audio in blocks and ticks the finder now and then,
 * keeping the latest published set and a count of publications. Queue, finder and count live as
 * long as the FinderRun, so a second play() adds to what was heard before, although its block
 * positions start at 0 again.
 */
#include "analysis/BeatQueue.h"
#include "analysis/ResonanceFinder.h"

#include <gtest/gtest.h>

#include <cmath>

using merok::BeatQueue;
using merok::ResonanceFinder;

namespace
{
    constexpr double rate = 48000.0;

    /** Tones over white noise, as a beat with ringing low-mid tones might give. */
    std::vector<float> tonesOverNoise (std::vector<std::pair<double, float>> tones, float noise, double seconds)
    {
        // The fixed seed makes the noise the same on every run, so exact frame and publication
        // counts can be expected.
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
        void play (const std::vector<float>& mono)
        {
            for (size_t start = 0; start < mono.size(); start += 512)
            {
                queue.push (mono.data() + start, nullptr, (int) std::min<size_t> (512, mono.size() - start), (std::int64_t) start);
                // Ticks after every 200th block, which is 102400 frames or about 2.1 s; 5 s of
                // audio is 469 blocks, so it ticks after blocks 200 and 400 and once more at the
                // end.
                if ((start / 512) % 200 == 199)
                    tick();
            }
            tick();
        }

        void tick()
        {
            // An empty result leaves the last set in place. A result counts as a publication even
            // when it holds no dip, which the out-of-band test relies on.
            if (const auto found = finder.tick (queue, rate))
            {
                published = *found;
                ++publications;
            }
        }

        std::vector<float> dipFrequencies() const
        {
            std::vector<float> found;
            // A frequency of 0 marks an unused slot.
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
    // 150 and 160 Hz are about 0.09 octave apart, inside the limit of 0.167. Both orders are tried
    // so that a finder preferring the lower or the higher tone would fail.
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

    EXPECT_EQ (run.publications, 1) << "the analysis ran";
    EXPECT_TRUE (run.dipFrequencies().empty());
}

TEST (ResonanceFinder, analysesAgainOnlyAfterTwelveNewFrames)
{
    FinderRun run;
    run.play (tonesOverNoise ({ { 200.0, 0.1f } }, 0.2f, 5.0));
    ASSERT_EQ (run.publications, 1);

    // On its own, 3 s gives eight accepted frames, too few for a new analysis; the 2 s that follow
    // bring the count past twelve.
    run.play (tonesOverNoise ({ { 300.0, 0.1f } }, 0.2f, 3.0));
    EXPECT_EQ (run.publications, 1);

    run.play (tonesOverNoise ({ { 300.0, 0.1f } }, 0.2f, 2.0));
    EXPECT_EQ (run.publications, 2);
    // 200 and 300 Hz are about 0.58 octave apart, so the spacing rule drops neither.
    EXPECT_EQ (run.dipFrequencies().size(), 2u) << "the spectrum keeps all that was heard";
}

