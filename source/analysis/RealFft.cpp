#include "RealFft.h"

#include <juce_dsp/juce_dsp.h>

#if JUCE_DSP_USE_STATIC_FFTW
 #include <fftw3.h>
#endif

#include <array>
#include <complex>
#include <mutex>
#include <vector>

namespace merok
{

#if JUCE_DSP_USE_STATIC_FFTW
namespace
{
    /** FFTW's planner is not thread-safe: every plan of the process is made here, under one lock. */
    fftwf_plan sharedPlan (int order)
    {
        static std::mutex lock;
        static std::array<fftwf_plan, 31> plans {};

        const std::lock_guard<std::mutex> guard (lock);
        auto& plan = plans[(size_t) order];

        if (plan == nullptr)
        {
            // The problem JUCE plans for its real forward transform (in place, any alignment,
            // estimated): the same plan, so the same results to the last bit.
            const int n = 1 << order;
            std::vector<std::complex<float>> scratch ((size_t) n);
            auto* complexData = reinterpret_cast<fftwf_complex*> (scratch.data());
            plan = fftwf_plan_dft_r2c_1d (n, reinterpret_cast<float*> (complexData), complexData,
                                          FFTW_UNALIGNED | FFTW_ESTIMATE);
        }

        return plan;
    }
}
#endif

RealFft::RealFft (int fftOrder) : order (fftOrder)
{
    jassert (order >= 1 && order <= 30);

   #if JUCE_DSP_USE_STATIC_FFTW
    plan = sharedPlan (order);
   #endif
    if (plan == nullptr)
        fallback = std::make_unique<juce::dsp::FFT> (order);
}

RealFft::~RealFft() = default;

void RealFft::performRealOnlyForwardTransform (float* data, bool onlyNonNegative) const noexcept
{
    if (fallback != nullptr)
    {
        fallback->performRealOnlyForwardTransform (data, onlyNonNegative);
        return;
    }

   #if JUCE_DSP_USE_STATIC_FFTW
    auto* bins = reinterpret_cast<fftwf_complex*> (data);
    fftwf_execute_dft_r2c (static_cast<fftwf_plan> (plan), data, bins);

    if (! onlyNonNegative)
    {
        const int n = getSize();
        for (int k = n / 2; k < n; ++k)
        {
            bins[k][0] = bins[n - k][0];
            bins[k][1] = -bins[n - k][1];
        }
    }
   #endif
}

} // namespace merok
