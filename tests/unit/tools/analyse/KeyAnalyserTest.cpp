// The offline analyser's engine and command line: results independent of how the audio is cut,
// every format libsndfile writes, the whole-file summary, and a folder of rendered songs.

#include "AudioFileReading.h"
#include "DemoSignal.h"
#include "FileAnalysis.h"
#include "KeyNames.h"
#include "KeySummary.h"
#include "KeyTags.h"
#include "KeyTestSet.h"
#include "OfflineRun.h"
#include "Subprocess.h"
#include "TestAudio.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>

namespace ardix::analyse
{
namespace
{
    // Googletest builds a new fixture object for each test, so JUCE is initialised before the test
    // body runs and shut down after it. The alias below gives the suite its own name. Tests that
    // need no such set-up use plain TEST.
    struct JuceRuntime : ::testing::Test
    {
        juce::ScopedJuceInitialiser_GUI juce;
    };

    using KeyAnalyser = JuceRuntime;

    // Runs the audio through one OfflineRun in pieces whose lengths come from `sizes`, starting
    // over when the list ends, and gathers what the callbacks report. `sizes` must not be empty,
    // as its size is a divisor, and its entries must be positive: with zeros alone `start` would
    // never advance.
    Analysis analyseInPieces (const juce::AudioBuffer<float>& audio, double rate, const std::vector<int>& sizes)
    {
        Analysis result;
        RunEvents events;
        // Both callbacks write into `result` by reference, so they must not be called once this
        // function has returned.
        events.keyPublished = [&] (const Publication& p) { result.publications.push_back (p); };
        events.chordChanged = [&] (double t, int chord) { result.chords.push_back ({ t, chord }); };

        OfflineRun run (rate);
        for (int start = 0, i = 0; start < audio.getNumSamples(); ++i)
        {
            const int n = juce::jmin (sizes[(size_t) i % sizes.size()], audio.getNumSamples() - start);
            // This buffer refers to the samples of `audio` and copies nothing. The const_cast is
            // there because the referring constructor takes non-const pointers.
            const juce::AudioBuffer<float> piece (const_cast<float* const*> (audio.getArrayOfReadPointers()),
                                                  audio.getNumChannels(), start, n);
            run.process (piece, events);
            start += n;
        }
        // finish gets the same callbacks, so anything it still reports lands in the lists after
        // the results of the pieces.
        run.finish (events);
        return result;
    }

    void expectSameResults (const Analysis& a, const Analysis& b, const std::string& what)
    {
        // The sizes are asserted first because the loop indexes `b` by the length of `a`. A failed
        // ASSERT leaves only this helper; the calling test goes on to its next comparison.
        ASSERT_EQ (a.publications.size(), b.publications.size()) << what;
        for (size_t i = 0; i < a.publications.size(); ++i)
        {
            const auto& p = a.publications[i];
            const auto& q = b.publications[i];
            // The floating-point values are compared with == on purpose: another cut must give the
            // same bits' worth of result, not a close one. A NaN in either list also counts as a
            // difference, as it equals nothing.
            EXPECT_TRUE (p.time == q.time && p.keyCode == q.keyCode && p.confidence == q.confidence
                         && p.tuningCents == q.tuningCents && p.chordCode == q.chordCode)
                << what << ": publication " << i << " at " << p.time << " s differs";
        }
        ASSERT_EQ (a.chords.size(), b.chords.size()) << what;
        for (size_t i = 0; i < a.chords.size(); ++i)
            EXPECT_TRUE (a.chords[i].time == b.chords[i].time && a.chords[i].chordCode == b.chords[i].chordCode) << what;
    }
}

TEST_F (KeyAnalyser, resultsDoNotDependOnHowTheAudioIsCut)
{
    const auto demo = Demo::render();
    const auto reference = analyseInPieces (demo, Demo::sampleRate, { 512 });
    // Without these lower bounds two empty results would compare as equal and the test would pass
    // having shown nothing.
    ASSERT_GT (reference.publications.size(), 40u);
    ASSERT_GT (reference.chords.size(), 5u);

    // A fixed seed gives the same partitions in each run, so a failure can be repeated.
    juce::Random random (14);
    for (int round = 0; round < 3; ++round)
    {
        std::vector<int> sizes;
        // nextInt (n) gives 0 to n - 1, so the sizes run from 1 to n and none is zero. The rounds
        // go from pieces far below the reference's 512 samples to pieces far above it.
        for (int i = 0; i < 500; ++i)
            sizes.push_back (1 + random.nextInt (round == 0 ? 64 : round == 1 ? 5000 : 70000));
        expectSameResults (reference, analyseInPieces (demo, Demo::sampleRate, sizes), "random partition " + std::to_string (round));
    }
    expectSameResults (reference, analyseInPieces (demo, Demo::sampleRate, { 1 << 20 }), "one piece");
}

TEST (KeySummaryOfAFile, theKeyShownLongestNotTheLastReading)
{
    // B-flat major ending on its V: F shown at the end and now and then along the way.
    std::vector<Publication> song;
    // Readings come every half second, from 0.5 s to 40 s. Key 5 takes the last ten and the seven
    // multiples of 9 up to 63, which leaves 63 of the 80 to key 10.
    for (int i = 1; i <= 80; ++i)
        song.push_back ({ i * 0.5, (i % 9 == 0 || i > 70) ? 5 : 10, 0.8f, 1.0f, -1 });
    auto summary = summariseKeys (song, 40.0);
    EXPECT_EQ (summary.keyCode, 10);
    ASSERT_FALSE (summary.shares.empty());
    EXPECT_EQ (summary.shares[0].keyCode, 10);
    // 63 of 80 is 0.7875, against 0.775 here: the tolerance leaves room for how the time before
    // the first reading and after the last one is counted.
    EXPECT_NEAR (summary.shares[0].fraction, 62.0 / 80.0, 0.02);
    EXPECT_NEAR (summary.tuningCents, 1.0f, 1e-6);

    // 245 s of G major, then 82 s of E major: two segments, split where the key changed.
    std::vector<Publication> change;
    // Steps of 0.5 are exact in binary, so t reaches 245.0 and 327.0 precisely. In the first part
    // every 37th reading is 19 (G minor), 13 lone readings in all, and these must not split the G
    // major segment.
    for (double t = 0.5; t <= 327.0; t += 0.5)
        change.push_back ({ t, t <= 245.0 ? ((int) (t * 2) % 37 == 0 ? 19 : 7) : 4, 0.7f, -3.0f, -1 });
    summary = summariseKeys (change, 327.0);
    EXPECT_EQ (summary.keyCode, 7);
    ASSERT_EQ (summary.segments.size(), 2u);
    EXPECT_EQ (summary.segments[0].keyCode, 7);
    EXPECT_EQ (summary.segments[1].keyCode, 4);
    // The last G major reading is at 245.0 s and the first E major one at 245.5 s; the tolerance
    // accepts either as the border.
    EXPECT_NEAR (summary.segments[1].start, 245.0, 0.6);
    EXPECT_DOUBLE_EQ (summary.segments[1].end, 327.0);
    // The shares are expected longest first: E major with about 0.25 comes second, ahead of the
    // stray G minor readings with about 0.02.
    EXPECT_NEAR (summary.shares[1].fraction, 82.0 / 327.0, 0.01);

    // Nothing published: no key, one segment over the whole file.
    summary = summariseKeys ({}, 3.0);
    // -1 stands for no key, since 0 is a real key, C major.
    EXPECT_EQ (summary.keyCode, -1);
    ASSERT_EQ (summary.segments.size(), 1u);
}

TEST (KeySummaryOfAFile, readingsWithNoKeyMostOfTheTimeMeanNoKey)
{
    // Noise: F-sharp minor for a moment now and then, no key otherwise. Then a song whose first
    // 40 % is an intro without a key: it keeps its key.
    for (const auto& [keyedEvery, expected] : { std::pair { 20, -1 }, std::pair { 3, -1 } })
    {
        // With 20, 4 of the 80 readings have a key (5 %); with 3, 26 have one (32.5 %). Both are
        // too few for the file to get a key, while the intro song below, with 48 of 80 (60 %),
        // keeps its own.
        std::vector<Publication> noise;
        for (int i = 1; i <= 80; ++i)
            noise.push_back ({ i * 0.5, i % keyedEvery == 0 ? 18 : -1, 0.3f, 0.0f, -1 });
        const auto summary = summariseKeys (noise, 40.0);
        EXPECT_EQ (summary.keyCode, expected) << keyedEvery;
        // The shares leave out the time without a key: with 20, 76 readings are -1, and still the
        // first share must be key 18.
        ASSERT_FALSE (summary.shares.empty());
        EXPECT_EQ (summary.shares[0].keyCode, 18);   // what was shown is still told
    }
    std::vector<Publication> intro;
    for (int i = 1; i <= 80; ++i)
        intro.push_back ({ i * 0.5, i <= 32 ? -1 : 2, 0.8f, 0.0f, -1 });
    EXPECT_EQ (summariseKeys (intro, 40.0).keyCode, 2);
}

TEST (KeyNotation, camelotAndOpenKeyWheels)
{
    // Codes 0 to 11 are the major keys from C up in semitones, 12 to 23 the minor ones. On both
    // wheels a fifth up adds one to the number, and a major key shares its number with its
    // relative minor (0 and 21, 3 and 12). The cases include the wrap past 12: F major is 12d, one
    // step before C at 1d, and F-sharp major is 2B, six steps after C at 8B.
    const struct { int keyCode; const char* camelot; const char* openKey; } cases[] {
        { 0, "8B", "1d" }, { 21, "8A", "1m" }, { 7, "9B", "2d" }, { 5, "7B", "12d" },
        { 3, "5B", "10d" }, { 12, "5A", "10m" }, { 6, "2B", "7d" }, { 23, "10A", "3m" } };
    for (const auto& c : cases)
    {
        EXPECT_EQ (camelotName (c.keyCode), c.camelot) << c.keyCode;
        EXPECT_EQ (openKeyName (c.keyCode), c.openKey) << c.keyCode;
    }
    EXPECT_TRUE (camelotName (-1).isEmpty());
    // The second argument decides the spelling: with 3 the root is written with a flat, with 4 a
    // sharp. The signs are UTF-8 bytes, hence CharPointer_UTF8, as a plain char literal given to
    // juce::String is meant to be ASCII.
    EXPECT_EQ (chordDisplayName (1, 3, false), juce::String (juce::CharPointer_UTF8 ("D\xe2\x99\xad")));
    EXPECT_EQ (chordDisplayName (13, 4, false), juce::String (juce::CharPointer_UTF8 ("C\xe2\x99\xafm")));

    // Tags: ID3's form in standard notation (ASCII signs, "m" for minor), the wheels otherwise.
    EXPECT_EQ (keyTagText (15, false, false), "Ebm");
    // Codes 6 and 10 are both black keys, yet one is tagged with a sharp and the other with a
    // flat: the sign is set per key, not by one rule for all.
    EXPECT_EQ (keyTagText (6, false, false), "F#");
    EXPECT_EQ (keyTagText (10, false, false), "Bb");
    EXPECT_EQ (keyTagText (21, true, false), "8A");
    EXPECT_EQ (keyTagText (0, false, true), "1d");
    EXPECT_TRUE (keyTagText (-1, false, false).isEmpty());
}

namespace
{
    /** Writes an A major chord over its root with libsndfile; `musicChannel` -1: on every channel. */
    bool writeChord (const juce::File& file, int format, int channels, int musicChannel = -1, double seconds = 10.0)
    {
        SF_INFO info {};
        info.samplerate = 48000;
        info.channels = channels;
        info.format = format;
        // libsndfile refuses a format it cannot write, for instance when it was built without that
        // codec. The caller then prints sf_strerror (nullptr), which tells why the last open
        // failed.
        SNDFILE* out = sf_open (file.getFullPathName().toRawUTF8(), SFM_WRITE, &info);
        if (out == nullptr)
            return false;

        const int frames = (int) (seconds * info.samplerate);
        std::vector<float> samples ((size_t) frames * (size_t) channels);
        for (int i = 0; i < frames; ++i)
        {
            const double t = i / 48000.0;
            float v = 0.0f;
            // Four sines of 0.15 add up to 0.6 at most, so the integer formats do not clip.
            for (double f : { 110.0, 220.0, 277.18, 329.63 })
                v += (float) (0.15 * std::sin (juce::MathConstants<double>::twoPi * f * t));
            for (int ch = 0; ch < channels; ++ch)
                samples[(size_t) (i * channels + ch)] = musicChannel < 0 || ch == musicChannel ? v : 0.0f;
        }
        // sf_writef_float counts frames, not single samples, so the result is compared with
        // `frames` whatever the channel count. The file is closed even after a short write, and
        // before anyone reads it, because closing completes the header.
        const bool ok = sf_writef_float (out, samples.data(), frames) == frames;
        sf_close (out);
        return ok;
    }
}

TEST_F (KeyAnalyser, readsEveryFormatFromItsContent)
{
    ardix::test::TempFolder temp;
    const struct { const char* name; int format; int channels; int musicChannel; } cases[] {
        { "pcm16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, -1 },
        { "float", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, -1 },                 // no extension
        { "flac-named.wav", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, -1 },      // the name lies
        { "pcm24.aifc", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 2, -1 },
        { "vorbis.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, -1 },
        { "voice.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 2, -1 },
        { "layer3.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 2, -1 },
        { "six-channels.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 6, 2 },      // music only in the third
    };

    for (const auto& c : cases)
    {
        const auto file = temp.folder.getChildFile (c.name);
        ASSERT_TRUE (writeChord (file, c.format, c.channels, c.musicChannel)) << c.name << ": " << sf_strerror (nullptr);

        juce::String error;
        const auto audio = readAudioFile (file.getFullPathName(), error);
        ASSERT_TRUE (audio.has_value()) << c.name << ": " << error;
        EXPECT_EQ (audio->fileChannels, c.channels) << c.name;
        // The 0.1 s of slack is for the lossy codecs, which may add padding at the ends of the
        // audio.
        EXPECT_NEAR (audio->samples.getNumSamples() / audio->sampleRate, 10.0, 0.1) << c.name;
        EXPECT_TRUE (audio->warnings.isEmpty()) << c.name << ": " << audio->warnings.joinIntoString ("; ");

        const auto analysis = analyseAudio (audio->samples, audio->sampleRate, 4096);
        // In the six-channel file the chord is in one channel only, so mixing all six down leaves
        // it at a sixth of its level; the key must still be found.
        EXPECT_EQ (analysis.summary.keyCode, 9) << c.name << ": A major expected";
    }
}

namespace
{
    bool ffmpegIsLoaded()
    {
        // Linux lists the files mapped into the process here, shared libraries included, so the
        // answer covers everything the process has loaded so far, not just this test's share.
        return juce::File ("/proc/self/maps").loadFileAsString().contains ("libavformat.so");
    }
}

// FFmpeg's libraries load a hundred others: a run on other files does not pay for them.
TEST_F (KeyAnalyser, ffmpegIsLoadedOnlyOnceAnMp4FileIsRead)
{
    ardix::test::TempFolder temp;
    const auto wav = temp.folder.getChildFile ("chord.wav");
    ASSERT_TRUE (writeChord (wav, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2));

    juce::String error;
    ASSERT_TRUE (readAudioFile (wav.getFullPathName(), error).has_value()) << error;
    // This holds only if nothing earlier in the same process has read a file through FFmpeg; a
    // test that does so has to run in another process or after this one.
    EXPECT_FALSE (ffmpegIsLoaded());

    const auto m4a = temp.folder.getChildFile ("chord.m4a");
    // Needs the ffmpeg command on the PATH. -nostdin keeps it from reading the test's own input,
    // and the single quotes keep paths with spaces whole.
    ASSERT_EQ (std::system (("ffmpeg -nostdin -v error -i '" + wav.getFullPathName() + "' -c:a aac '" + m4a.getFullPathName() + "'").toRawUTF8()), 0);
    const auto audio = readAudioFile (m4a.getFullPathName(), error);
    ASSERT_TRUE (audio.has_value()) << error;
    EXPECT_NEAR (audio->samples.getNumSamples() / audio->sampleRate, 10.0, 0.1);
    EXPECT_EQ (analyseAudio (audio->samples, audio->sampleRate, 4096).summary.keyCode, 9);
    // The counterpart of the check above: it shows that the search for the library's name does
    // find it once loaded, so the earlier "not loaded" means something.
    EXPECT_TRUE (ffmpegIsLoaded());
}

TEST (AudioFileDecoding, piecesOfAnySizeMakeTheWholeFileWithNonFiniteSamplesSilencedAndChannelsMixed)
{
    ardix::test::TempFolder temp;
    // 70001 is no multiple of 1000 or 4096, so the last piece is short: 1 frame after 70 pieces of
    // 1000, 369 after 17 of 4096. The largest piece size exceeds the whole file.
    constexpr int frames = 70001;
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();

    for (int channels : { 1, 2, 3 })
    {
        // A float file: a ramp per channel with a NaN, infinities and a huge finite value in it.
        std::vector<float> interleaved ((size_t) frames * (size_t) channels);
        for (int i = 0; i < frames; ++i)
            for (int ch = 0; ch < channels; ++ch)
                interleaved[(size_t) (i * channels + ch)] = (float) ((i * 7 + ch * 1001) % 2000 - 1000) / 1000.0f;
        // This index counts samples, not frames: the NaN is in frame 100 of the mono file, in
        // frame 50 of the stereo one, and in the second channel of frame 33 with three channels.
        interleaved[100] = nan;
        interleaved[(size_t) (40000 * channels)] = inf;
        interleaved[(size_t) (40001 * channels + channels - 1)] = -inf;
        // 3.0e38 is just below the largest float, so it is finite and must come through, as it is
        // in mono and stereo and as a mean of about 1.0e38 with three channels.
        interleaved[(size_t) (50000 * channels)] = 3.0e38f;

        const int outChannels = channels <= 2 ? channels : 1;
        std::vector<std::vector<float>> expected ((size_t) outChannels, std::vector<float> ((size_t) frames));
        for (int i = 0; i < frames; ++i)
        {
            const float* frame = interleaved.data() + (size_t) (i * channels);
            if (channels <= 2)
                for (int ch = 0; ch < channels; ++ch)
                    expected[(size_t) ch][(size_t) i] = std::isfinite (frame[ch]) ? frame[ch] : 0.0f;
            else
            {
                // With more than two channels the mean is taken first and tested afterwards, so
                // one non-finite channel silences the whole mixed frame.
                float sum = 0.0f;
                for (int ch = 0; ch < channels; ++ch)
                    sum += frame[ch];
                // Multiplying by the reciprocal can round differently from dividing by the count.
                // The samples are compared exactly below, so this has to stay the same arithmetic
                // as the decoder's, the order of the sum included.
                const float mean = sum * (1.0f / (float) channels);
                expected[0][(size_t) i] = std::isfinite (mean) ? mean : 0.0f;
            }
        }

        const auto file = temp.folder.getChildFile (juce::String (channels) + ".wav");
        SF_INFO info { 0, 44100, channels, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 0, 0 };
        SNDFILE* out = sf_open (file.getFullPathName().toRawUTF8(), SFM_WRITE, &info);
        ASSERT_NE (out, nullptr);
        ASSERT_EQ (sf_writef_float (out, interleaved.data(), frames), frames);
        sf_close (out);

        for (int pieceSize : { 1, 1000, 4096, 1 << 20 })
        {
            const auto what = std::to_string (channels) + " channels in pieces of " + std::to_string (pieceSize);
            juce::String error;
            auto decoder = AudioDecoder::openFile (file.getFullPathName(), error);
            ASSERT_NE (decoder, nullptr) << what << ": " << error;
            EXPECT_EQ (decoder->fileChannels(), channels);
            // Asserted, not just expected, because the loops below index the piece and both
            // vectors by this count.
            ASSERT_EQ (decoder->channels(), outChannels);

            std::vector<std::vector<float>> got ((size_t) outChannels);
            juce::AudioBuffer<float> piece;
            while (decoder->read (piece, pieceSize))
            {
                // A piece may be shorter than asked for, never longer; only the joined pieces have
                // to match.
                ASSERT_LE (piece.getNumSamples(), pieceSize) << what;
                for (int ch = 0; ch < outChannels; ++ch)
                    got[(size_t) ch].insert (got[(size_t) ch].end(), piece.getReadPointer (ch), piece.getReadPointer (ch) + piece.getNumSamples());
            }

            EXPECT_EQ (decoder->framesDecoded(), frames) << what;
            EXPECT_TRUE (decoder->readError().isEmpty()) << what;
            EXPECT_TRUE (decoder->warnings().isEmpty()) << what;
            // Plain equality works here because no NaN is left in the expected samples: each was
            // replaced with 0.
            for (int ch = 0; ch < outChannels; ++ch)
                EXPECT_TRUE (got[(size_t) ch] == expected[(size_t) ch]) << what << ", channel " << ch;
        }
    }
}

TEST (AudioFileDecoding, claimsBeyondTheBytesAreNotBelieved)
{
    ardix::test::TempFolder temp;
    const auto wav = temp.folder.getChildFile ("full.wav");
    ASSERT_TRUE (writeChord (wav, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, -1, 4.0));
    juce::MemoryBlock bytes;
    ASSERT_TRUE (wav.loadFileAsData (bytes));

    // Cut to a third: the third is analysed, with a warning.
    juce::String error;
    // The header still claims 4 s, while the bytes hold about 256000 of the 768000 bytes of
    // samples, that is 64000 frames or 1.33 s.
    auto audio = decodeAudio (bytes.getData(), bytes.getSize() / 3, error);
    ASSERT_TRUE (audio.has_value()) << error;
    EXPECT_NEAR (audio->samples.getNumSamples() / audio->sampleRate, 4.0 / 3.0, 0.01);
    EXPECT_EQ (audio->warnings.size(), 1);

    // A 4 KB head whose data size says 0xFFFFFFFF, as streaming recorders write: no days of silence.
    juce::MemoryBlock head (bytes.getData(), 4096);
    auto* raw = static_cast<unsigned char*> (head.getData());
    // The scan starts after the 12 bytes of the RIFF header, and i + 8 keeps the four size bytes
    // behind the tag inside the buffer. Four bytes of 0xff read the same in either byte order.
    for (size_t i = 12; i + 8 <= head.getSize(); ++i)
        if (std::memcmp (raw + i, "data", 4) == 0)
            std::memset (raw + i + 4, 0xff, 4);
    audio = decodeAudio (head.getData(), head.getSize(), error);
    ASSERT_TRUE (audio.has_value()) << error;
    // A frame is 4 bytes, so 4096 bytes hold at most 1024 frames, header or not. The size field
    // claims over a thousand million.
    EXPECT_LT (audio->samples.getNumSamples(), 1100);

    // Not audio, and nothing at all.
    const char text[] = "RIFF\x10\0\0\0WAVEjunk and more junk";
    // The literal contains zero bytes, so its length must come from sizeof; strlen would stop
    // after the fifth character.
    EXPECT_FALSE (decodeAudio (text, sizeof (text), error).has_value());
    EXPECT_FALSE (error.isEmpty());
    EXPECT_FALSE (decodeAudio (text, 0, error).has_value());
}

namespace
{
    /** The parts played `times` times over, one after the other. */
    std::vector<ardix::test::Part> repeated (std::vector<ardix::test::Part> parts, int times, double beatsEach, double offset = 0.0)
    {
        for (auto& part : parts)
        {
            // A copy, as the part's own list is emptied next and filled again from it.
            const auto once = part.notes;
            part.notes.clear();
            for (int t = 0; t < times; ++t)
                for (auto note : once)
                {
                    // `note` is a fresh copy in each round, so the shifts do not add up: with 32
                    // beats each and an offset of 96, a note at beat 4 goes to 100, then to 132.
                    note.startBeat += offset + t * beatsEach;
                    part.notes.push_back (note);
                }
        }
        return parts;
    }

    juce::var jsonLine (const std::string& line) { return juce::JSON::parse (juce::String (line)); }
}

// A folder of rendered songs (a subfolder too, and one song that changes key), as a user runs it.
TEST (KeyAnalyserCommandLine, analysesAFolderOfRenderedSongs)
{
    ardix::test::TempFolder temp;
    const auto folder = temp.folder.getChildFile ("songs");
    ASSERT_TRUE (folder.getChildFile ("more").createDirectory());

    const auto set = ardix::test::keyTestSet();
    const std::vector<int> chosen { 1, 14, 19, 29, 40, 47 };   // C, G, A minor... with and without melody
    std::map<std::string, int> expected;

    for (size_t i = 0; i < chosen.size(); ++i)
    {
        const auto& piece = set[(size_t) chosen[i]];
        const auto where = i % 2 == 0 ? folder : folder.getChildFile ("more");
        ASSERT_FALSE (ardix::test::renderMidi (repeated (piece.parts, 2, 32.0), piece.bpm, where, piece.name).empty());
        // The tool is started in temp.folder with the argument "songs", so its sources are paths
        // relative to there, such as "songs/more/" and the file name; the keys of this map have
        // the same form.
        expected[where.getChildFile (piece.name + ".wav").getRelativePathFrom (temp.folder).toStdString()] = piece.keyCode;
    }

    // G major for three rounds, then E major for two, at one tempo.
    const auto& g = set[15];
    const auto& e = set[9];
    // These two guard the indices above: if the test set is reordered, the test stops here and not
    // at a puzzling result later.
    ASSERT_EQ (g.keyCode, 7);
    ASSERT_EQ (e.keyCode, 4);
    auto parts = repeated (g.parts, 3, 32.0);
    // The E major notes start at beat 96, where three rounds of 32 beats end, and join the G major
    // part on the same channel.
    for (auto& part : repeated (e.parts, 2, 32.0, 96.0))
        for (auto& p : parts)
            if (p.channel == part.channel)
                p.notes.insert (p.notes.end(), part.notes.begin(), part.notes.end());
    ASSERT_FALSE (ardix::test::renderMidi (parts, g.bpm, folder, "modulation").empty());
    // The whole file is rendered at G major's tempo, so that tempo also gives the time of the
    // change: at 120 bpm, 96 beats would be 48 s.
    const double changeAt = 96.0 * 60.0 / g.bpm;
    folder.getChildFile ("cover.jpg").replaceWithText ("not audio");   // not taken from a folder

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    temp.folder.setAsCurrentWorkingDirectory();
    int status = -1;
    const auto output = ardix::test::run ({ ARDIX_KEY_ANALYSE, "--format", "json", "songs" }, &status);
    const auto csv = ardix::test::run ({ ARDIX_KEY_ANALYSE, "--format", "csv", "--jobs", "1", "songs" });
    // Restored before the first assertion on the output: a failed ASSERT returns at once and would
    // leave the whole test process in a folder that is about to go.
    cwd.setAsCurrentWorkingDirectory();
    ASSERT_EQ (status, 0) << output;

    const auto lines = juce::StringArray::fromLines (juce::String (output).trim());
    // One JSON line per song: the six chosen ones and the modulation. The CSV has one line more,
    // its header. Without trim the final line break could count as another, empty line.
    ASSERT_EQ (lines.size(), (int) expected.size() + 1) << output;
    EXPECT_EQ (juce::StringArray::fromLines (juce::String (csv).trim()).size(), lines.size() + 1) << csv;

    juce::StringArray sources;
    for (const auto& line : lines)
    {
        const auto result = jsonLine (line.toStdString());
        const auto source = result["source"].toString();
        sources.add (source);

        if (source.endsWith ("modulation.wav"))
        {
            const auto* segments = result["segments"].getArray();
            ASSERT_NE (segments, nullptr);
            ASSERT_GE (segments->size(), 2) << line;
            EXPECT_EQ ((int) result["key_code"], 7) << line;
            EXPECT_EQ ((int) segments->getFirst()["key_code"], 7) << line;
            EXPECT_EQ ((int) segments->getLast()["key_code"], 4) << line;
            // The reading follows the music within 15 s, never before it.
            EXPECT_GE ((double) segments->getLast()["start"], changeAt - 1.0) << line;
            EXPECT_LE ((double) segments->getLast()["start"], changeAt + 15.0) << line;
            continue;
        }
        // Checked before the lookup, since operator[] on a map adds a missing entry with the value
        // 0, which is the code of C major.
        ASSERT_EQ (expected.count (source.toStdString()), 1u) << source;
        const int key = result["key_code"];
        EXPECT_TRUE (key == expected[source.toStdString()]) << source << ": " << line;
    }

    auto sorted = sources;
    // The argument means case-sensitive. As the paths of the subfolder have to fall into place
    // among the others, results printed in the order they finish would fail here.
    sorted.sort (false);
    EXPECT_EQ (sources, sorted) << "results come in the order of the paths";
}

} // namespace ardix::analyse
