#pragma once

#include "BeatQueue.h"
#include "RealFft.h"
#include "ResonanceSearch.h"

#include <juce_dsp/juce_dsp.h>

#include <memory>
#include <optional>
#include <vector>

namespace merok
{

/** Finds the resonances of the beat from everything the track played: drains the beat queue,
    sums the power spectra of 16384-sample frames (quiet frames, below -60 dBFS RMS, left out)
    and, after every 12 new frames, searches them for the dips of the beat filter.
    The spectrum is never cleared: it averages all that was heard since the processor was made.

    Threads: tick [the processor's timer, message thread; allocates on its first call only]. */
class ResonanceFinder
{
public:
    static constexpr int fftOrder = 14;
    static constexpr int frameSize = 1 << fftOrder;
    static constexpr int maxSlotsPerTick = 256;
    static constexpr int framesPerAnalysis = 12;

    /** Drains up to 256 slots and, when 12 new frames have been accepted, returns the dip set
        to publish (sample rates of 1000 Hz or below count as 44100 Hz). */
    std::optional<ResonanceSet> tick (BeatQueue& queue, double sampleRate);

    int framesAccepted = 0;
    int framesAtLastAnalysis = 0;

private:
    void addFrame();

    std::unique_ptr<RealFft> fft;
    std::vector<float> accumBuffer;    // the frame being filled, then the transform's work space
    std::vector<float> window;
    int accumFill = 0;
    std::vector<double> powerSum;      // bins 0..8192
};

} // namespace merok
