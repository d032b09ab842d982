/*
 * Synthesises a short stereo chord progression in memory, with the same signal on both channels.
 * render() steps through bars and beats and has addNote() add each note into one shared buffer, so
 * tones that overlap sum up. Pitches come from MIDI numbers through frequencyOf(), which puts
 * Demo::concertA into every tone.
 */
#include "DemoSignal.h"

#include <array>
#include <cmath>

namespace ardix::analyse
{

namespace
{
    struct Chord { int bass; std::array<int, 3> triad; };

    // E-flat major: Eb, Ab, Bb, Eb, as MIDI notes.
    constexpr std::array<Chord, 4> progression { Chord { 51, { 63, 67, 70 } },
                                                 Chord { 44, { 60, 63, 68 } },
                                                 Chord { 46, { 62, 65, 70 } },
                                                 Chord { 51, { 63, 67, 70 } } };

    // Note 69 gives concertA itself and each 12 steps double or halve it: note 57 gives 221.5 Hz.
    double frequencyOf (int midiNote) { return Demo::concertA * std::pow (2.0, (midiNote - 69) / 12.0); }

    /** Adds a plucked tone with a few decaying harmonics, like a soft electric piano. */
    void addNote (juce::AudioBuffer<float>& out, int start, int length, int midiNote, float gain)
    {
        const double twoPi = juce::MathConstants<double>::twoPi;
        const double f = frequencyOf (midiNote);
        // Notes last two beats, so those begun on the last beat are cut at the buffer's end.
        const int end = juce::jmin (out.getNumSamples(), start + length);

        for (int i = start; i < end; ++i)
        {
            const double t = (i - start) / Demo::sampleRate;
            // The 10 ms rise avoids a click at the start; after 1 s the decay has reached about
            // 0.11.
            const double envelope = std::min (1.0, t / 0.01) * std::exp (-2.2 * t);
            const double phase = twoPi * f * t;
            double sample = 0.0;

            for (int harmonic = 1; harmonic <= 5; ++harmonic)
                sample += std::sin (phase * harmonic) / (harmonic * harmonic);

            const auto value = (float) (gain * envelope * sample);
            out.addSample (0, i, value);
            out.addSample (1, i, value);
        }
    }
}

juce::AudioBuffer<float> Demo::render()
{
    constexpr int bars = 12;
    // 22050 frames, so 48 beats make 1058400 frames, or 24 s.
    const int beat = (int) (sampleRate * 0.5);   // 120 BPM, 4/4
    juce::AudioBuffer<float> out (2, bars * 4 * beat);
    // Needed because addNote() only adds to what the buffer holds.
    out.clear();

    for (int bar = 0; bar < bars; ++bar)
    {
        const auto& chord = progression[(size_t) (bar % 4)];

        for (int b = 0; b < 4; ++b)
        {
            const int start = (bar * 4 + b) * beat;
            addNote (out, start, 2 * beat, chord.bass, 0.22f);

            for (auto note : chord.triad)
                addNote (out, start, 2 * beat, note, b % 2 == 0 ? 0.12f : 0.08f);
        }
    }

    return out;
}

} // namespace ardix::analyse
