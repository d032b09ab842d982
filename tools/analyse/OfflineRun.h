#pragma once

#include "processor/KeyProcessor.h"

#include <functional>

namespace ardix::analyse
{

/** One key publication as the plug-in makes it. */
struct Publication
{
    double time = 0.0;          // seconds of audio processed
    int keyCode = -1;
    float confidence = 0.0f;
    float tuningCents = 0.0f;
    int chordCode = -1;
};

/** What an offline run reports as it goes. */
struct RunEvents
{
    std::function<void (const Publication&)> keyPublished;          // every half second
    std::function<void (double time, int chordCode)> chordChanged;  // at the end of the block that changed it
};

/** Runs the plug-in's own processor over audio offline, in host-sized blocks with a playing
    transport. After each block the waiting analysis frame is analysed at once, as the
    analysis thread would have done long before the next hop in a host, so that what comes
    out is what the plug-in publishes, without waiting for the thread's 10 ms schedule. */
class OfflineRun
{
public:
    OfflineRun (double sampleRate, int blockSize);
    ~OfflineRun();

    /** Processes one block of at most blockSize frames (1 or 2 channels). */
    void process (const juce::AudioBuffer<float>& block, const RunEvents& events);

    double secondsProcessed() const noexcept { return (double) position / sampleRate; }
    merok::KeyProcessor& processor() noexcept { return keyProcessor; }

private:
    struct PlayingHead;

    const double sampleRate;
    const int blockSize;
    merok::KeyProcessor keyProcessor;
    std::unique_ptr<PlayingHead> playHead;
    juce::AudioBuffer<float> work;
    merok::PublicationClock publication;   // the processor's own schedule, to know when it published
    juce::int64 position = 0;
    int lastChord = -1;
};

} // namespace ardix::analyse
