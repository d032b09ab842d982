#include "HarmonyTracker.h"
#include "AbsurdSamples.h"
#include "FrameFold.h"
#include "HannWindow.h"
#include "BinPowers.h"

#include <algorithm>
#include <cmath>

namespace merok
{

namespace
{
    constexpr int sliceIntervalMs = 10;
    constexpr float loudestSample = 1000.0f;   // 60 dB over full scale: beyond it a sample is a fault
}

HarmonyTracker::Pool::Pool()
{
    thread.addTimeSliceClient (this);
}

HarmonyTracker::Pool::~Pool()
{
    thread.stopThread (4000);
}

void HarmonyTracker::Pool::serve (HarmonyTracker& tracker)
{
    {
        const std::lock_guard<std::mutex> lock (servedLock);
        served.push_back (&tracker);
    }

    if (! thread.isThreadRunning())
        thread.startThread (juce::Thread::Priority::low);
}

void HarmonyTracker::Pool::stopServing (HarmonyTracker& tracker)
{
    const std::lock_guard<std::mutex> lock (servedLock);
    served.erase (std::remove (served.begin(), served.end(), &tracker), served.end());
}

int HarmonyTracker::Pool::useTimeSlice()
{
    const std::lock_guard<std::mutex> lock (servedLock);

    const auto count = served.size();
    firstServed = count > 0 ? (firstServed + 1) % count : 0;
    for (size_t i = 0; i < count; ++i)
        served[(firstServed + i) % count]->analyseWaitingFrame();

    return sliceIntervalMs;
}

HarmonyTracker::HarmonyTracker() = default;

HarmonyTracker::~HarmonyTracker()
{
    if (registered)
        pool->stopServing (*this);
}

void HarmonyTracker::prepare (double newSampleRate)
{
    if (registered)
    {
        pool->stopServing (*this);   // waits for a slice in progress
        registered = false;
    }

    sampleRate = newSampleRate;

    window = hannWindowInFloat (frameSize);

    ring.assign ((size_t) frameSize, 0.0f);
    frame.assign ((size_t) frameSize, 0.0f);
    magnitudes.assign ((size_t) frameSize / 2 + 1, 0.0f);
    writePos = 0;
    hopCount = 0;
    frameSums.fill (0.0);   // the silence of the empty ring adds nothing and is clean
    endingSum = 0;
    frameSum = 0.0;
    hopIsClean = true;
    cleanHops = frameSize / hopSize;
    frameIsClean = true;

    slowChroma.fill (0.0f);
    slowPeakWeight = slowTonalWeight = 0.0f;
    tuningRe = tuningIm = 0.0;
    decision.reset();
    key = {};
    tuningCents = 0.0f;
    sliceCount = 0;
    collected = {};

    frameHandOff.reset();

    pool->serve (*this);
    registered = true;
}

void HarmonyTracker::push (const float* samples, int numSamples) noexcept
{
    // The ring holds whole hops, so a run that ends at a hop never wraps around it.
    static_assert (frameSize % hopSize == 0);

    for (int i = 0; i < numSamples;)
    {
        const int run = std::min (hopSize - hopCount, numSamples - i);
        std::copy (samples + i, samples + i + run, ring.begin() + writePos);
        addToFrameSums (samples + i, run);
        hopIsClean = hopIsClean && allWithin (samples + i, run, loudestSample);
        writePos = (writePos + run) & (frameSize - 1);
        hopCount += run;
        i += run;

        if (hopCount == hopSize)
        {
            hopCount = 0;
            handOff();
        }
    }
}

void HarmonyTracker::addToFrameSums (const float* samples, int numSamples) noexcept
{
    // Four independent chains, each in the order of its frame's samples.
    static_assert (std::tuple_size_v<decltype (frameSums)> == 4);
    auto s0 = frameSums[0], s1 = frameSums[1], s2 = frameSums[2], s3 = frameSums[3];
    for (int i = 0; i < numSamples; ++i)
    {
        const auto x = (double) samples[i];
        s0 += x;
        s1 += x;
        s2 += x;
        s3 += x;
    }
    frameSums = { s0, s1, s2, s3 };
}

void HarmonyTracker::handOff() noexcept
{
    // The frame ending now is complete; its chain starts the frame that ends four hops on.
    const double endedSum = frameSums[(size_t) endingSum];
    frameSums[(size_t) endingSum] = 0.0;
    endingSum = (endingSum + 1) % (int) frameSums.size();

    // The frame ending now holds this hop and the three before it.
    cleanHops = hopIsClean ? std::min (cleanHops + 1, frameSize / hopSize) : 0;
    hopIsClean = true;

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
        frameSum = endedSum;
        frameIsClean = cleanHops == frameSize / hopSize;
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
    if (! frameIsClean)
        return false;

    const auto offset = (float) (frameSum / (double) frameSize);
    float* const windowed = fft.frame();
    for (size_t n = 0; n < (size_t) frameSize; ++n)
        windowed[n] = (frame[n] - offset) * window[n];
    return true;
}

void HarmonyTracker::analyseFrame()
{
    FrameFold fold;

    if (windowFrame())
    {
        const float* const bins = fft.forward();

        // The largest magnitude comes from the largest power; only the search band needs the
        // magnitudes themselves (the bins outside it keep their powers and are not read).
        const float maxPower = powersAndLargest (bins, magnitudes.data(), (int) magnitudes.size());
        const auto folded = foldedBins (sampleRate);
        takeSquareRoots (magnitudes.data(), folded.lo, folded.hi);

        fold = foldSpectrum (magnitudes.data(), std::sqrt (maxPower), sampleRate, tuningCents);
    }

    const float hop = (float) hopSize / (float) sampleRate;
    const float slowCoef = std::exp (-hop / 12.0f);   // 12 s smoothing

    tuningRe = (tuningRe + fold.tuningRe) * slowCoef;
    tuningIm = (tuningIm + fold.tuningIm) * slowCoef;

    if (std::hypot (tuningRe, tuningIm) > 0.5)
        tuningCents = (float) (std::atan2 (tuningIm, tuningRe) / juce::MathConstants<double>::twoPi * 100.0);

    for (size_t i = 0; i < 12; ++i)
        slowChroma[i] = slowCoef * slowChroma[i] + (1.0f - slowCoef) * (fold.chroma[i] + fold.bass[i]);
    slowPeakWeight = slowCoef * slowPeakWeight + (1.0f - slowCoef) * fold.peakWeight;
    slowTonalWeight = slowCoef * slowTonalWeight + (1.0f - slowCoef) * fold.tonalWeight;

    decision.addFrame (fold, hop);

    if (++sliceCount % 4 == 0)
        key = decision.decide (slowChroma, tonalShare(), key, 4.0f * hop);
}

} // namespace merok
