#pragma once

#include <array>

namespace merok::chords
{

/** What one chord analysis hears: how strongly each pitch class sounds over the whole band
    (55 Hz to 2 kHz), in the bass (up to G3, 196 Hz) and above it. All are unnormalised. */
struct ChordFold
{
    std::array<float, 12> chroma {};
    std::array<float, 12> bass {};
    std::array<float, 12> upper {};
};

/** The spectral peaks of one analysis by note: the magnitude of the strongest peak filed under
    each MIDI note from A1 (33) to C7 (96), 0 where there is none, and the loudest peak's. */
struct NotePeaks
{
    static constexpr int lowestNote = 33, highestNote = 96;
    std::array<float, highestNote + 1> magnitude {};
    float loudest = 0.0f;
};

/** The peaks of an unnormalised magnitude spectrum (bins 0..lastBin, `binHz` apart) by note:
    each peak from 34 dB below the loudest on counts under the note nearest its interpolated
    frequency (none when it lies between two notes), so the noise between partials adds nothing.
    [any thread, no allocation] */
NotePeaks findNotePeaks (const float* magnitudes, int lastBin, double binHz) noexcept;

/** Folds the note peaks into a chroma and a bass chroma. Each note counts by its magnitude
    relative to the loudest to the power 0.4, so one loud note does not outweigh the rest of the
    chord; and where it was louder in `earlier` (the analysis a frame's length before), times the
    square root of its fall, at least a half: a note that rings on from the chord before counts
    less than one that has just started. [any thread, no allocation] */
ChordFold foldNotes (const NotePeaks& peaks, const NotePeaks& earlier) noexcept;

} // namespace merok::chords
