#pragma once

#include <memory>
#include <vector>

namespace juce::dsp { class FFT; }

namespace merok
{

/** The forward transform of a real frame, exactly as juce::dsp::FFT computes it (unnormalised;
    bin k as the pair data[2k], data[2k + 1]), on FFTW plans made once per size for the whole
    process. Planning a size costs milliseconds and JUCE plans four transforms per instance
    where the trackers use one: here the first instance of a size plans only the real forward
    transform, and every later one (another tracker, the next file of an offline run) takes
    that plan as it is.

    Two ways in: performRealOnlyForwardTransform works in place on the caller's buffer, as
    JUCE's does; frame() and forward() work on the instance's own arrays, laid out so that FFTW
    runs the same arithmetic without copying the bins through a buffer of its own.

    An instance made with Bins::fastest lays its own arrays out on 64-byte boundaries instead,
    where FFTW estimates a plan a quarter faster at 2048 points (its vector code reads the frame
    without copying it through a buffer): the same bins within rounding, not to the last bit.

    Threads: construction [never the audio thread: it may plan, under a process-wide lock];
    performRealOnlyForwardTransform [any thread, wait-free; instances may run at the same time];
    frame, forward [the instance's owner, wait-free]. */
class RealFft
{
public:
    /** How forward() computes: as JUCE does, to the last bit, or in FFTW's fastest way. */
    enum class Bins
    {
        asJuce,
        fastest
    };

    explicit RealFft (int order, Bins bins = Bins::asJuce);
    ~RealFft();

    int getSize() const noexcept { return 1 << order; }

    /** `data` holds 2 × size floats, the frame in its first half. On return it holds the bins
        0..size/2, and above them the mirrored bins unless `onlyNonNegative`. */
    void performRealOnlyForwardTransform (float* data, bool onlyNonNegative) const noexcept;

    /** The frame forward() transforms: getSize() samples for the caller to fill. */
    float* frame() noexcept { return input; }

    /** Transforms frame() into the bins 0..size/2, (re, im) pairs: to the last bit those of
        performRealOnlyForwardTransform unless made with Bins::fastest. The frame's samples are
        not kept. */
    const float* forward() noexcept;

private:
    const int order;
    void* plan = nullptr;                       // the process's FFTW plans for this size, never destroyed
    void* outOfPlacePlan = nullptr;
    std::unique_ptr<juce::dsp::FFT> fallback;   // when the build has no FFTW

    std::vector<float> storage;                 // frame() and the bins of forward()
    float* input = nullptr;
    float* bins = nullptr;

    RealFft (const RealFft&) = delete;
    RealFft& operator= (const RealFft&) = delete;
};

} // namespace merok
