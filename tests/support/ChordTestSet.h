#pragma once

#include "TestAudio.h"

namespace ardix::test
{

/** A stretch of a song that holds one chord, in seconds; `code` is the triad it is heard as
    (0..23), or `unscored` for a chord that is no major or minor triad (sus chords). */
struct ChordSpan
{
    double start, end;
    int code;
    static constexpr int unscored = -2;
};

/** A song written with known chords: the parts to render and the chord of every moment. */
struct ChordSong
{
    juce::String name;
    double bpm;
    std::vector<Part> parts;
    std::vector<ChordSpan> chords;   // in time order, no gaps; neighbouring triads differ

    /** The chord at `seconds`: 0..23, `ChordSpan::unscored`, or -1 outside the song. */
    int chordAt (double seconds) const;
};

/** Songs of a band in turns of style (instruments, texture, drums, a melody or not), tempo
    (60..180 BPM) and harmonic rhythm (a chord every half bar to every two bars), with triads,
    sevenths, sus chords and inversions; reproducible from the seed. */
std::vector<ChordSong> chordTestSet (int songs, int seed = 5);

/** The set drawn with the seed in CE_SEED, or the default set: as the chord tools take it. */
std::vector<ChordSong> chordTestSetOfSeedVariable (int songs);

/** The song's audio: read from its WAV file in `folder` if an earlier run rendered it there,
    rendered into it otherwise. Empty when rendering fails. */
std::vector<float> songAudio (const ChordSong& song, const juce::File& folder);

} // namespace ardix::test
