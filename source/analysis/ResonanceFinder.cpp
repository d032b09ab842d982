/*
 * Mixes queued stereo slots to mono, cuts them into frames and adds each loud enough frame's power
 * spectrum to a running sum, which goes to findResonances whenever enough new frames have come in.
 * A partly filled frame carries over from one tick to the next, so frames need not line up with
 * slots or ticks.
 */
#include "ResonanceFinder.h"
#include "AbsurdSamples.h"
#include "HannWindow.h"

namespace merok
{

std::optional<ResonanceSet> ResonanceFinder::tick (BeatQueue& queue, double sampleRate)
{
    if (fft == nullptr)
    {
        fft = std::make_unique<RealFft> (fftOrder);
        accumBuffer.assign (2 * (size_t) frameSize, 0.0f);
        window = hannWindow (frameSize);
        powerSum.assign ((size_t) frameSize / 2 + 1, 0.0);
        accumFill = 0;
    }

    for (int drained = 0; drained < maxSlotsPerTick; ++drained)
    {
        const auto* slot = queue.front();
        if (slot == nullptr)
            break;

        for (int i = 0; i < slot->count; ++i)
        {
            accumBuffer[(size_t) accumFill++] = limitedForAnalysis (0.5f * (slot->left[(size_t) i] + slot->right[(size_t) i]));
            if (accumFill == frameSize)
            {
                addFrame();
                accumFill = 0;
            }
        }

        queue.pop();
    }

    // Counts from the frame total at the last search, not from multiples of 12: a search at 13
    // frames puts the next at 25 or later.
    if (framesAccepted >= framesPerAnalysis && framesAccepted - framesAtLastAnalysis >= framesPerAnalysis)
    {
        framesAtLastAnalysis = framesAccepted;
        return findResonances (powerSum, sampleRate > 1000.0 ? sampleRate : 44100.0);
    }

    return std::nullopt;
}

void ResonanceFinder::addFrame()
{
    double sumSquares = 0.0;
    for (int n = 0; n < frameSize; ++n)
        sumSquares += (double) accumBuffer[(size_t) n] * accumBuffer[(size_t) n];

    // Returning before the count rises keeps quiet passages from bringing a search closer.
    if (sumSquares / frameSize <= 1e-6)
        return;   // quieter than -60 dBFS RMS

    for (int n = 0; n < frameSize; ++n)
        accumBuffer[(size_t) n] *= window[(size_t) n];
    // The previous transform left bin 8192 at floats 16384 and 16385, which new samples never
    // overwrite.
    std::fill (accumBuffer.begin() + frameSize, accumBuffer.end(), 0.0f);

    fft->performRealOnlyForwardTransform (accumBuffer.data(), true);

    for (size_t k = 0; k <= (size_t) frameSize / 2; ++k)
    {
        const double re = accumBuffer[2 * k], im = accumBuffer[2 * k + 1];
        powerSum[k] += re * re + im * im;
    }

    ++framesAccepted;
}

} // namespace merok
