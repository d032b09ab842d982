/*
 * Runs stereo signals through the loudness meter and looks at the pairs of cell number and power
 * it hands to its callback. Cells are 512 samples long and are numbered by song position, so a
 * block's start position decides which cells it fills, and a cell comes out only when a later
 * sample leaves it. The tests compare the powers with a reference and with other block partitions,
 * and follow what jumps, stops and absurd samples do to the cells. A meter keeps its state between
 * calls, so each scenario prepares its own and feeds it in order.
 */
#include "analysis/AbsurdSamples.h"
#include "analysis/LoudnessMeter.h"
#include "ReferenceLoudness.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using merok::LoudnessMeter;

namespace
{
    // One call of the meter's callback, kept in the order of publication so that tests can check
    // the sequence as well as the values.
    struct Published
    {
        std::int64_t cell;
        float power;
    };

    /** Meters one block and returns what it published. */
    std::vector<Published> meter (LoudnessMeter& m, const std::vector<float>& left, const std::vector<float>& right,
                                  bool playing, std::int64_t position)
    {
        std::vector<Published> published;
        // The callback runs during process, since the vector it fills is returned right
        // afterwards. A cell begun in an earlier call can therefore show up in this block's
        // result.
        m.process (left.data(), right.data(), (int) left.size(), playing, position,
                   [&] (std::int64_t cell, float power) { published.push_back ({ cell, power }); });
        return published;
    }

    std::vector<std::int64_t> cellsOf (const std::vector<Published>& published)
    {
        std::vector<std::int64_t> cells;
        for (const auto& p : published)
            cells.push_back (p.cell);
        return cells;
    }

    /** Low and high tones swelling on the left, noise stepping between levels on the right: the
        cells differ from each other, and both K-weighting stages matter. */
    void music (std::vector<float>& left, std::vector<float>& right, double rate, double seconds)
    {
        // The fixed seed gives the same noise on every call, so runs that are compared with each
        // other hear the same signal.
        juce::Random random (12);
        const auto n = (std::size_t) (rate * seconds);
        left.resize (n);
        right.resize (n);
        const float levels[] { 0.5f, 0.05f, 0.2f, 0.01f };

        for (std::size_t i = 0; i < n; ++i)
        {
            const double t = (double) i / rate;
            const double swell = 0.5 + 0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 5.0 * t);
            left[i] = (float) (0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * 60.0 * t)
                               + 0.2 * swell * std::sin (2.0 * juce::MathConstants<double>::pi * 3000.0 * t));
            // The level changes every 0.1 s and repeats after 0.4 s: at t = 0.25 s the index is 2,
            // which gives 0.2.
            right[i] = levels[(std::size_t) (t * 10.0) % 4] * (random.nextFloat() * 2.0f - 1.0f);
        }
    }

    std::vector<float> silence (int n) { return std::vector<float> ((size_t) n, 0.0f); }
}

TEST (LoudnessMeter, cellLoudnessAgreesWithLibebur128At44_48And96k)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        std::vector<float> left, right;
        music (left, right, rate, 1.0);
        const auto reference = ardix::test::referenceCellLoudness (left, right, rate);
        ASSERT_FALSE (reference.empty());

        LoudnessMeter m;
        m.prepare (rate);
        // In odd-sized blocks: the meter's cells must not depend on the host's block size.
        std::vector<Published> published;
        // 441 does not divide 512, so cell borders fall inside blocks: the second block, samples
        // 441 to 881, crosses from cell 0 into cell 1.
        for (std::size_t start = 0; start < left.size(); start += 441)
        {
            const auto end = std::min (left.size(), start + 441);
            const std::vector<float> l (left.begin() + (long) start, left.begin() + (long) end);
            const std::vector<float> r (right.begin() + (long) start, right.begin() + (long) end);
            for (const auto& p : meter (m, l, r, true, (std::int64_t) start))
                published.push_back (p);
        }

        // Every whole cell but the last, which is published when the next one begins.
        ASSERT_EQ (published.size(), left.size() / 512 - (left.size() % 512 == 0 ? 1 : 0)) << rate;
        double worst = 0.0;
        for (const auto& p : published)
        {
            // Metering starts at position 0, so a cell number is also the index of its reference
            // value. The assertion has to come before the lookup, which would otherwise read past
            // the end.
            ASSERT_LT ((size_t) p.cell, reference.size());
            // BS.1770's conversion from weighted power to loudness: a power of 1 gives -0.691
            // LUFS, a power of 0.1 gives -10.691.
            const double lufs = -0.691 + 10.0 * std::log10 ((double) p.power);
            worst = std::max (worst, std::abs (lufs - reference[(size_t) p.cell]));
        }
        EXPECT_LT (worst, 0.05) << rate << " Hz";
    }
}

TEST (LoudnessMeter, filtersAreTheStandardsOwnAt48k)
{
    // ITU-R BS.1770's published coefficients of the two stages at 48 kHz.
    struct Case { merok::Biquad designed; double b0, b1, b2, a1, a2; };
    const Case cases[] {
        { merok::kWeightingShelf (48000.0), 1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585 },
        { merok::kWeightingHighPass (48000.0), 1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621 },
    };
    for (const auto& c : cases)
        for (const auto& [got, want] : { std::pair { c.designed.b0, c.b0 }, { c.designed.b1, c.b1 }, { c.designed.b2, c.b2 },
                                         { c.designed.a1, c.a1 }, { c.designed.a2, c.a2 } })
            EXPECT_NEAR (got, want, 1e-12);
}

TEST (LoudnessMeter, publishesOnlyCellsOf257SamplesOrMore)
{
    struct Case
    {
        const char* what;
        std::int64_t firstPosition;
        int samples;
        std::vector<std::int64_t> cells;
    };
    // Position 5 * 512 + 255 leaves 257 samples of cell 5; the next 512 fill cell 6, and the one
    // extra sample enters cell 7, which is what brings cell 6 out. Starting one sample later
    // leaves 256, exactly half a cell, and that is not enough.
    const std::vector<Case> cases {
        { "cell 1 holds 24 samples from 1000: dropped; cell 2 is published at sample 1536", 1000, 537, { 2 } },
        { "the same, one sample short of 1536", 1000, 536, {} },
        { "257 samples in the first cell: published", 5 * 512 + 255, 257 + 512 + 1, { 5, 6 } },
        { "256 samples in the first cell: dropped", 5 * 512 + 256, 256 + 512 + 1, { 6 } },
    };

    for (const auto& c : cases)
    {
        LoudnessMeter m;
        m.prepare (48000.0);
        const auto block = std::vector<float> ((size_t) c.samples, 0.25f);
        EXPECT_EQ (cellsOf (meter (m, block, block, true, c.firstPosition)), c.cells) << c.what;
    }
}

TEST (LoudnessMeter, aJumpOrAStopEndsTheCellAndTheStoppedMeterPublishesNothing)
{
    const auto tone = [] (int n)
    {
        std::vector<float> v ((size_t) n);
        for (int i = 0; i < n; ++i)
            v[(size_t) i] = (float) std::sin (0.05 * i);
        return v;
    };

    LoudnessMeter m;
    m.prepare (44100.0);
    // 5420 samples fill cells 0 to 9 and leave 300 in cell 10. That cell stays pending, because no
    // later sample has left it yet.
    EXPECT_EQ (cellsOf (meter (m, tone (10 * 512 + 300), tone (10 * 512 + 300), true, 0)), (std::vector<std::int64_t> { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 }));

    // Backwards to 2048: cell 10 (300 samples) is published, cell 4 starts at the jump target.
    EXPECT_EQ (cellsOf (meter (m, tone (600), tone (600), true, 2048)), (std::vector<std::int64_t> { 10, 4 }));
    // The 88 samples already in cell 5 do not count here: lastCell names the last published cell,
    // not the one being filled.
    EXPECT_EQ (m.lastCell, 4);

    // At 2648, 88 samples into cell 5: a jump drops it.
    EXPECT_TRUE (meter (m, tone (10), tone (10), true, 20000).empty());

    // Stopping publishes nothing for cell 39 (10 samples), and nothing while stopped.
    EXPECT_TRUE (meter (m, tone (5000), tone (5000), false, 12345).empty());
    // Neither of the dropped cells, 5 and 39, has moved lastCell, and the 5000 samples metered
    // while stopped have not either.
    EXPECT_EQ (m.lastCell, 4);

    // Playing again: only whole enough cells count; the meter went on under cell -1 meanwhile.
    EXPECT_EQ (cellsOf (meter (m, silence (1025), silence (1025), true, 512)), (std::vector<std::int64_t> { 1, 2 }));
    // 1025 samples from 512 end at position 1536, the first sample of cell 3, so cell 2 is out.
    // Silence is published like any other sound.
    EXPECT_EQ (m.lastCell, 2);
}

TEST (LoudnessMeter, anyPartitionOfTheAudioPublishesTheSameCellsAndPowers)
{
    std::vector<float> left, right;
    music (left, right, 48000.0, 3.0);

    const auto meterInPieces = [&] (const std::vector<int>& sizesInTurn, std::int64_t startPosition)
    {
        LoudnessMeter m;
        m.prepare (48000.0);
        std::vector<Published> published;
        size_t turn = 0;
        for (size_t start = 0; start < left.size();)
        {
            // The sizes are used in turn and start over when the list ends; the last piece is cut
            // to what is left of the audio.
            const auto n = std::min ((size_t) sizesInTurn[turn++ % sizesInTurn.size()], left.size() - start);
            m.process (left.data() + start, right.data() + start, (int) n, true, startPosition + (std::int64_t) start,
                       [&] (std::int64_t cell, float power) { published.push_back ({ cell, power }); });
            start += n;
        }
        return published;
    };

    juce::Random random (5);
    std::vector<int> ragged (200);
    for (auto& n : ragged)
        n = 1 + random.nextInt (3000);

    // Position 1000 lies 24 samples before the end of cell 1, so this start shifts the cell
    // borders against the audio and adds a dropped first cell.
    for (const std::int64_t startPosition : { (std::int64_t) 0, (std::int64_t) 1000 })
    {
        const auto whole = meterInPieces ({ (int) left.size() }, startPosition);
        ASSERT_GT (whole.size(), 250u);

        for (const auto& sizes : { std::vector<int> { 512 }, { 1 }, { 7 }, { 511, 3, 1000 }, { 4096 }, ragged })
        {
            const auto pieces = meterInPieces (sizes, startPosition);
            ASSERT_EQ (pieces.size(), whole.size()) << sizes.size() << " sizes from " << sizes[0];
            for (size_t i = 0; i < whole.size(); ++i)
            {
                ASSERT_EQ (pieces[i].cell, whole[i].cell) << i;
                // Equality is exact, not within a tolerance: splitting a block must not change
                // even the rounding of the filters or of the sum over a cell.
                ASSERT_EQ (pieces[i].power, whole[i].power) << "cell " << whole[i].cell << ", sizes from " << sizes[0];
            }
        }
    }
}

TEST (LoudnessMeter, absurdSamplesPublishOnlyFiniteBoundedCellsAndTheMeterRecovers)
{
    // Music with a pair of absurd samples at 0.5 s: every cell stays finite and below what a
    // signal at the +96 dBFS ceiling can give, and two seconds later the cells read as without.
    std::vector<float> left, right;
    music (left, right, 48000.0, 3.0);
    const float biggest = std::numeric_limits<float>::max();
    const float pairs[][2] { { biggest, -biggest }, { 1.0e36f, -1.0e36f }, { std::numeric_limits<float>::infinity(), 0.0f },
                             { std::numeric_limits<float>::quiet_NaN(), 0.5f } };

    // Both the clean and the disturbed signal go through this same path with a fresh meter, so
    // their results can be compared index by index.
    const auto meterAll = [] (const std::vector<float>& l, const std::vector<float>& r)
    {
        LoudnessMeter m;
        m.prepare (48000.0);
        std::vector<Published> published;
        for (size_t start = 0; start < l.size(); start += 512)
        {
            const auto n = std::min<size_t> (512, l.size() - start);
            m.process (l.data() + start, r.data() + start, (int) n, true, (std::int64_t) start,
                       [&] (std::int64_t cell, float power) { published.push_back ({ cell, power }); });
        }
        return published;
    };

    const auto clean = meterAll (left, right);
    // The power adds up two channels, each with an amplitude of at most four times the ceiling.
    const double ceilingPower = 2.0 * std::pow (4.0 * merok::sampleCeiling, 2.0);   // K-weighting gains below 4

    for (const auto& pair : pairs)
    {
        auto l = left, r = right;
        // Samples 24000 and 24001 both lie in cell 46, which spans 23552 to 24063, and both
        // channels get them.
        l[24000] = r[24000] = pair[0];
        l[24001] = r[24001] = pair[1];
        const auto heard = meterAll (l, r);
        // An absurd sample must not cost a cell; the lookups in clean below also rely on equal
        // sizes.
        ASSERT_EQ (heard.size(), clean.size());
        for (size_t i = 0; i < heard.size(); ++i)
        {
            ASSERT_TRUE (std::isfinite (heard[i].power) && heard[i].power >= 0.0f && heard[i].power <= ceilingPower)
                << pair[0] << ": cell " << heard[i].cell << " power " << heard[i].power;
            // The limit is sample 120000, so the comparison starts with cell 235, at 120320.
            // Earlier cells may still carry the filters' ringing and are only held to the bound
            // above.
            if (heard[i].cell * 512 > 24000 + 2 * 48000)
            {
                // The tolerance is relative, with a small absolute part so that very quiet cells
                // do not demand more precision than floats carry.
                EXPECT_NEAR (heard[i].power, clean[i].power, 1.0e-4f * clean[i].power + 1.0e-9f) << pair[0] << ": cell " << heard[i].cell;
            }
        }
    }
}
