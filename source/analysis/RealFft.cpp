#include "RealFft.h"

#include <juce_dsp/juce_dsp.h>

#if JUCE_DSP_USE_STATIC_FFTW
 #include "RealFftPlan.h"
#endif

#include <array>
#include <mutex>

namespace merok
{

#if JUCE_DSP_USE_STATIC_FFTW
extern const char* const fftWisdom;   // made at build time (tools/fft-wisdom)

namespace
{
    /** FFTW's planner is not thread-safe: every plan of the process is made here, under one lock. */
    fftwf_plan sharedPlan (int order)
    {
        static std::mutex lock;
        static std::array<fftwf_plan, 31> plans {};
        static bool wisdomImported = false;

        const std::lock_guard<std::mutex> guard (lock);

        if (! wisdomImported)
        {
            // Refused whole by another FFTW or another CPU's SIMD: the plans are then made from scratch.
            fftwf_import_wisdom_from_string (fftWisdom);
            wisdomImported = true;
        }

        auto& plan = plans[(size_t) order];
        if (plan == nullptr)
            plan = planRealForwardTransform (order);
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
