/*
 * Exercises the key-finding processor from its parts to the whole: transport capture, parameter
 * texts, saved state, link names and publication timing, then blocks of audio through
 * processBlock. A fake play head and a position builder stand in for the host. prepareToPlay comes
 * before any audio and also claims the link entry, so the naming test looks at names before and
 * after it. The audio tests feed synthetic chords or noise, read the results from the processor's
 * atomics, and count heap allocations only around the processing itself.
 */
#include "processor/KeyProcessor.h"
#include "processor/ParameterHelpers.h"
#include "processor/StateBlob.h"
#include "AllocationCount.h"
#include "TestAudio.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>


using merok::KeyProcessor;
using merok::Transport;
using ardix::test::AllocationCount;

//==============================================================================
namespace
{
    using Position = juce::AudioPlayHead::PositionInfo;

    struct FakePlayHead final : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override { return position; }
        juce::Optional<PositionInfo> position;
    };

    // Builds the position of a playing host. The quarter-note position is worked out at 44100 Hz
    // whatever rate the transport runs at: 96000 samples at 90 bpm give 96000 / 44100 * 1.5 =
    // 3.265. A test at another rate must compare with the captured value, not with one from its
    // own rate.
    Position playingAt (juce::int64 samples, double bpm = 120.0)
    {
        Position p;
        p.setIsPlaying (true);
        p.setBpm (bpm);
        p.setTimeInSamples (samples);
        p.setPpqPosition ((double) samples / 44100.0 * bpm / 60.0);
        return p;
    }

    juce::AudioBuffer<float> noiseBlock (int channels, int n, juce::Random& random)
    {
        juce::AudioBuffer<float> b (channels, n);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < n; ++i)
                b.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);
        return b;
    }
}

TEST (Transport, takesUsableHostValuesAndKeepsTheRest)
{
    // 120 and 4.0 are the transport's starting values, so a case that expects them shows that the
    // host's value was refused. 20 and 400 themselves are ignored, while 399.9 is taken. A bar is
    // numerator * 4 / denominator quarter notes, 7 * 4 / 8 = 3.5, which a denominator of 0 would
    // make a division by zero.
    struct Case { const char* what; std::function<void (Position&)> set; double bpm; double barPpq; };
    const std::vector<Case> cases {
        { "tempo 400 is ignored", [] (Position& p) { p.setBpm (400.0); }, 120.0, 4.0 },
        { "tempo 20 is ignored", [] (Position& p) { p.setBpm (20.0); }, 120.0, 4.0 },
        { "tempo 399.9 is taken", [] (Position& p) { p.setBpm (399.9); }, 399.9, 4.0 },
        { "7/8 is 3.5 quarter notes", [] (Position& p) { p.setTimeSignature (juce::AudioPlayHead::TimeSignature { 7, 8 }); }, 120.0, 3.5 },
        { "denominator 0 is ignored", [] (Position& p) { p.setTimeSignature (juce::AudioPlayHead::TimeSignature { 3, 0 }); }, 120.0, 4.0 },
    };

    for (const auto& c : cases)
    {
        Transport t;
        Position p;
        c.set (p);
        t.capture (p, 512);
        EXPECT_DOUBLE_EQ (t.bpm, c.bpm) << c.what;
        EXPECT_DOUBLE_EQ (t.barLengthPpq, c.barPpq) << c.what;
    }
}

TEST (Transport, runsFreelyAtTheLastTempoWhenStoppedOrWithoutPosition)
{
    Transport t;
    t.sampleRate = 48000.0;
    t.capture (playingAt (96000, 90.0), 256);
    EXPECT_TRUE (t.playing);
    EXPECT_EQ (t.timeInSamples, 96000);
    const double hostPpq = t.ppqAtBlockStart;

    Position stopped = playingAt (123456, 90.0);
    stopped.setIsPlaying (false);
    // The stopped position still delivers its sample time, 123456. The quarter-note position moves
    // on by the length of the block before, 256 * 1.5 / 48000 = 0.008, not by the 512 samples
    // announced now; those count at the next capture.
    t.capture (stopped, 512);
    EXPECT_FALSE (t.playing);
    EXPECT_DOUBLE_EQ (t.ppqAtBlockStart, hostPpq + 256 * 90.0 / 60.0 / 48000.0);   // the host's ppq is not used when stopped

    t.capture ({}, 512);   // no position at all: nothing changes but the free run
    EXPECT_DOUBLE_EQ (t.ppqAtBlockStart, hostPpq + (256 + 512) * 90.0 / 60.0 / 48000.0);
    EXPECT_EQ (t.timeInSamples, 123456);
}

TEST (Transport, aPositionBeyondAnySessionIsNotTaken)
{
    Transport t;
    t.capture (playingAt (96000), 256);
    // Both limits are refused along with the ends of the 64-bit range, and the last good 96000
    // stays. The minimum has no positive counterpart in 64 bits, so a range check by absolute
    // value would overflow on it.
    for (const auto garbage : { std::numeric_limits<juce::int64>::max(), std::numeric_limits<juce::int64>::min(),
                                Transport::maxPlausibleSamples, -Transport::maxPlausibleSamples })
    {
        t.capture (playingAt (garbage), 256);
        EXPECT_EQ (t.timeInSamples, 96000) << garbage;
    }
    t.capture (playingAt (Transport::maxPlausibleSamples - 1), 256);
    EXPECT_EQ (t.timeInSamples, Transport::maxPlausibleSamples - 1);
}

TEST (Parameters, valueTextsRoundAsTheHostShowsThem)
{
    // Goes through the base class because AudioParameterFloat overrides getText privately. The
    // plain value is normalised first, as getText expects 0 to 1.
    const auto textAt = [] (const std::unique_ptr<juce::AudioParameterFloat>& p, float value)
    {
        return static_cast<const juce::AudioProcessorParameter&> (*p).getText (p->convertTo0to1 (value), 0);
    };

    // After the limits and the default come the unit, the number of decimals and the value at the
    // middle of the control. That middle fixes the skew: log (0.5) / log ((200 - 60) / (800 - 60))
    // = 0.4163.
    auto voice = merok::range ("v", "V", 60.0f, 800.0f, 196.6f, "Hz", 1, 200.0f);
    auto whole = merok::range ("w", "W", 0.0f, 10.0f, 2.5f, "dB", 0, 5.0f);
    auto depth = merok::pct ("d", "D", 0.6f);

    EXPECT_EQ (voice->getCurrentValueAsText(), "196.6 Hz");
    EXPECT_NEAR (voice->convertFrom0to1 (0.5f), 200.0f, 1e-3f);
    EXPECT_NEAR (voice->getNormalisableRange().skew, 0.4163027f, 1e-6f);
    EXPECT_EQ (textAt (whole, 2.5f), "2 dB");   // halves to even
    EXPECT_EQ (textAt (whole, 3.5f), "4 dB");
    EXPECT_EQ (depth->getCurrentValueAsText(), "60 %");
    // 12.5 and 13.5 per cent go to the even neighbours 12 and 14; rounding halves up would give 13
    // for the first.
    EXPECT_EQ (textAt (depth, 0.125f), "12 %");
    EXPECT_EQ (textAt (depth, 0.135f), "14 %");
}

TEST (Parameters, everyTextTypedBackGivesTheSameValueAndTypedNumbersTakeTheShownUnit)
{
    KeyProcessor processor;

    for (auto* parameter : processor.getParameters())
        for (const float normalised : { 0.0f, 0.1f, 0.37f, 0.5f, 0.6f, 0.93f, 1.0f })
        {
            // Compares texts, not values: a text is already rounded, so the value read from it may
            // differ slightly from the one that made it.
            const auto text = parameter->getText (normalised, 0);
            EXPECT_EQ (parameter->getText (parameter->getValueForText (text), 0), text) << parameter->getName (64);
        }

    // plainValue is in the parameter's own range, not normalised. A bare 25 takes the unit on
    // display and means 0.25 for a percentage; letter case and surrounding blanks do not matter,
    // and a comma serves as the decimal point. Numbers beyond the range land on its nearest end,
    // 5000 Hz on 800.
    struct Typed { const char* parameter; const char* text; float plainValue; };
    const Typed cases[] {
        { "Duck depth", "25 %", 0.25f },  { "Duck depth", "25", 0.25f },  { "Duck depth", " 25% ", 0.25f },
        { "Duck depth", "150 %", 1.0f },  { "Duck depth", "-3", 0.0f },   { "Duck depth", "deep", 0.0f },
        { "Voice (Hz)", "196.6", 196.6f }, { "Voice (Hz)", "196.6 Hz", 196.6f }, { "Voice (Hz)", "197 hz", 197.0f },
        { "Voice (Hz)", "196,6 Hz", 196.6f }, { "Voice (Hz)", "5000 Hz", 800.0f },
        { "Bypass", "on", 1.0f }, { "Bypass", "Off", 0.0f }, { "Duck", "On", 1.0f }, { "Premaster", "off", 0.0f },
    };

    std::map<juce::String, juce::RangedAudioParameter*> byName;
    for (auto* parameter : processor.getParameters())
        byName[parameter->getName (64)] = dynamic_cast<juce::RangedAudioParameter*> (parameter);

    for (const auto& c : cases)
    {
        // operator[] inserts a null pointer for an unknown name, so the assertion catches a
        // renamed parameter before it is dereferenced.
        auto* parameter = byName[c.parameter];
        ASSERT_NE (parameter, nullptr) << c.parameter;
        EXPECT_NEAR (parameter->convertFrom0to1 (parameter->getValueForText (c.text)), c.plainValue, 1e-3f)
            << c.parameter << " typed \"" << c.text << "\"";
    }
}

TEST (Parameters, aSavedValueThatIsNoFiniteNumberLeavesItsParameterAtTheDefault)
{
    for (const char* text : { "nan", "-nan", "inf", "-inf" })
    {
        KeyProcessor processor;
        juce::XmlElement state ("ArdixKey");
        for (auto* parameter : processor.getParameters())
        {
            // Moves each parameter to 0.9 first, so that a load which merely skipped the bad value
            // would be noticed.
            parameter->setValueNotifyingHost (0.9f);
            auto* child = state.createNewChildElement ("PARAM");
            child->setAttribute ("id", dynamic_cast<juce::RangedAudioParameter*> (parameter)->paramID);
            child->setAttribute ("value", text);
        }
        juce::MemoryBlock blob;
        merok::stateblob::write (state, blob);
        processor.setStateInformation (blob.getData(), (int) blob.getSize());

        for (auto* parameter : processor.getParameters())
            EXPECT_EQ (parameter->getValue(), parameter->getDefaultValue()) << parameter->getName (64) << " saved as " << text;

        juce::MemoryBlock saved;
        processor.getStateInformation (saved);
        const auto xml = merok::stateblob::read (saved.getData(), (int) saved.getSize());
        ASSERT_NE (xml, nullptr);
        for (auto* child : xml->getChildIterator())
            EXPECT_TRUE (std::isfinite (child->getDoubleAttribute ("value"))) << child->toString();
    }
}

TEST (StateBlob, malformedUtf8IsReadWithReplacementCharactersAndTheRestKept)
{
    struct Case { std::string text; juce::String name; };
    // Each byte that belongs to no valid sequence becomes a replacement character (ef bf bd) of
    // its own: the cut-off e2 82 gives two, and the five-byte form starting with f8, which UTF-8
    // does not allow, gives five.
    const Case cases[] {
        { "<ArdixKey uiZoom=\"1.5\" link_name=\"Bass \xff\xc3\"/>", juce::String::fromUTF8 ("Bass \xef\xbf\xbd\xef\xbf\xbd") },
        { "<ArdixKey uiZoom=\"1.5\" link_name=\"\xc3\xa9t\xc3\xa9 \xe2\x82\"/>", juce::String::fromUTF8 ("\xc3\xa9t\xc3\xa9 \xef\xbf\xbd\xef\xbf\xbd") },
        { "<ArdixKey uiZoom=\"1.5\" link_name=\"\xf0\x9f\x8e\xb9 \xf8\x88\x80\x80\x80\"/>", juce::String::fromUTF8 ("\xf0\x9f\x8e\xb9 \xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd") },
    };
    for (const auto& c : cases)
    {
        // The blob as a host hands it back, with no bytes beyond the text's own.
        std::vector<char> blob (8 + c.text.size());
        // The header is two 32-bit words in the machine's byte order, the magic number and the
        // text's length in bytes, so the text starts at offset 8. No terminating zero follows it;
        // the reader must go by the length.
        const juce::uint32 header[2] { merok::stateblob::magic, (juce::uint32) c.text.size() };
        std::memcpy (blob.data(), header, 8);
        std::memcpy (blob.data() + 8, c.text.data(), c.text.size());

        const auto xml = merok::stateblob::read (blob.data(), (int) blob.size());
        ASSERT_NE (xml, nullptr) << c.text;
        EXPECT_EQ (xml->getStringAttribute (merok::ids::linkName), c.name) << c.text;
        EXPECT_EQ (xml->getStringAttribute (merok::ids::uiZoom), "1.5");
    }
}

TEST (KeyProcessor, tokensDifferAndAreNeverZero)
{
    // An odd number cannot be zero, so the set lowest bit alone rules out a zero token.
    KeyProcessor a, b;
    EXPECT_NE (a.linkToken, b.linkToken);
    EXPECT_GT (a.linkToken, 0);
    EXPECT_EQ (a.linkToken & 1, 1);
}

TEST (KeyProcessor, linkNameComesFromTheUserThenTheTrackThenTheEntry)
{
    juce::AudioProcessor::TrackProperties bass;
    bass.name = "Bass";

    KeyProcessor p;
    p.updateTrackProperties ({});
    EXPECT_EQ (p.getLinkName(), "");
    p.updateTrackProperties (bass);
    EXPECT_EQ (p.getLinkName(), juce::String (juce::CharPointer_UTF8 ("Bass \xc2\xb7 Key")));

    KeyProcessor unnamed;
    unnamed.prepareToPlay (44100.0, 512);
    ASSERT_GE (unnamed.linkSlot(), 0);
    EXPECT_EQ (unnamed.getLinkName(), "Key " + juce::String (unnamed.linkSlot() + 1));   // entry 2 gives Key 3

    // A name in the state wins over the track's. It keeps the track name out even before
    // prepareToPlay, yet appears only once that call has run.
    KeyProcessor named;
    named.apvts->state.setProperty (merok::ids::linkName, "Kick Bus", nullptr);
    named.updateTrackProperties (bass);
    EXPECT_EQ (named.getLinkName(), "");
    named.prepareToPlay (44100.0, 512);
    EXPECT_EQ (named.getLinkName(), "Kick Bus");
}

TEST (KeyProcessor, publishesTheKeyEveryHalfSecondOfAudio)
{
    struct Case { int blockSize; int blocksPerPublication; };
    for (const auto& c : { Case { 512, 44 }, Case { 30000, 1 } })
    {
        // Half a second is 22050 samples: 43 blocks of 512 make 22016 and fall short, the 44th
        // reaches 22528. Carrying the excess of 478 over would make the second publication due
        // after 43 blocks. A block of 30000 is longer than the interval, so each one is due.
        merok::PublicationClock clock;
        clock.prepare (44100.0);
        int firstDue = 0, secondDue = 0;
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
    // Eight frames are too few even at confidence 0.9, and 0.05 is too little even after 20
    // frames; nine frames at 0.06 suffice. The code is the tonic, plus 12 when the second field is
    // set, 11 + 12 = 23, and -1 stands for no key.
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
    // Each tone is raised by the same ratio, 1200 * log2 (445 / 440) = 19.56 cents, the tuning
    // expected below. The amplitudes add up to 0.3 + 0.3 + 0.25 + 0.25 = 1.1, the highest peak the
    // sum can reach.
    const auto music = ardix::test::tones ({ { 98.0 * ratio, 0.3f }, { 196.0 * ratio, 0.3f }, { 246.94 * ratio, 0.25f }, { 293.66 * ratio, 0.25f } }, 8.0);
    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;

    for (size_t start = 0; start + 512 <= music.size(); start += 512)
    {
        head.position = playingAt ((juce::int64) start);
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, music.data() + start, 512);
        p.processBlock (block, midi);
        // Analyses a waiting frame at once, so the outcome does not hang on when another thread
        // gets to it.
        p.harmonyTracker().analyseWaitingFrame();
    }

    EXPECT_EQ (p.keyCode.load(), 7);
    EXPECT_GT (p.keyConfidence.load(), 0.05f);
    EXPECT_NEAR (p.tuningCents.load(), 19.56f, 1.0f);
    EXPECT_NEAR (p.inputPeak.load(), 1.1f, 0.1f);
    // The head was declared after the processor and is destroyed first, so it is detached while
    // both still exist.
    p.setPlayHead (nullptr);
}

TEST (KeyProcessor, audioPassesThroughBitExactAtEveryRateAndBlockSizeWithoutAllocating)
{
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
                    // Only the input bus becomes mono. The buffer keeps two channels with noise in
                    // the right one, which processBlock must overwrite with the left.
                    if (channels == 1)
                        p.getBus (true, 0)->setNumberOfChannels (1);

                    int allocated = 0;
                    {
                        AllocationCount count;
                        // Twenty blocks of 8192 make 163840 samples, more than half a second even
                        // at 192 kHz (96000), so the counted stretch outlasts the publication
                        // interval.
                        for (int repeat = 0; repeat < 20; ++repeat)
                        {
                            // Restores the input, because processBlock works in place; the flag
                            // keeps the buffer's storage, so the copy adds nothing to the count.
                            block.makeCopyOf (input, true);
                            p.processBlock (block, midi);
                        }
                        allocated = count.count();
                    }

                    EXPECT_EQ (allocated, 0) << rate << " Hz, block " << n;
                    for (int ch = 0; ch < 2; ++ch)   // a mono input is heard on both sides
                        for (int i = 0; i < n; ++i)
                            ASSERT_EQ (block.getSample (ch, i), input.getSample (channels == 1 ? 0 : ch, i)) << rate << " Hz, block " << n;

                    // Back to stereo, or the next block length would run its two-channel case on a
                    // mono input.
                    if (channels == 1)
                        p.getBus (true, 0)->setNumberOfChannels (2);
                }
            }
            EXPECT_TRUE (std::isfinite (p.inputPeak.load()));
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
    // Rounds down to whole blocks: 3 s are 132300 samples, of which 120000 are played. That is 6
    // blocks of 20000 or 480 of 250, so both processors hear the same audio.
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

    // Returns the allocations made inside processBlock; the buffer is created outside the
    // counter's scope because it allocates on each pass. blockSize must divide total, or the last
    // block would reach beyond it.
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

    // Pinned to C major first, because two processors that both found no chord would also agree
    // with each other.
    EXPECT_EQ (inPieces.chordCode.load(), 0) << "C major";
    EXPECT_EQ (inPieces.chordCode.load(), inSmallBlocks.chordCode.load());
}
