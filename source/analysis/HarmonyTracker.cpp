#include "HarmonyTracker.h"
#include "FrameFold.h"
#include "HannWindow.h"

#include <algorithm>
#include <cmath>

namespace merok
{

namespace
{
    constexpr int sliceIntervalMs = 10;
    constexpr float loudestSample = 1000.0f;   // 60 dB over full scale: beyond it a sample is a fault
}

HarmonyTracker::HarmonyTracker() = default;

HarmonyTracker::~HarmonyTracker()
{
    if (registered)
        pool->thread.removeTimeSliceClient (this);
}

void HarmonyTracker::prepare (double newSampleRate)
{
    if (registered)
    {
        pool->thread.removeTimeSliceClient (this);   // waits for a slice in progress
        registered = false;
    }

    sampleRate = newSampleRate;

    window = hannWindowInFloat (frameSize);

    ring.assign ((size_t) frameSize, 0.0f);
    frame.assign ((size_t) frameSize, 0.0f);
    fftData.assign ((size_t) frameSize * 2, 0.0f);
    magnitudes.assign ((size_t) frameSize / 2 + 1, 0.0f);
    writePos = 0;
    hopCount = 0;

    slowChroma.fill (0.0f);
    tuningRe = tuningIm = 0.0;
    decision.reset();
    key = {};
    tuningCents = 0.0f;
    sliceCount = 0;
    collected = {};

    frameHandOff.reset();

    pool->thread.addTimeSliceClient (this, 0);
    if (! pool->thread.isThreadRunning())
        pool->thread.startThread (juce::Thread::Priority::low);

    registered = true;
}

void HarmonyTracker::handOff() noexcept
{
    if (frameHandOff.holdsResults())
    {
        collected = { key.tonic, key.minor, key.confidence, tuningCents, sliceCount };
        frameHandOff.resultsCollected();
    }

    if (frameHandOff.isIdle())
    {
        const auto oldest = (size_t) writePos;
        std::copy (ring.begin() + (std::ptrdiff_t) oldest, ring.end(), frame.begin());
        std::copy (ring.begin(), ring.begin() + (std::ptrdiff_t) oldest, frame.begin() + (std::ptrdiff_t) (ring.size() - oldest));
        frameHandOff.frameWritten();
    }
}

int HarmonyTracker::useTimeSlice()
{
    analyseWaitingFrame();
    return sliceIntervalMs;
}

bool HarmonyTracker::analyseWaitingFrame()
{
    const std::lock_guard<std::mutex> lock (analysisLock);

    if (! frameHandOff.holdsFrame())
        return false;

    analyseFrame();
    frameHandOff.resultsWritten();
    return true;
}

bool HarmonyTracker::windowFrame() noexcept
{
    // A stray non-finite or absurd sample (1e20, inf, NaN) would overflow the spectrum and turn
    // the smoothed chroma into NaN for good: its frames are heard as silence instead. A DC offset
    // is taken out: it would raise the largest magnitude and with it the peak threshold.
    double sum = 0.0;
    for (auto x : frame)
    {
        if (! (std::abs (x) <= loudestSample))
            return false;
        sum += x;
    }

    const auto offset = (float) (sum / (double) frameSize);
    for (size_t n = 0; n < (size_t) frameSize; ++n)
        fftData[n] = (frame[n] - offset) * window[n];
    std::fill (fftData.begin() + frameSize, fftData.end(), 0.0f);
    return true;
}

void HarmonyTracker::analyseFrame()
{
    FrameFold fold;

    if (windowFrame())
    {
        fft.performRealOnlyForwardTransform (fftData.data(), true);

        // The largest magnitude comes from the largest power; only the search band needs the
        // magnitudes themselves (the bins outside it keep their powers and are not read).
        float maxPower = 0.0f;
        for (size_t k = 0; k < magnitudes.size(); ++k)
        {
            const auto re = fftData[2 * k], im = fftData[2 * k + 1];
            magnitudes[k] = re * re + im * im;
            maxPower = std::max (maxPower, magnitudes[k]);
        }

        const auto band = searchBand (sampleRate);
        for (int k = band.lo - 1; k <= band.hi; ++k)
            magnitudes[(size_t) k] = std::sqrt (magnitudes[(size_t) k]);

        fold = foldSpectrum (magnitudes.data(), std::sqrt (maxPower), sampleRate);
    }

    const float hop = (float) hopSize / (float) sampleRate;
    const float slowCoef = std::exp (-hop / 12.0f);   // 12 s smoothing

    tuningRe = (tuningRe + fold.tuningRe) * slowCoef;
    tuningIm = (tuningIm + fold.tuningIm) * slowCoef;

    if (std::hypot (tuningRe, tuningIm) > 0.5)
        tuningCents = (float) (std::atan2 (tuningIm, tuningRe) / juce::MathConstants<double>::twoPi * 100.0);

    for (size_t i = 0; i < 12; ++i)
        slowChroma[i] = slowCoef * slowChroma[i] + (1.0f - slowCoef) * fold.chroma[i];

    decision.addFrame (fold.chroma, hop);

    if (++sliceCount % 4 == 0)
        key = decision.decide (slowChroma, key, 4.0f * hop);
}

} // namespace merok
