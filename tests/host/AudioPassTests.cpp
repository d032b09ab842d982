/*
 * Feeds generated blocks through an instance of the plug-in and compares output with input as raw
 * bits. The pass-through tests share one helper, which sets a bus layout, prepares the plug-in,
 * then loops over the blocks: fill the channels, copy them, process in place, compare with the
 * copy. The layout has to be set before prepareToPlay, and the copy taken before processBlock. The
 * last test runs its own loop, because it looks at the output channel that has no main input
 * behind it.
 */
#include "HostHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace ardix::host;
using Set = juce::AudioChannelSet;

namespace
{
    /** Noise over a sine, with a few values that arithmetic would disturb: denormals, -0,
        full-scale and far-beyond-full-scale samples. */
    void fillSignal (float* dest, int numSamples, juce::int64 startSample, int seed)
    {
        // Seeding with the start sample as well gives each block other noise, yet the same
        // arguments reproduce the same samples.
        juce::Random random (seed + startSample);

        for (int i = 0; i < numSamples; ++i)
        {
            const auto t = (double) (startSample + i);
            dest[i] = (float) (0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 441.0 * t / 44100.0))
                      + 0.25f * (random.nextFloat() * 2.0f - 1.0f);
        }

        // The first two are below the smallest normal float (about 1.2e-38), so flushing denormals
        // to zero would change them; 3.0e30f is finite but would not survive a clipper.
        const float awkwardValues[] = { 1.0e-40f, -1.0e-42f, -0.0f, 1.0f, -1.0f, 3.0e30f };

        // They land on samples 0, 7, 14, 21, 28 and 35; a block of one sample gets only the first.
        for (int i = 0; i < (int) std::size (awkwardValues) && i * 7 < numSamples; ++i)
            dest[i * 7] = awkwardValues[i];
    }

    bool sameBits (const float* a, const float* b, int numSamples)
    {
        // Comparing with == would take -0.0f and 0.0f as equal; comparing bytes tells them apart.
        return std::memcmp (a, b, sizeof (float) * (size_t) numSamples) == 0;
    }

    struct PassCase
    {
        const char* what;
        Set mainIn, sidechain;
        bool bypassed;
    };

    /** Runs blocks of varied sizes through the hosted plug-in; the main output must carry the
        main input bit for bit. */
    void expectPassThrough (const PassCase& c)
    {
        // Names the case in any failure below. A failed ASSERT leaves only this helper, so a test
        // that calls it twice still runs its second case.
        SCOPED_TRACE (c.what);

        auto plugin = createInstance();
        ASSERT_NE (plugin, nullptr);

        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.mainIn, c.sidechain);
        layout.outputBuses.add (Set::stereo());
        ASSERT_TRUE (plugin->setBusesLayout (layout));

        if (c.bypassed)
            setNormalised (*plugin, "Bypass", 1.0f);

        plugin->prepareToPlay (44100.0, 512);
        // With no latency, output sample i is compared with input sample i, without an offset.
        EXPECT_EQ (plugin->getLatencySamples(), 0);

        const int mainChannels = c.mainIn.size();
        const int sidechainChannels = c.sidechain.size();
        // Inputs and outputs share the buffer's channels, so it needs the larger count: mono
        // without sidechain gives max (1 + 0, 2) = 2, stereo with stereo sidechain gives 4.
        const int bufferChannels = juce::jmax (mainChannels + sidechainChannels, 2);
        ASSERT_EQ (plugin->getTotalNumInputChannels(), mainChannels + sidechainChannels);

        // None exceeds the 512 announced to prepareToPlay. The blocks start at 0, 512, 1024, 1124,
        // 1125, 1636, 2148 and 2212, so some begin off any round boundary.
        const int blockSizes[] = { 512, 512, 100, 1, 511, 512, 64, 512 };
        juce::int64 position = 0;
        juce::MidiBuffer midi;

        for (const auto blockSize : blockSizes)
        {
            juce::AudioBuffer<float> buffer (bufferChannels, blockSize);

            // Seeds 17, 34, 51 and 68 give the channels different noise, so swapped channels or a
            // mixed-in sidechain change the bits.
            for (int ch = 0; ch < bufferChannels; ++ch)
                fillSignal (buffer.getWritePointer (ch), blockSize, position, 17 * (ch + 1));

            // processBlock overwrites its buffer, so the expected samples must be copied first.
            juce::AudioBuffer<float> input (buffer);
            plugin->processBlock (buffer, midi);

            // Output 0 carries main input 0; output 1 carries main input 1 when there is one.
            for (int ch = 0; ch < juce::jmin (mainChannels, 2); ++ch)
                EXPECT_TRUE (sameBits (buffer.getReadPointer (ch), input.getReadPointer (ch), blockSize))
                    << "output " << ch << " differs from the input in the block at sample " << position;

            // The same MIDI buffer serves all blocks and is not cleared here, so an added event
            // would show.
            EXPECT_TRUE (midi.isEmpty());
            position += blockSize;
        }

        plugin->releaseResources();
    }
}

TEST (HostedAudio, stereoPassesThroughBitExact)
{
    expectPassThrough ({ "stereo, sidechain off", Set::stereo(), Set::disabled(), false });
}

TEST (HostedAudio, bypassedStereoPassesThroughBitExact)
{
    expectPassThrough ({ "stereo, bypassed", Set::stereo(), Set::disabled(), true });
}

TEST (HostedAudio, sidechainDoesNotLeakIntoTheOutput)
{
    // The sidechain fills the channels after the main input, here 2 and 3, while only outputs 0
    // and 1 are compared.
    expectPassThrough ({ "stereo + stereo sidechain", Set::stereo(), Set::stereo(), false });
    expectPassThrough ({ "stereo + mono sidechain", Set::stereo(), Set::mono(), false });
}

TEST (HostedAudio, monoInputPassesThroughOnTheFirstOutput)
{
    expectPassThrough ({ "mono in, stereo out", Set::mono(), Set::disabled(), false });
}

// Disabled while the processor leaves its second output unwritten with a mono input: that
// channel then carries whatever the buffer held before (leftover memory in a VST3 host).
TEST (HostedAudio, monoInputLeavesNoGarbageOnTheSecondOutput)
{
    auto plugin = createInstance();
    ASSERT_NE (plugin, nullptr);

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (Set::mono(), Set::disabled());
    layout.outputBuses.add (Set::stereo());
    ASSERT_TRUE (plugin->setBusesLayout (layout));
    plugin->prepareToPlay (44100.0, 512);

    juce::MidiBuffer midi;

    for (int block = 0; block < 4; ++block)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        fillSignal (buffer.getWritePointer (0), 512, block * 512, 3);
        juce::FloatVectorOperations::fill (buffer.getWritePointer (1), 0.77f, 512);   // not an input: must not survive
        const juce::AudioBuffer<float> input (buffer);

        plugin->processBlock (buffer, midi);

        const auto* second = buffer.getReadPointer (1);
        // Either result passes. The 0.77 fill matches neither: it is not zero, and the input's
        // sample 0 is 1.0e-40f.
        const bool copy = sameBits (second, input.getReadPointer (0), 512);
        const bool silent = std::all_of (second, second + 512, [] (float x) { return x == 0.0f; });
        EXPECT_TRUE (copy || silent) << "block " << block << ": the second output holds neither the mono input nor silence, e.g. "
                                     << second[0] << ", " << second[1] << ", " << second[2];
    }

    plugin->releaseResources();
}
