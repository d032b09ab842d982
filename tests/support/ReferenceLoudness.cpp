#include "ReferenceLoudness.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace ardix::test
{

std::vector<double> referenceCellLoudness (const std::vector<float>& left, const std::vector<float>& right, double sampleRate)
{
    constexpr std::size_t cell = 512;
    constexpr unsigned long windowMs = 3000;   // the short-term mode's window, set up at once

    // A window that reaches back to the start measures the energy of everything so far (it starts
    // out silent): the energy of a cell is the difference between two such measurements.
    const auto windowFrames = (unsigned long) sampleRate * windowMs / 1000;
    const std::size_t cells = std::min ({ left.size(), right.size(), (std::size_t) windowFrames }) / cell;

    std::unique_ptr<ebur128_state, void (*) (ebur128_state*)> state (ebur128_init (2, (unsigned long) sampleRate, EBUR128_MODE_S),
                                                                    [] (ebur128_state* s) { ebur128_destroy (&s); });
    if (state == nullptr)
        return {};

    const auto energySoFar = [&]
    {
        double lufs = 0.0;
        ebur128_loudness_window (state.get(), windowMs, &lufs);
        return std::isinf (lufs) ? 0.0 : std::pow (10.0, (lufs + 0.691) / 10.0) * (double) windowFrames;
    };

    std::vector<float> frames (2 * cell);
    std::vector<double> loudness;
    double before = 0.0;

    for (std::size_t c = 0; c < cells; ++c)
    {
        for (std::size_t i = 0; i < cell; ++i)
        {
            frames[2 * i] = left[c * cell + i];
            frames[2 * i + 1] = right[c * cell + i];
        }
        ebur128_add_frames_float (state.get(), frames.data(), cell);

        const double after = energySoFar();
        const double energy = (after - before) / (double) cell;
        loudness.push_back (energy > 0.0 ? -0.691 + 10.0 * std::log10 (energy) : -std::numeric_limits<double>::infinity());
        before = after;
    }
    return loudness;
}

} // namespace ardix::test
