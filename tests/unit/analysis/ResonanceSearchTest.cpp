/*
 * Checks the peak search alone on hand-made power spectra, where the height of each peak, and so
 * the expected cut, is known exactly.
 */
#include "analysis/ResonanceSearch.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    constexpr double rate = 48000.0;

    /** A flat long-term spectrum (0 dB) with 3-bin plateaus of the given heights in dB. */
    std::vector<double> spectrumWithPeaks (std::vector<std::pair<double, double>> peaks)
    {
        // 8193 bins are the half spectrum of a 16384-point transform, about 2.93 Hz apart at 48
        // kHz.
        std::vector<double> power (8193, 1.0);
        for (auto [hz, db] : peaks)
        {
            // 200 Hz gives 68.27, so bin 68, and the plateau covers bins 67 to 69.
            const auto bin = (size_t) std::lround (hz * 16384.0 / rate);
            for (size_t k = bin - 1; k <= bin + 1; ++k)
                power[k] = std::pow (10.0, db / 10.0);
        }
        return power;
    }
}

TEST (ResonanceSearch, takesAtMostFourByProminenceWithCutsOfProminenceLessThree)
{
    const auto found = merok::findResonances (spectrumWithPeaks ({ { 110.0, 20.0 }, { 130.0, 20.0 }, { 180.0, 8.5 }, { 250.0, 7.5 },
                                                                   { 350.0, 6.5 }, { 480.0, 5.5 }, { 600.0, 20.0 } }),
                                              rate);
    ASSERT_EQ (found.count, 4);
    // 110 and 600 Hz lie out of band and take no slot despite their 20 dB. At 130 Hz, 20 - 3 = 17
    // dB is capped at 6; 480 Hz is the fifth peak and is dropped.
    const std::array<double, 4> hz { 130.0, 180.0, 250.0, 350.0 }, cut { 6.0, 5.5, 4.5, 3.5 };
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_NEAR (found.frequencyHz[i], hz[i], 6.0) << i;   // somewhere on the 3-bin plateau
        EXPECT_NEAR (found.cutDb[i], cut[i], 0.01) << i;
    }
}

TEST (ResonanceSearch, peaksOfFiveDbOrLessAreNoResonance)
{
    EXPECT_EQ (merok::findResonances (spectrumWithPeaks ({ { 200.0, 5.0 }, { 300.0, 4.0 } }), rate).count, 0);
}
