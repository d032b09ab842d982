#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace merok::chords
{

/** Low-pass filters the input and keeps one sample in `factor`, so that nothing above the new
    Nyquist frequency folds into the pitches the chord tracker counts (up to about 2 kHz).

    The filter is a Hann-windowed sinc of 5 × factor taps cut at half the new rate: within 1 dB
    up to about 2 kHz, and more than 40 dB down from about 9 kHz at an 11 kHz output, the band
    that would fold onto the counted pitches (a plain average lets it through at -1 to -10 dB).
    Each output is the same dot product over the last taps input samples whatever the blocks
    they came in, so any partition of the input gives the same outputs, to the bit.

    Threads: prepare [never during push]; push [audio thread, no allocation]. */
class ChordDecimator
{
public:
    void prepare (int newFactor)
    {
        factor = newFactor < 1 ? 1 : newFactor;
        length = factor == 1 ? 1 : 5 * factor;
        taps.assign ((size_t) length, 0.0f);

        double sum = 0.0;
        std::vector<double> design ((size_t) length);
        for (int n = 0; n < length; ++n)
        {
            if (length == 1)
            {
                design[0] = 1.0;
                break;
            }
            const double pi = 3.14159265358979323846;
            const double t = n - (length - 1) / 2.0;
            const double x = pi * t / factor;   // cut at half the output rate
            const double sinc = std::abs (x) < 1e-12 ? 1.0 : std::sin (x) / x;
            design[(size_t) n] = sinc * (0.5 - 0.5 * std::cos (2.0 * pi * (n + 1) / (length + 1)));
        }
        for (auto d : design)
            sum += d;
        for (int n = 0; n < length; ++n)
            taps[(size_t) n] = (float) (design[(size_t) n] / sum);

        // The last length - 1 samples heard, then room for a chunk of new ones.
        buffer.assign ((size_t) (length - 1 + chunk), 0.0f);
        filled = length - 1;
        next = length - 1 + factor - 1;
    }

    int getFactor() const noexcept { return factor; }

    /** Takes input samples; calls out (float) for every output sample, in order. */
    template <typename Out>
    void push (const float* x, int n, Out&& out) noexcept
    {
        while (n > 0)
        {
            const int take = std::min (n, chunk);
            std::copy (x, x + take, buffer.data() + filled);
            filled += take;
            x += take;
            n -= take;

            // Each output from the `length` samples that end at its own.
            for (; next < filled; next += factor)
                out (filtered (buffer.data() + next - (length - 1)));

            const int drop = filled - (length - 1);
            std::copy (buffer.data() + drop, buffer.data() + filled, buffer.data());
            filled -= drop;
            next -= drop;
        }
    }

private:
    float filtered (const float* oldestFirst) const noexcept
    {
        // Four sums in turn, a loop the compiler vectorises without reordering any of them.
        float s0 = 0.0f, s1 = 0.0f, s2 = 0.0f, s3 = 0.0f;
        const float* h = taps.data();
        int k = 0;
        for (; k + 4 <= length; k += 4)
        {
            s0 += h[k] * oldestFirst[k];
            s1 += h[k + 1] * oldestFirst[k + 1];
            s2 += h[k + 2] * oldestFirst[k + 2];
            s3 += h[k + 3] * oldestFirst[k + 3];
        }
        for (; k < length; ++k)
            s0 += h[k] * oldestFirst[k];
        return (s0 + s1) + (s2 + s3);
    }

    static constexpr int chunk = 1024;
    int factor = 1, length = 1;
    std::vector<float> taps { 1.0f };
    std::vector<float> buffer = std::vector<float> (chunk, 0.0f);
    int filled = 0, next = 0;   // samples in the buffer; the buffer index of the next output's newest sample
};

} // namespace merok::chords
