// A KeyProcessor as a host with a pool of audio threads drives it: each block may come on
// another thread (never two at once), while the message thread works on the same processor:
// timer, state, track name, parameters, published results. Run under ThreadSanitizer by
// scripts/sanitize.sh tsan.

#include "link/Registry.h"
#include "PlayHeads.h"
#include "processor/KeyProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>

using merok::KeyProcessor;
using ardix::test::PlayingHead;

TEST (KeyProcessorThreads, blocksOnSeveralAudioThreadsInTurnWhileTheMessageThreadWorks)
{
    KeyProcessor processor;
    PlayingHead head (48000.0);
    processor.setPlayHead (&head);
    processor.prepareToPlay (48000.0, 256);
    ASSERT_GE (processor.linkSlot(), 0);

    constexpr int blocksPerThread = 300;
    std::mutex turn;   // the host's own hand-over between its workers
    std::atomic<int> threadsDone { 0 };
    std::atomic<bool> allFinite { true };

    auto audio = [&] (int worker)
    {
        juce::AudioBuffer<float> block (2, 256);
        juce::MidiBuffer midi;
        for (int b = 0; b < blocksPerThread; ++b)
        {
            const std::lock_guard<std::mutex> hold (turn);
            for (int i = 0; i < 256; ++i)
            {
                const auto t = (double) (head.position + i) / 48000.0;
                const auto s = (float) (0.3 * std::sin (juce::MathConstants<double>::twoPi * (220.0 + 55.0 * worker) * t));
                block.setSample (0, i, s);
                block.setSample (1, i, -s);
            }
            processor.processBlock (block, midi);
            if (! std::isfinite (block.getMagnitude (0, 0, 256)) || ! std::isfinite (block.getMagnitude (1, 0, 256)))
                allFinite = false;
            head.position += 256;
        }
        ++threadsDone;
    };

    std::vector<std::thread> workers;
    for (int worker = 0; worker < 4; ++worker)
        workers.emplace_back (audio, worker);

    // The message thread, as a host and the editor use it while the audio runs.
    auto* depth = processor.getParameters()[3];
    juce::MemoryBlock saved;
    int rounds = 0;
    while (threadsDone.load() < 4 || rounds < 20)
    {
        processor.timerCallback();
        juce::AudioProcessor::TrackProperties track;
        track.name = "Bass " + juce::String (rounds);
        processor.updateTrackProperties (track);
        depth->setValueNotifyingHost ((float) (rounds % 10) / 10.0f);
        processor.getStateInformation (saved);
        processor.setStateInformation (saved.getData(), (int) saved.getSize());
        juce::ignoreUnused (processor.published());
        ++rounds;
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    for (auto& w : workers)
        w.join();

    EXPECT_TRUE (allFinite.load());
    EXPECT_GT (processor.published().inputPeak, 0.2f);
    // What the message thread did last is what stays: the name in the entry, the parameter.
    EXPECT_TRUE (processor.getLinkName().startsWith ("Bass ")) << processor.getLinkName();
    EXPECT_EQ (juce::String::fromUTF8 (merok::link::registryBlock()->entries[processor.linkSlot()].name), processor.getLinkName());
    EXPECT_FLOAT_EQ (depth->getValue(), (float) ((rounds - 1) % 10) / 10.0f);
}

// A host may hand over the track name on another thread while it prepares the instance (JUCE's
// VST3 wrapper on Linux does, through its own message thread): the name by default fills only
// an empty name, and the entry ends up with the name the instance holds.
TEST (KeyProcessorThreads, aTrackNameHandedOverDuringPrepareIsTheNameThatStays)
{
    const auto expected = juce::String (juce::CharPointer_UTF8 ("Keys \xc2\xb7 Key"));
    juce::AudioProcessor::TrackProperties track;
    track.name = "Keys";

    for (int round = 0; round < 200; ++round)
    {
        KeyProcessor processor;
        std::atomic<int> arrived { 0 };
        const auto startTogether = [&arrived]
        {
            ++arrived;
            while (arrived.load() < 2)
            {
                // spun, not yielded: the two calls must start within the same microsecond
            }
        };
        const auto prepare = [&]
        {
            startTogether();
            processor.prepareToPlay (48000.0, 256);
        };

        std::thread host (prepare);
        startTogether();
        processor.updateTrackProperties (track);
        host.join();

        ASSERT_EQ (processor.getLinkName(), expected) << "round " << round;
        ASSERT_EQ (juce::String::fromUTF8 (merok::link::registryBlock()->entries[processor.linkSlot()].name), expected)
            << "round " << round;
    }
}
