#pragma once

#include <cmath>
#include <vector>

namespace merok::chords
{

/** Low-pass filters the input and keeps one sample in `factor`, so that nothing above the new
    Nyquist frequency folds into the pitches the chord tracker counts (up to about 2 kHz).

    The filter is a Blackman-windowed sinc of 10 × factor taps cut at half the new rate: flat to
    about 2.5 kHz, more than 70 dB down from about 8.5 kHz at an 11 kHz output, the band that
    would fold onto the counted pitches. Each output is the same dot product over the last taps
    input samples whatever the blocks they came in, so any partition of the input gives the
    same outputs, to the bit.

    Threads: prepare [never during push]; push [audio thread, no allocation]. */
class ChordDecimator
{
public:
    void prepare (int newFactor)
    {
        factor = newFactor < 1 ? 1 : newFactor;
        length = factor == 1 ? 1 : 10 * factor;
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
            const double angle = 2.0 * pi * n / (length - 1);
            design[(size_t) n] = sinc * (0.42 - 0.5 * std::cos (angle) + 0.08 * std::cos (2.0 * angle));
        }
        for (auto d : design)
            sum += d;
        for (int n = 0; n < length; ++n)
            taps[(size_t) n] = (float) (design[(size_t) n] / sum);

        history.assign ((size_t) length * 2, 0.0f);
        writeIndex = 0;
        phase = 0;
    }

    int getFactor() const noexcept { return factor; }

    /** Takes input samples; calls out (float) for every output sample, in order. */
    template <typename Out>
    void push (const float* x, int n, Out&& out) noexcept
    {
        for (int i = 0; i < n; ++i)
        {
            // Each sample twice, so that the last `length` samples always lie in one run.
            history[(size_t) writeIndex] = x[i];
            history[(size_t) (writeIndex + length)] = x[i];
            if (++writeIndex == length)
                writeIndex = 0;

            if (++phase == factor)
            {
                phase = 0;
                out (filtered (history.data() + writeIndex));
            }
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

    int factor = 1, length = 1;
    std::vector<float> taps { 1.0f };
    std::vector<float> history { 0.0f, 0.0f };
    int writeIndex = 0, phase = 0;
};

} // namespace merok::chords
