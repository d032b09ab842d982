#pragma once

#include "TestAudio.h"

namespace ardix::test
{

/** A written piece in a known key, for measuring key detection on rendered music. */
struct Piece
{
    juce::String name;
    int keyCode;              // 0..11 major, 12..23 minor
    std::vector<Part> parts;
    double bpm;
};

/** Two pieces per key, 48 in all: a melody over chords and a plain chord progression, in
    turns over several General MIDI instruments and progressions, reproducible from the seed. */
std::vector<Piece> keyTestSet (int seed = 1);

/** Single-key pieces for judging the shown key over time, `perKey` pieces for each of the 24
    keys, in turns over styles (instruments, accompaniment, drums), progressions (cadential, pop,
    modal) and endings (the tonic, V, the relative chord); reproducible from the seed. */
std::vector<Piece> keyDecisionSet (int perKey, int seed = 2);

/** Two pieces in different keys to be played back to back, written as keyDecisionSet's. */
struct PiecePair
{
    Piece first, second;
};

std::vector<PiecePair> keyChangePairs (int count, int seed = 3);

} // namespace ardix::test
