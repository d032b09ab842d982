// The built VST3, hosted as a DAW would, plays music with a running transport while another
// process (ardix-link) reads the suite's two shared-memory blocks. The plug-in uses the blocks'
// real names: these tests run in a /dev/shm of their own (tests/support/with-private-shm.sh).

#include "HostHarness.h"
#include "Subprocess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <map>
#include <sstream>
#include <thread>

using namespace ardix::host;

namespace
{
    constexpr double rate = 44100.0;
    constexpr int barSamples = 88200;   // 4 beats at 120 bpm

    struct PlayingHead final : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo p;
            p.setIsPlaying (true);
            p.setBpm (120.0);
            p.setTimeSignature (TimeSignature { 4, 4 });
            p.setTimeInSamples (position);
            p.setPpqPosition ((double) position / rate * 2.0);
            return p;
        }
        juce::int64 position = 0;
    };

    /** D major, I IV V I twice: a triad of sines with its root two octaves down, one per bar. */
    std::vector<float> progression()
    {
        const int chords[4][3] { { 62, 66, 69 }, { 67, 71, 74 }, { 69, 73, 76 }, { 62, 66, 69 } };
        std::vector<float> audio ((size_t) (8 * barSamples));
        for (std::size_t i = 0; i < audio.size(); ++i)
        {
            const auto& chord = chords[(i / barSamples) % 4];
            const double t = (double) i / rate;
            double sample = 0.0;
            for (int k = 0; k < 4; ++k)
            {
                const int note = k < 3 ? chord[k] : chord[0] - 24;
                sample += 0.15 * std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * std::pow (2.0, (note - 69) / 12.0) * t);
            }
            audio[i] = (float) sample;
        }
        return audio;
    }

    /** ardix-link's tab-separated rows, by their first field; comment lines skipped. */
    std::map<std::string, std::vector<std::string>> linkTool (const std::vector<std::string>& command)
    {
        std::vector<std::string> args { ARDIX_LINK_TOOL };
        args.insert (args.end(), command.begin(), command.end());
        int status = -1;
        const auto text = ardix::test::run (args, &status);
        EXPECT_EQ (status, 0) << command.front();

        std::map<std::string, std::vector<std::string>> rows;
        std::istringstream in (text);
        for (std::string line; std::getline (in, line);)
        {
            std::vector<std::string> fields;
            std::istringstream cells (line);
            for (std::string f; std::getline (cells, f, '\t');)
                fields.push_back (f);
            if (! fields.empty() && fields[0][0] != '#')
                rows[fields[0]] = fields;
        }
        return rows;
    }
}

TEST (HostedLinks, anotherProcessSeesTheTrackLiveWithItsKeyEnvelopeAndCells)
{
    auto plugin = createInstance();
    ASSERT_NE (plugin, nullptr);

    PlayingHead head;
    plugin->setPlayHead (&head);
    juce::AudioProcessor::TrackProperties track;
    track.name = "Keys";
    plugin->updateTrackProperties (track);
    plugin->prepareToPlay (rate, 512);

    const auto music = progression();
    const auto blocks = (juce::int64) music.size() / 512;
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;

    // The key is analysed on the plug-in's own thread, which looks for a frame every 10 ms:
    // the blocks come at real time, as a host plays them, so that it has each 2048-sample hop's
    // time for each frame. (A busy machine may still make it skip a frame: the key stands.)
    const auto start = std::chrono::steady_clock::now();
    for (juce::int64 b = 0; b < blocks; ++b)
    {
        std::this_thread::sleep_until (start + std::chrono::microseconds ((juce::int64) ((double) (b * 512) * 1e6 / rate)));
        head.position = b * 512;
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, music.data() + b * 512, 512);
        plugin->processBlock (buffer, midi);
    }
    const auto end = blocks * 512;

    // The one entry of this private /dev/shm: live, named after the track, in D major.
    const auto listed = linkTool ({ "list" });
    ASSERT_EQ (listed.size(), 2u) << "a header and one entry";
    const auto& entry = listed.begin()->second;   // "0".."23" sort before the header's "entry"
    const auto slot = entry[0];
    EXPECT_EQ (entry[1], "live");
    EXPECT_EQ (entry[3], "1");
    EXPECT_EQ (entry[4], "Keys \xc2\xb7 Key");
    EXPECT_EQ (entry[5], "D major");
    EXPECT_EQ (entry[6], "2");
    EXPECT_EQ (entry[9], std::to_string (end / 32 - 1));

    // The level envelope along the timeline: the peak of each 32 samples.
    const auto lastPeakCell = end / 32 - 1;
    const auto peaks = linkTool ({ "peaks", slot, "0", std::to_string (lastPeakCell) });
    for (auto cell = lastPeakCell - 16383; cell <= lastPeakCell; ++cell)
    {
        float expected = 0.0f;
        for (auto i = cell * 32; i < cell * 32 + 32; ++i)
            expected = std::max (expected, std::abs (music[(size_t) i]));
        ASSERT_EQ (std::stof (peaks.at (std::to_string (cell))[2]), expected) << "cell " << cell;
    }

    // Chords are filed 8704 samples (the chord latency at 44.1 kHz) back from where they were
    // found, so up to there only; three quarters into each bar, the cell holds the bar's triad.
    // Loudness is filed for every whole cell but the last, which waits for the next to begin.
    const auto lastChordCell = (end - 8704 - 1) / 512;
    const auto lastCell = end / 512 - 1;
    const auto cells = linkTool ({ "cells", slot, "0", std::to_string (lastCell + 2) });
    for (juce::int64 c = 0; c <= lastCell + 2; ++c)
    {
        const auto& row = cells.at (std::to_string (c));
        EXPECT_EQ (row[3] != "-", c <= lastChordCell) << "chord of cell " << c;
        EXPECT_EQ (row[5] != "-", c < lastCell) << "loudness of cell " << c;
        if (c < lastCell)
            EXPECT_TRUE (std::isfinite (std::stod (row[5]))) << "loudness of cell " << c;
    }

    const char* chordOfBar[] { "D", "G", "A", "D", "D", "G", "A", "D" };
    for (int bar = 0; bar < 8; ++bar)
        EXPECT_EQ (cells.at (std::to_string ((bar * barSamples + barSamples * 3 / 4) / 512))[2], chordOfBar[bar]) << "bar " << bar;

    // Over bar 4, four steady sines on both channels: mean power 4 x 2 x 0.15^2 / 2, less the
    // high-pass's cut of 0.9 dB on the bass at 73 Hz.
    double power = 0.0;
    int counted = 0;
    for (auto c = (4 * barSamples + barSamples / 4) / 512; c < (5 * barSamples) / 512 - 4; ++c, ++counted)
        power += std::pow (10.0, (std::stod (cells.at (std::to_string (c))[5]) + 0.691) / 10.0);
    const double expected = 0.0225 * (3.0 + std::pow (10.0, -0.9 / 10.0));
    EXPECT_NEAR (-0.691 + 10.0 * std::log10 (power / counted), -0.691 + 10.0 * std::log10 (expected), 0.3);

    plugin->releaseResources();
    plugin->setPlayHead (nullptr);
}
