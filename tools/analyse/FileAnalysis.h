#pragma once

#include "KeySummary.h"
#include "OfflineRun.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <vector>

namespace ardix::analyse
{

struct ChordChange
{
    double time = 0.0;
    int chordCode = -1;
};

/** Everything the analyser found in one piece of audio. */
struct Analysis
{
    double sampleRate = 0.0;
    std::vector<Publication> publications;   // every half second, as the plug-in publishes
    std::vector<ChordChange> chords;          // each change of the chord reading
    KeySummary summary;
};

/** Gives the next piece of the audio (resizing `piece` to it, 1 or 2 channels); false at the end. */
using PieceSource = std::function<bool (juce::AudioBuffer<float>& piece)>;

/** Runs the plug-in's processor over the audio as the source gives it, piece by piece (the
    results do not depend on the pieces' sizes). `progress`, when given, hears the seconds done
    now and then. Without `chords` the chords are not tracked and none is reported; the keys are
    the same. */
Analysis analysePieces (double sampleRate, const PieceSource& nextPiece,
                        const std::function<void (double secondsDone)>& progress = {}, bool chords = true);

/** The same over audio in memory, fed in pieces of `pieceSize` frames. */
Analysis analyseAudio (const juce::AudioBuffer<float>& audio, double sampleRate, int pieceSize,
                       const std::function<void (double secondsDone)>& progress = {}, bool chords = true);

} // namespace ardix::analyse
