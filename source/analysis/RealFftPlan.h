#pragma once

// Shared by the plug-in and the build step that makes its FFTW wisdom: the problems the
// trackers plan, so that the wisdom answers exactly those questions.

#include <fftw3.h>

#include <complex>
#include <cstdint>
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

/** Where the out-of-place transform's arrays lie: the bins on a 64-byte boundary, the frame one
    float past one. For the in-place problem above FFTW estimates a plan that transforms the
    frame, read as unaligned, into an aligned buffer of its own and copies the bins back; for
    this layout it estimates that very transform, without the buffer and the copy: the same
    arithmetic, so the same bins to the last bit (RealFftTest checks it). An array given to the
    plan later must lie the same way, as FFTW requires. */
struct OutOfPlaceLayout
{
    static constexpr std::uintptr_t boundary = 64;

    /** Floats to allocate for a frame of n points and its n / 2 + 1 bins. */
    static constexpr std::size_t storageFloats (int n) noexcept { return 2 * (std::size_t) n + 2 + 3 * boundary / sizeof (float); }

    static float* bins (float* storage) noexcept { return aligned (storage); }
    static float* frame (float* storage, int n) noexcept { return aligned (bins (storage) + n + 2) + 1; }

    static float* aligned (float* p) noexcept
    {
        const auto address = reinterpret_cast<std::uintptr_t> (p);
        return p + ((boundary - address % boundary) % boundary) / sizeof (float);
    }
};

/** Plans the out-of-place transform of 2^order points for arrays in OutOfPlaceLayout. Not
    thread-safe, as FFTW's planner is not. */
inline fftwf_plan planRealForwardTransformOutOfPlace (int order)
{
    const int n = 1 << order;
    std::vector<float> storage (OutOfPlaceLayout::storageFloats (n));
    return fftwf_plan_dft_r2c_1d (n, OutOfPlaceLayout::frame (storage.data(), n),
                                  reinterpret_cast<fftwf_complex*> (OutOfPlaceLayout::bins (storage.data())), FFTW_ESTIMATE);
}

/** The layout of RealFft's fastest transform: the frame on a 64-byte boundary as well. */
struct AlignedLayout
{
    static float* frame (float* storage, int n) noexcept { return OutOfPlaceLayout::aligned (OutOfPlaceLayout::bins (storage) + n + 2); }
};

/** Plans the out-of-place transform of 2^order points for arrays in AlignedLayout: what FFTW
    estimates fastest, not JUCE's arithmetic. Not thread-safe, as FFTW's planner is not. */
inline fftwf_plan planRealForwardTransformAligned (int order)
{
    const int n = 1 << order;
    std::vector<float> storage (OutOfPlaceLayout::storageFloats (n));
    return fftwf_plan_dft_r2c_1d (n, AlignedLayout::frame (storage.data(), n),
                                  reinterpret_cast<fftwf_complex*> (OutOfPlaceLayout::bins (storage.data())), FFTW_ESTIMATE);
}

} // namespace merok
