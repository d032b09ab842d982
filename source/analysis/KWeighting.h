#pragma once

#include <cmath>

namespace merok
{

/** A biquad in transposed direct form II, in double precision; coefficients normalised by a0. */
struct Biquad
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double s1 = 0.0, s2 = 0.0;

    double process (double x) noexcept
    {
        const double y = b0 * x + s1;
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        return y;
    }

    void clear() noexcept { s1 = s2 = 0.0; }
    bool isFinite() const noexcept { return std::isfinite (s1) && std::isfinite (s2); }
};

/** The two stages of the BS.1770 K-weighting (the shelving pre-filter, then the high-pass),
    designed for `sampleRate` by the bilinear transform; at 48 kHz they are the standard's own
    coefficients. States cleared. */
Biquad kWeightingShelf (double sampleRate) noexcept;
Biquad kWeightingHighPass (double sampleRate) noexcept;

/** One channel's K-weighting: shelf then high-pass. */
struct KWeighting
{
    Biquad shelf, highPass;

    void prepare (double sampleRate) noexcept
    {
        shelf = kWeightingShelf (sampleRate);
        highPass = kWeightingHighPass (sampleRate);
    }

    double process (double x) noexcept { return highPass.process (shelf.process (x)); }

    void clear() noexcept
    {
        shelf.clear();
        highPass.clear();
    }

    bool isFinite() const noexcept { return shelf.isFinite() && highPass.isFinite(); }
};

} // namespace merok
