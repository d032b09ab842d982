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

} // namespace ardix::test
