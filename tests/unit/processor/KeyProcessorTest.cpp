/*
 * Drives KeyProcessor the way a host would, with prepareToPlay first and then a run of
 * processBlock calls, and compares what published() returns with values worked out from the input.
 * The signals are synthetic tones, triads or seeded noise, so the expected key, chord, tuning and
 * peak are known in advance. Tests that depend on the key call analyseWaitingFrame after each
 * block, on the same thread, which ties the readings to block order and not to timing. Other tests
 * hold the audio path to bit-exact output and no allocation, and check link names, the publication
 * clock and the threshold for a key directly.
 */
#include "analysis/ChordNames.h"
#include "processor/KeyProcessor.h"
#include "AllocationCount.h"
#include "PlayHeads.h"
#include "TestAudio.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <vector>

using merok::KeyProcessor;
using ardix::test::AllocationCount;
using ardix::test::FakePlayHead;
using ardix::test::PlayingHead;

//==============================================================================
namespace
{
    juce::AudioPlayHead::PositionInfo playingAt (juce::int64 samples)
    {
        return ardix::test::transportAt (samples, 44100.0);
    }

    // Gives samples from -1 up to but not including 1, since nextFloat returns 0 up to but not
    // including 1. The generator is taken by reference, so successive blocks continue one sequence
    // and differ. With n of 0 the loops do nothing and the block is empty.
    juce::AudioBuffer<float> noiseBlock (int channels, int n, juce::Random& random)
    {
        juce::AudioBuffer<float> b (channels, n);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < n; ++i)
                b.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);
        return b;
    }
}

TEST (KeyProcessor, tokensDifferAndAreNeverZero)
{
    KeyProcessor a, b;
    EXPECT_NE (a.linkToken, b.linkToken);
    EXPECT_GT (a.linkToken, 0);
    // The lowest bit is set in the token, and an odd number can't be 0.
    EXPECT_EQ (a.linkToken & 1, 1);
}

TEST (KeyProcessor, linkNameComesFromTheUserThenTheTrackThenTheEntry)
{
    juce::AudioProcessor::TrackProperties bass;
    bass.name = "Bass";

    KeyProcessor p;
    // With no track name and no entry yet there is nothing to build a name from, so the result is
    // empty.
    p.updateTrackProperties ({});
    EXPECT_EQ (p.getLinkName(), "");
    p.updateTrackProperties (bass);
    EXPECT_EQ (p.getLinkName(), juce::String (juce::CharPointer_UTF8 ("Bass \xc2\xb7 Key")));

    KeyProcessor unnamed;
    unnamed.prepareToPlay (44100.0, 512);
    ASSERT_GE (unnamed.linkSlot(), 0);
    EXPECT_EQ (unnamed.getLinkName(), "Key " + juce::String (unnamed.linkSlot() + 1));   // entry 2 gives Key 3

    KeyProcessor named;
    // The user's name is in the state before the track name arrives. The track name must not
    // replace it, and getLinkName stays empty until prepareToPlay, after which it gives the user's
    // name.
    named.apvts->state.setProperty (merok::ids::linkName, "Kick Bus", nullptr);
    named.updateTrackProperties (bass);
    EXPECT_EQ (named.getLinkName(), "");
    named.prepareToPlay (44100.0, 512);
    EXPECT_EQ (named.getLinkName(), "Kick Bus");
}

TEST (KeyProcessor, publishesTheKeyEveryHalfSecondOfAudio)
{
    struct Case { int blockSize; int blocksPerPublication; };
    // Half a second at 44100 Hz is 22050 samples. 43 blocks of 512 make 22016, just short, and the
    // 44th brings 22528. Were the excess of 478 carried over, the second publication would come
    // after 43 blocks instead of 44. A block of 30000 is longer than the interval and is due every
    // time, but only once.
    for (const auto& c : { Case { 512, 44 }, Case { 30000, 1 } })
    {
        merok::PublicationClock clock;
        clock.prepare (44100.0);
        int firstDue = 0, secondDue = 0;
        // Blocks count from 1, so 0 can mean "not seen yet". The conditional picks the variable to
        // assign: the first due block goes to firstDue, the next to secondDue, which ends the
        // loop.
        for (int block = 1; secondDue == 0; ++block)
            if (clock.advance (c.blockSize))
                (firstDue == 0 ? firstDue : secondDue) = block;

        EXPECT_EQ (firstDue, c.blocksPerPublication) << c.blockSize;
        EXPECT_EQ (secondDue - firstDue, c.blocksPerPublication) << c.blockSize;   // the excess is dropped
    }
}

TEST (KeyProcessor, keyIsWithheldUntilEnoughFramesAndConfidence)
{
    using S = merok::HarmonyTracker::Snapshot;
    struct Case { S snapshot; int key; };
    // The cases sit on both sides of each limit: 8 frames are too few even at confidence 0.9,
    // while 9 are enough, and 0.05 is too low even after 20 frames, while 0.06 passes. A withheld
    // key is -1. Major keys keep their pitch class as the code and minor keys add 12, so 11 minor
    // gives 23.
    const Case cases[] { { S { 4, false, 0.9f, 0.0f, 8 }, -1 },
                         { S { 4, false, 0.05f, 0.0f, 20 }, -1 },
                         { S { 0, false, 0.06f, 0.0f, 9 }, 0 },
                         { S { 11, true, 0.9f, 0.0f, 9 }, 23 } };
    for (const auto& c : cases)
        EXPECT_EQ (merok::publishedKeyCode (c.snapshot), c.key);
}

TEST (KeyProcessor, findsTheKeyOfTonesAndPublishesItWithTheTuning)
{
    KeyProcessor p;
    FakePlayHead head;
    p.setPlayHead (&head);
    p.prepareToPlay (44100.0, 512);

    // G major with A at 445 Hz: G, B, D over a low G.
    const double ratio = 445.0 / 440.0;
    // The expected results follow from these numbers. The tuning is 1200 * log2 (445 / 440) =
    // 19.56 cents, and the peak comes near the sum of the amplitudes, 0.3 + 0.3 + 0.25 + 0.25 =
    // 1.1. G is pitch class 7, so G major has code 7.
    const auto music = ardix::test::tones ({ { 98.0 * ratio, 0.3f }, { 196.0 * ratio, 0.3f }, { 246.94 * ratio, 0.25f }, { 293.66 * ratio, 0.25f } }, 8.0);
    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;

    for (size_t start = 0; start + 512 <= music.size(); start += 512)
    {
        head.position = playingAt ((juce::int64) start);
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, music.data() + start, 512);
        p.processBlock (block, midi);
        p.harmonyTracker().analyseWaitingFrame();
    }

    EXPECT_EQ (p.published().keyCode, 7);
    EXPECT_GT (p.published().keyConfidence, 0.05f);
    EXPECT_NEAR (p.published().tuningCents, 19.56f, 1.0f);
    EXPECT_NEAR (p.published().inputPeak, 1.1f, 0.1f);
    // The head is declared after the processor and so destroyed before it; clearing the pointer
    // keeps the processor from holding a dangling one.
    p.setPlayHead (nullptr);
}

TEST (KeyProcessor, audioPassesThroughBitExactAtEveryRateAndBlockSizeWithoutAllocating)
{
    // A fixed seed makes the noise the same on every run, so a failure can be repeated.
    juce::Random random (7);
    juce::MidiBuffer midi;

    for (double rate : { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        for (int announced : { 1, 64, 441, 512, 8192 })
        {
            KeyProcessor p;
            p.prepareToPlay (rate, announced);

            for (int n : { announced, 0, 1, announced / 2 + 1, 8192 })   // a block may be shorter or 0
            {
                for (int channels : { 2, 1 })
                {
                    auto block = noiseBlock (2, n, random);
                    const auto input = block;
                    // The buffer keeps two channels while the input bus has one. Channel 1 still
                    // holds its own noise, which the processor must overwrite with channel 0.
                    if (channels == 1)
                        p.getBus (true, 0)->setNumberOfChannels (1);

                    int allocated = 0;
                    {
                        // The count covers only this scope. The noise is made before it and the
                        // expectations come after it, because both may allocate.
                        AllocationCount count;
                        for (int repeat = 0; repeat < 20; ++repeat)
                        {
                            // The input is restored before each repeat, as processBlock works in
                            // place. Passing true avoids reallocation, so the copy itself doesn't
                            // add to the count.
                            block.makeCopyOf (input, true);
                            p.processBlock (block, midi);
                        }
                        allocated = count.count();
                    }

                    EXPECT_EQ (allocated, 0) << rate << " Hz, block " << n;
                    for (int ch = 0; ch < 2; ++ch)   // a mono input is heard on both sides
                        for (int i = 0; i < n; ++i)
                            ASSERT_EQ (block.getSample (ch, i), input.getSample (channels == 1 ? 0 : ch, i)) << rate << " Hz, block " << n;

                    if (channels == 1)
                        p.getBus (true, 0)->setNumberOfChannels (2);
                }
            }
            EXPECT_TRUE (std::isfinite (p.published().inputPeak));
        }
    }
}

TEST (KeyProcessor, aBlockLargerThanAnnouncedIsProcessedInPiecesWithoutAllocatingAndHeardAsSmallBlocks)
{
    // The host announced 256 samples; the buffers hold 8192 at least. A 20000-sample block is
    // processed as pieces that fit them: the audio passes, nothing is allocated, and the chord
    // heard is the one the same audio gives in announced blocks.
    constexpr double rate = 44100.0;
    const auto chord = ardix::test::tones ({ { 261.63, 0.2f }, { 329.63, 0.2f }, { 392.0, 0.2f }, { 130.81, 0.2f } }, 3.0, rate);
    // Rounded down to whole blocks of 20000: 132300 samples, for example, give 120000. That is
    // also a multiple of 250, so both runs hear exactly the same samples and neither reads past
    // the end.
    const int total = (int) chord.size() / 20000 * 20000;

    KeyProcessor inPieces, inSmallBlocks;
    FakePlayHead head;
    head.position = playingAt (0);
    for (auto* p : { &inPieces, &inSmallBlocks })
    {
        p->setPlayHead (&head);
        p->prepareToPlay (rate, 256);
    }
    juce::MidiBuffer midi;

    const auto play = [&] (KeyProcessor& p, int blockSize, bool countAllocations)
    {
        int allocated = 0;
        for (int start = 0; start < total; start += blockSize)
        {
            juce::AudioBuffer<float> block (2, blockSize);
            for (int ch = 0; ch < 2; ++ch)
                block.copyFrom (ch, 0, chord.data() + start, blockSize);
            head.position = playingAt (start);
            {
                // Starts after the block has been built and filled, so only processBlock is
                // counted.
                AllocationCount count;
                p.processBlock (block, midi);
                allocated += countAllocations ? count.count() : 0;
            }
            for (int i = 0; i < blockSize; ++i)
                EXPECT_EQ (block.getSample (1, i), chord[(size_t) (start + i)]);
        }
        return allocated;
    };

    EXPECT_EQ (play (inPieces, 20000, true), 0);
    play (inSmallBlocks, 250, false);

    EXPECT_EQ (inPieces.published().chordCode, 0) << "C major";
    EXPECT_EQ (inPieces.published().chordCode, inSmallBlocks.published().chordCode);
}

TEST (KeyProcessor, publishesTheChordEveryBlockAndLagsItBy8704SamplesAt44100)
{
    merok::KeyProcessor p;
    // One instance is prepared again at each rate, so the latency must be worked out anew every
    // time. The lag is about 197 ms at 44100 Hz, 181 ms at 48000 Hz and 204 ms at 96000 Hz.
    for (auto [rate, latency] : { std::pair { 44100.0, 8704LL }, { 48000.0, 8704LL }, { 96000.0, 19584LL } })
    {
        p.prepareToPlay (rate, 512);
        EXPECT_EQ (p.chordLatency(), latency) << rate;
    }

    // The loop left the processor at 96000 Hz, so it is prepared again for the rate of the audio
    // that follows. Here processBlock alone must yield the chord: no play head is set and
    // analyseWaitingFrame isn't called. Code 21 is 12 + 9, A minor.
    p.prepareToPlay (44100.0, 512);
    const auto am = ardix::test::triadTones (21, 3.0);
    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    for (size_t start = 0; start + 512 <= am.size(); start += 512)
    {
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, am.data() + start, 512);
        p.processBlock (block, midi);
    }
    EXPECT_EQ (p.published().chordCode, 21);
}

TEST (KeyProcessor, theAnalysisUsesPublishThePlugInsReadingsEveryBlockButNoInputLevelAndWithoutChordsNoChord)
{
    // A minor, then F major, then C major, on two different channels, in blocks of changing sizes.
    std::vector<float> left;
    for (int chord : { 21, 5, 0 })
    {
        const auto part = ardix::test::triadTones (chord, 3.0);
        left.insert (left.end(), part.begin(), part.end());
    }
    std::vector<float> right (left.size());
    // The modulo keeps the index inside the left channel, which is read through repeatedly at half
    // level.
    for (size_t i = 0; i < right.size(); ++i)
        right[i] = 0.5f * left[(i * 7) % left.size()];

    KeyProcessor plugIn, analysisOnly (KeyProcessor::Use::keyAnalysisOnly), withoutChords (KeyProcessor::Use::keyAnalysisWithoutChords);
    PlayingHead head (44100.0);
    for (auto* p : { &plugIn, &analysisOnly, &withoutChords })
    {
        p->setPlayHead (&head);
        p->prepareToPlay (44100.0, 1024);
    }

    juce::MidiBuffer midi;
    std::set<int> chordsSeen;
    const int sizes[] { 512, 1, 1024, 333, 700 };
    for (size_t start = 0, b = 0; start < left.size(); ++b)
    {
        // No size exceeds the announced 1024, and the last block is cut to the samples that
        // remain.
        const auto n = std::min ((size_t) sizes[b % std::size (sizes)], left.size() - start);
        head.position = (juce::int64) start;
        for (auto* p : { &plugIn, &analysisOnly, &withoutChords })
        {
            // Each processor gets a fresh copy, so none hears a buffer that another has already
            // worked on.
            juce::AudioBuffer<float> block (2, (int) n);
            block.copyFrom (0, 0, left.data() + start, (int) n);
            block.copyFrom (1, 0, right.data() + start, (int) n);
            p->processBlock (block, midi);
            p->harmonyTracker().analyseWaitingFrame();
        }
        start += n;

        // Compared exactly and after every block, so a reading that is right but published a block
        // late also fails. The start has already moved on, so the message names the end of the
        // block.
        ASSERT_EQ (analysisOnly.published().chordCode, plugIn.published().chordCode) << "at sample " << start;
        ASSERT_EQ (analysisOnly.published().keyCode, plugIn.published().keyCode) << "at sample " << start;
        ASSERT_EQ (analysisOnly.published().keyConfidence, plugIn.published().keyConfidence) << "at sample " << start;
        ASSERT_EQ (analysisOnly.published().tuningCents, plugIn.published().tuningCents) << "at sample " << start;
        ASSERT_EQ (withoutChords.published().keyCode, plugIn.published().keyCode) << "at sample " << start;
        ASSERT_EQ (withoutChords.published().keyConfidence, plugIn.published().keyConfidence) << "at sample " << start;
        ASSERT_EQ (withoutChords.published().tuningCents, plugIn.published().tuningCents) << "at sample " << start;
        ASSERT_EQ (withoutChords.published().chordCode, -1) << "at sample " << start;
        chordsSeen.insert (plugIn.published().chordCode);
    }

    // The right channel, the left read 7 times as fast, adds pitches of its own to the mix that
    // the chord box hears: a moment of another chord there is no fault, a missing chord is.
    for (int chord : { 21, 5, 0 })
        EXPECT_EQ (chordsSeen.count (chord), 1u) << merok::chords::chordName (chord, false);
    EXPECT_GE (plugIn.published().keyCode, 0);
    EXPECT_GT (plugIn.published().inputPeak, 0.1f);
    // The peak stays at 0 here although the same audio gave the plug-in a level above 0.1.
    EXPECT_EQ (analysisOnly.published().inputPeak, 0.0f);
    for (auto* p : { &plugIn, &analysisOnly, &withoutChords })
        p->setPlayHead (nullptr);
}
