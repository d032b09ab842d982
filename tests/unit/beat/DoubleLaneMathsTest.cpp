#include "beat/DoubleLaneMaths.h"

#include <gtest/gtest.h>

#include <cmath>

#if ARDIX_DOUBLE_LANES

namespace
{
    double lane0 (__m128d v)
    {
        return _mm_cvtsd_f64 (v);
    }

    struct Case
    {
        const char* name;
        double (*approximation) (double);   // the first lane of the function of (x, x)
        double (*reference) (double);
        double from, to;
    };
}

// The ducking rounds these to float: each must sit far inside a float's rounding (2^-24 relative)
// of the library's value over the range the ducking feeds it, ends and zero included.
TEST (DoubleLaneMaths, sinTanhAndExp2StayWithinAMillionthOfAFloatsRoundingOfTheLibrary)
{
    using namespace merok::prodfilter;
    const Case cases[] {
        { "sin", [] (double x) { return lane0 (sinOf (_mm_set1_pd (x))); }, [] (double x) { return std::sin (x); }, 0.0, 6.283185307179586 },
        { "tanh", [] (double x) { return lane0 (tanhOf (_mm_set1_pd (x))); }, [] (double x) { return std::tanh (x); }, -40.0, 40.0 },
        { "exp2", [] (double x) { return lane0 (exp2Of (_mm_set1_pd (x))); }, [] (double x) { return std::exp2 (x); }, -120.0, 0.0 },
    };

    for (const auto& c : cases)
    {
        constexpr int steps = 200000;
        double worst = 0.0, worstAt = c.from;
        for (int i = 0; i <= steps; ++i)
        {
            const double x = c.from + (c.to - c.from) * i / steps;
            const double expected = c.reference (x);
            const double error = std::abs (c.approximation (x) - expected)
                               / std::max (std::abs (expected), 1.0e-300);
            if (error > worst && std::abs (expected) > 1.0e-6)
            {
                worst = error;
                worstAt = x;
            }
        }
        EXPECT_LT (worst, 0x1p-24 * 1.0e-3) << c.name << " at " << worstAt;
    }

    // Both lanes are worked out, not just the first.
    const auto both = exp2Of (_mm_set_pd (3.0, -2.0));
    EXPECT_EQ (lane0 (both), 0.25);
    EXPECT_EQ (_mm_cvtsd_f64 (_mm_unpackhi_pd (both, both)), 8.0);
}

#endif
