#pragma once

#include "FrameFold.h"
#include "FrameHandOff.h"
#include "KeyDecision.h"
#include "RealFft.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <mutex>
#include <vector>

namespace merok
{

/** Key, confidence and tuning of a mono signal.

    Overlapping 8192-sample frames every 2048 samples are analysed on the process-wide
    "Ardix analysis" thread (see Pool). The audio thread and the analysis meet only through a
    FrameHandOff: at each hop the audio thread collects the results waiting there into its
    snapshot and hands the newest frame over. The audio thread never waits: a hop that finds the
    analysis busy is skipped.

    Threads: prepare [host thread, not during push]; push, snapshot [audio thread, wait-free];
    useTimeSlice, analyseWaitingFrame [analysis side]. */
class HarmonyTracker : public juce::TimeSliceClient
{
public:
    static constexpr int frameSize = keyFrameSize;
    static constexpr int fftOrder = 13;
    static_assert (1 << fftOrder == frameSize);
    static constexpr int hopSize = 2048;

    struct Snapshot
    {
        int tonic = 0;
        bool minor = false;
        float confidence = 0.0f;
        float tuningCents = 0.0f;
        int sliceCount = 0;
    };

    /** Owns the one analysis thread shared by every tracker of the process, and serves every
        prepared tracker from one client of it: each slice, every 10 ms, analyses the frames
        waiting, starting one tracker further on each time. The thread thus wakes 100 times a
        second however many trackers there are (a client per tracker made it wake for each of
        them, and a wake-up can cost more than a frame's analysis). When the thread falls
        behind, every waiting tracker still gets its frame analysed in turn.

        Threads: serve, stopServing [host thread]; the slices [analysis thread]. */
    class Pool : private juce::TimeSliceClient
    {
    public:
        Pool();
        ~Pool() override;

        /** Analyses the tracker's frames from the next slice on; starts the thread if needed. */
        void serve (HarmonyTracker& tracker);

        /** No more slices for the tracker; waits for a slice in progress to end. */
        void stopServing (HarmonyTracker& tracker);

        juce::TimeSliceThread thread { "Ardix analysis" };

    private:
        int useTimeSlice() override;

        std::mutex servedLock;   // held by a slice throughout: stopServing waits for it
        std::vector<HarmonyTracker*> served;
        size_t firstServed = 0;
    };

    HarmonyTracker();
    ~HarmonyTracker() override;

    void prepare (double newSampleRate);

    /** A block of mono samples: written into the ring in runs that end at the hops. */
    void push (const float* samples, int numSamples) noexcept;
    void push (float sample) noexcept { push (&sample, 1); }

    /** The results as last collected at a hop. [audio thread] */
    Snapshot snapshot() const noexcept { return collected; }

    /** Analyses the waiting frame, if any, and asks to be called again in 10 ms. */
    int useTimeSlice() override;

    /** Analyses the waiting frame, if any; returns true when it did. Lets an offline caller
        keep up with the audio without waiting for the thread's next slice. [analysis side] */
    bool analyseWaitingFrame();

    /** The analysis thread this tracker runs on (shared by the process). */
    juce::TimeSliceThread& analysisThread() noexcept { return pool->thread; }

private:
    void addToFrameSums (const float* samples, int numSamples) noexcept;
    void handOff() noexcept;
    void analyseFrame();
    bool windowFrame() noexcept;

    juce::SharedResourcePointer<Pool> pool;

    Snapshot collected;   // the audio thread's copy of the results

    std::array<float, 12> slowChroma {};
    float slowPeakWeight = 0.0f, slowTonalWeight = 0.0f;   // smoothed as the chroma
    float tonalShare() const noexcept { return slowPeakWeight > 0.0f ? slowTonalWeight / slowPeakWeight : 0.0f; }
    double tuningRe = 0.0, tuningIm = 0.0;
    KeyDecision decision;
    KeyEstimate key;
    float tuningCents = 0.0f;
    int sliceCount = 0;

    RealFft fft { fftOrder, RealFft::Bins::fastest };
    std::vector<float> window, ring, frame, magnitudes;
    int writePos = 0;
    int hopCount = 0;

    // What the analysis needs to know of a frame, worked out as the audio comes rather than
    // over the whole frame at each hop. The sum of each frame that ends at one of the next four
    // hops, added sample by sample from its oldest sample on (the frame's DC offset is its
    // mean; summed at the hop, each frame would be one chain of 8192 dependent additions); and
    // whether a frame holds an absurd sample, from the hops it spans.
    std::array<double, frameSize / hopSize> frameSums {};
    int endingSum = 0;        // the sum of the frame that ends at the next hop
    bool hopIsClean = true;   // no absurd sample in the hop so far
    int cleanHops = 0;        // clean hops in a row up to the last, at most a frame's worth
    double frameSum = 0.0;    // these two go out with `frame`
    bool frameIsClean = true;
    double sampleRate = 44100.0;

    FrameHandOff frameHandOff;   // `frame` goes out, the results above come back

    bool registered = false;   // served by the pool
    std::mutex analysisLock;   // serialises analysis-side callers only; the audio thread never takes it

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HarmonyTracker)
};

} // namespace merok
