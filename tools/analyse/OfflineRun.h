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

/** Runs the plug-in's own processor, in its key-analysis-only use, over audio offline with a
    playing transport, always in blocks of `analysisBlock` frames whatever the size of the pieces
    it is given: the results do not depend on how the audio is delivered. After each block the
    waiting analysis frame is analysed at once, as the analysis thread would have done long
    before the next hop in a host, so that what comes out is what the plug-in publishes,
    without waiting for the thread's 10 ms schedule. */
class OfflineRun
{
public:
    static constexpr int analysisBlock = 512;

    /** `withChords` false leaves the chord tracker out: no chord is published or reported. */
    explicit OfflineRun (double sampleRate, bool withChords = true);
    ~OfflineRun();

    /** Takes the next piece of audio, of any length (1 or 2 channels). */
    void process (const juce::AudioBuffer<float>& piece, const RunEvents& events);

    /** Processes what is left of the audio once the last piece was given. */
    void finish (const RunEvents& events);

    double secondsProcessed() const noexcept { return (double) position / sampleRate; }
    merok::KeyProcessor& processor() noexcept { return keyProcessor; }

private:
    struct PlayingHead;

    void processWork (int frames, const RunEvents& events);

    const double sampleRate;
    merok::KeyProcessor keyProcessor;
    std::unique_ptr<PlayingHead> playHead;
    juce::AudioBuffer<float> work;          // the block being filled
    int filled = 0;
    merok::PublicationClock publication;   // the processor's own schedule, to know when it published
    juce::int64 position = 0;
    int lastChord = -1;
};

} // namespace ardix::analyse
