#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <vector>

namespace ardix::test
{

/** A sum of sines (frequency, amplitude) as a mono signal. */
std::vector<float> tones (std::initializer_list<std::pair<double, float>> partials, double seconds, double sampleRate = 44100.0);

/** A triad of harmonic tones (chord code 0..23) with its root an octave below, as a mono signal. */
std::vector<float> triadTones (int chordCode, double seconds, double sampleRate = 44100.0);

/** White or pink noise (Kellet's filter) at the given RMS level, reproducible from the seed. */
std::vector<float> noise (bool pink, double seconds, float rms, int seed, double sampleRate = 44100.0);

/** One note of a written piece: start and length in beats, MIDI note, velocity 1..127. */
struct Note
{
    double startBeat;
    double beats;
    int pitch;
    int velocity = 90;
};

/** A track of a piece: a General MIDI program and its notes. */
struct Part
{
    int program;
    std::vector<Note> notes;
    int channel = 0;   // 9 is the drum channel
};

/** Writes the parts as a standard MIDI file at `bpm` and renders it with fluidsynth and the
    General MIDI soundfont; returns the mono mix (empty when rendering failed). */
std::vector<float> renderMidi (const std::vector<Part>& parts, double bpm, const juce::File& workFolder,
                               const juce::String& name, double sampleRate = 44100.0);

/** The mono mix of an audio file JUCE's basic formats read (empty when it reads none). */
std::vector<float> readMono (const juce::File& audioFile);

/** A fresh folder under the system temp folder, removed when this object goes. */
struct TempFolder
{
    TempFolder();
    ~TempFolder();
    juce::File folder;
};

} // namespace ardix::test
