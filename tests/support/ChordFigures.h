#pragma once

#include "ChordTestSet.h"

#include <array>
#include <vector>

namespace ardix::test
{

/** The published chord after every 512-sample block of a mono signal at 44.1 kHz, as the
    offline analyser runs the plug-in's processor; and the processor's chord latency in samples. */
struct ChordReadings
{
    static constexpr int blockSize = 512;
    static constexpr double rate = 44100.0;

    std::vector<int> codes;
    long long latencySamples = 0;

    double timeOf (size_t reading) const { return (double) (reading + 1) * blockSize / rate; }
};

ChordReadings chordsShown (const std::vector<float>& audio);

/** What a musician watching the chord box sees over a set of songs with known chords. Readings
    of the first 2 s of a song, of its sus chords and of its tail are not scored. */
struct ChordFigures
{
    void addSong (const ChordSong& song, const ChordReadings& shown);

    /** A signal that holds no chord (noise, silence, a pure tone): its readings showing none. */
    void addNoChord (const ChordReadings& shown, const juce::String& name);

    double heardShare() const;                                  // shown = sounding
    double shiftedShare (double delaySeconds) const;            // shown = sounding `delay` earlier
    double bestDelay() const;                                   // the delay of the best shiftedShare, 0..1.5 s
    double filedShare() const;                                  // shifted by the processor's chord latency
    double delayPercentile (double p) const;                    // change to display; never shown = late
    double changesPerTrueChange() const;

    juce::String report() const;

    struct SongReadings
    {
        const ChordSong* song;
        ChordReadings shown;
    };
    std::vector<SongReadings> songs;
    std::vector<double> changeDelays;     // infinity when the chord was not shown while it sounded
    int shownChanges = 0, trueChanges = 0, shownChangesToNone = 0, shownChangesInSus = 0;
    std::array<int, 4> wrongReadings {};   // no chord, the other mode, the relative, another chord
    juce::StringArray noChordLines;
    int noChordReadings = 0, noChordRight = 0;
};

} // namespace ardix::test
