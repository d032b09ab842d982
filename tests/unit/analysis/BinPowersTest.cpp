/*
 * Compares merok::powersAndLargest and merok::takeSquareRoots with plain loops over the same
 * random bins. The results must match bit for bit, not just closely, and the square roots are
 * taken in place on the powers found before.
 */
#include "analysis/BinPowers.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
    // Comparing bytes tells 0 from -0, which == would not; the empty case is split off because
    // data() may then be null.
    bool sameBits (const std::vector<float>& a, const std::vector<float>& b)
    {
        return a.size() == b.size() && (a.empty() || std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0);
    }
}

TEST (BinPowers, sameBitsAsTheOneByOneDefinitionForEveryLengthAndRange)
{
    juce::Random random (11);
    for (int numBins : { 0, 1, 7, 8, 9, 17, 2049, 4097 })
    {
        // Bins from silence to large, with the largest anywhere.
        std::vector<float> bins (2 * (size_t) numBins);
        for (auto& x : bins)
            x = (random.nextFloat() * 2.0f - 1.0f) * std::pow (10.0f, (float) random.nextInt (9) - 4.0f);
        if (numBins > 0)
            bins[2 * (size_t) random.nextInt (numBins)] = 5000.0f;

        std::vector<float> expected ((size_t) numBins);
        float largest = 0.0f;
        for (size_t k = 0; k < expected.size(); ++k)
        {
            expected[k] = bins[2 * k] * bins[2 * k] + bins[2 * k + 1] * bins[2 * k + 1];
            largest = std::max (largest, expected[k]);
        }

        // No power is negative, so a bin left unwritten shows as -1.
        std::vector<float> powers ((size_t) numBins, -1.0f);
        EXPECT_EQ (merok::powersAndLargest (bins.data(), powers.data(), numBins), largest) << numBins;
        EXPECT_TRUE (sameBits (powers, expected)) << numBins;

        if (numBins < 2)
            continue;
        // Both ends are inclusive: with 9 bins, from lies in 0..4 and to in from..8. Powers
        // outside the range must stay as they are.
        const int from = random.nextInt (numBins / 2 + 1), to = from + random.nextInt (numBins - from);
        for (int k = from; k <= to; ++k)
            expected[(size_t) k] = std::sqrt (expected[(size_t) k]);
        merok::takeSquareRoots (powers.data(), from, to);
        EXPECT_TRUE (sameBits (powers, expected)) << numBins << " " << from << ".." << to;
    }
}
