#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace merok
{

/** The hand-off of one analysis frame from the audio thread to an analysis thread, and of the
    results back, through one atomic word: idle -> frame waiting (the audio thread wrote a frame)
    -> results waiting (the analysis side wrote its results) -> idle (the audio thread collected
    them). Neither side ever waits: each looks at the state and goes on when it is not its turn.

    The owner keeps the frame and the results beside it; the state says who may touch them. The
    frame belongs to the audio thread while idle and to the analysis side while a frame waits;
    the results belong to the analysis side while a frame waits and to the audio thread while
    results wait.

    Threads: holdsResults, resultsCollected, isIdle, frameWritten [audio thread, wait-free];
    holdsFrame, resultsWritten [analysis side, one caller at a time]; reset [neither side running]. */
class FrameHandOff
{
public:
    /** Results wait for the audio thread. [audio thread] */
    bool holdsResults() const noexcept { return state.load() == resultsWaiting; }

    /** The results were copied out: back to idle. [audio thread] */
    void resultsCollected() noexcept
    {
        jassert (holdsResults());
        state.exchange (idle);
    }

    /** Nothing is in flight: the audio thread may write a frame. [audio thread] */
    bool isIdle() const noexcept { return state.load() == idle; }

    /** A frame was written: it now belongs to the analysis side. [audio thread] */
    void frameWritten() noexcept
    {
        jassert (isIdle());
        state.exchange (frameWaiting);
    }

    /** A frame waits for analysis. [analysis side] */
    bool holdsFrame() const noexcept { return state.load() == frameWaiting; }

    /** The frame was analysed and the results written: they now belong to the audio thread. [analysis side] */
    void resultsWritten() noexcept
    {
        jassert (holdsFrame());
        state.exchange (resultsWaiting);
    }

    /** Back to idle, dropping whatever was in flight. [neither side running] */
    void reset() noexcept { state.exchange (idle); }

private:
    enum State : int { idle = 0, frameWaiting = 1, resultsWaiting = 2 };

    std::atomic<int> state { idle };
    static_assert (std::atomic<int>::is_always_lock_free);
};

} // namespace merok
