#pragma once

#include <array>

namespace merok::chords
{

/** What one chord analysis hears: how strongly each pitch class sounds over the whole band
    (55 Hz to 2 kHz) and in the bass (up to G3, 196 Hz). Both are unnormalised. */
struct ChordFold
{
    std::array<float, 12> chroma {};
    std::array<float, 12> bass {};
};

/** Folds the spectral peaks of an unnormalised magnitude spectrum (bins 0..lastBin, `binHz`
    apart) into a chroma and a bass chroma. Only peaks count, each under the note nearest its
    interpolated frequency (none when it lies between two notes), the strongest per note, with
    its magnitude relative to the loudest peak to the power 0.4, from 34 dB below it: the noise
    between partials adds nothing, and one loud note does not outweigh the rest of the chord.
    [any thread, no allocation] */
ChordFold foldChordSpectrum (const float* magnitudes, int lastBin, double binHz) noexcept;

} // namespace merok::chords
