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
    struct Plans
    {
        fftwf_plan inPlace = nullptr, outOfPlace = nullptr, aligned = nullptr;
    };

    /** FFTW's planner is not thread-safe: every plan of the process is made here, under one lock.
        The aligned plan of a size is made only once an instance asks for it. */
    Plans sharedPlans (int order, bool aligned)
    {
        static std::mutex lock;
        static std::array<Plans, 31> plans {};
        static bool wisdomImported = false;

        const std::lock_guard<std::mutex> guard (lock);

        if (! wisdomImported)
        {
            // Refused whole by another FFTW or another CPU's SIMD: the plans are then made from scratch.
            fftwf_import_wisdom_from_string (fftWisdom);
            wisdomImported = true;
        }

        auto& p = plans[(size_t) order];
        if (p.inPlace == nullptr)
            p = { planRealForwardTransform (order), planRealForwardTransformOutOfPlace (order) };
        if (aligned && p.aligned == nullptr)
            p.aligned = planRealForwardTransformAligned (order);
        return p;
    }
}
#endif

RealFft::RealFft (int fftOrder, Bins arithmetic) : order (fftOrder)
{
    jassert (order >= 1 && order <= 30);
    juce::ignoreUnused (arithmetic);   // a build without FFTW has only JUCE's arithmetic
    const int n = getSize();

   #if JUCE_DSP_USE_STATIC_FFTW
    const auto plans = sharedPlans (order, arithmetic == Bins::fastest);
    plan = plans.inPlace;
    outOfPlacePlan = arithmetic == Bins::fastest ? plans.aligned : plans.outOfPlace;
#endif

    if (plan == nullptr || outOfPlacePlan == nullptr)
    {
        plan = outOfPlacePlan = nullptr;
        fallback = std::make_unique<juce::dsp::FFT> (order);
        storage.assign (2 * (size_t) n, 0.0f);   // transformed in place: the frame, then its bins
        input = bins = storage.data();
        return;
    }

   #if JUCE_DSP_USE_STATIC_FFTW
    storage.assign (OutOfPlaceLayout::storageFloats (n), 0.0f);
    input = arithmetic == Bins::fastest ? AlignedLayout::frame (storage.data(), n) : OutOfPlaceLayout::frame (storage.data(), n);
    bins = OutOfPlaceLayout::bins (storage.data());
   #endif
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
    auto* complexBins = reinterpret_cast<fftwf_complex*> (data);
    fftwf_execute_dft_r2c (static_cast<fftwf_plan> (plan), data, complexBins);

    if (! onlyNonNegative)
    {
        const int n = getSize();
        for (int k = n / 2; k < n; ++k)
        {
            complexBins[k][0] = complexBins[n - k][0];
            complexBins[k][1] = -complexBins[n - k][1];
        }
    }
   #endif
}

const float* RealFft::forward() noexcept
{
    if (fallback != nullptr)
    {
        fallback->performRealOnlyForwardTransform (storage.data(), true);
        return bins;
    }

   #if JUCE_DSP_USE_STATIC_FFTW
    fftwf_execute_dft_r2c (static_cast<fftwf_plan> (outOfPlacePlan), input, reinterpret_cast<fftwf_complex*> (bins));
   #endif
    return bins;
}

} // namespace merok
