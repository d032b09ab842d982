#pragma once

#include <memory>

namespace juce::dsp { class FFT; }

namespace merok
{

/** The forward transform of a real frame, in place, exactly as juce::dsp::FFT computes it
    (unnormalised; bin k as the pair data[2k], data[2k + 1]), on one FFTW plan per size for the
    whole process. Planning a size costs milliseconds and JUCE plans four transforms per
    instance where the trackers use one: here the first instance of a size plans only the real
    forward transform, and every later one (another tracker, the next file of an offline run)
    takes that plan as it is.

    Threads: construction [never the audio thread: it may plan, under a process-wide lock];
    performRealOnlyForwardTransform [any thread, wait-free; instances may run at the same time]. */
class RealFft
{
public:
    explicit RealFft (int order);
    ~RealFft();

    int getSize() const noexcept { return 1 << order; }

    /** `data` holds 2 × size floats, the frame in its first half. On return it holds the bins
        0..size/2, and above them the mirrored bins unless `onlyNonNegative`. */
    void performRealOnlyForwardTransform (float* data, bool onlyNonNegative) const noexcept;

private:
    const int order;
    void* plan = nullptr;                       // the process's FFTW plan for this size, never destroyed
    std::unique_ptr<juce::dsp::FFT> fallback;   // when the build has no FFTW

    RealFft (const RealFft&) = delete;
    RealFft& operator= (const RealFft&) = delete;
};

} // namespace merok
