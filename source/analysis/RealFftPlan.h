#pragma once

// Shared by the plug-in and the build step that makes its FFTW wisdom: the one problem the
// trackers plan, so that the wisdom answers exactly that question.

#include <fftw3.h>

#include <complex>
#include <vector>

namespace merok
{

/** The FFT orders the trackers use (4096, 8192 and 16384 points). */
constexpr int trackerFftOrders[] { 12, 13, 14 };

/** Plans the real forward transform of 2^order points as JUCE plans it (in place, any
    alignment, estimated): the same plan, so the same results to the last bit. Not
    thread-safe, as FFTW's planner is not. */
inline fftwf_plan planRealForwardTransform (int order)
{
    const int n = 1 << order;
    std::vector<std::complex<float>> scratch ((size_t) n);
    auto* complexData = reinterpret_cast<fftwf_complex*> (scratch.data());
    return fftwf_plan_dft_r2c_1d (n, reinterpret_cast<float*> (complexData), complexData, FFTW_UNALIGNED | FFTW_ESTIMATE);
}

} // namespace merok
