#include "KeyTestSet.h"

#include <array>

namespace ardix::test
{

namespace
{
    // Chords as scale degrees (0-based) of the key; a flag raises the third of a minor key's V.
    struct Progression { std::vector<int> degrees; bool raisedLeadingTone; };

    const std::vector<Progression> majorProgressions { { { 0, 3, 4, 0 }, false }, { { 0, 5, 3, 4 }, false },
                                                       { { 0, 4, 5, 3 }, false }, { { 1, 4, 0, 0 }, false } };
    const std::vector<Progression> minorProgressions { { { 0, 3, 4, 0 }, true }, { { 0, 5, 2, 6 }, false },
                                                       { { 0, 6, 5, 4 }, true }, { { 0, 3, 0, 4 }, true } };

    constexpr std::array<int, 7> majorScale { 0, 2, 4, 5, 7, 9, 11 };
    constexpr std::array<int, 7> minorScale { 0, 2, 3, 5, 7, 8, 10 };

    // Chord and melody instruments: piano, electric piano, nylon guitar, steel guitar, strings,
    // organ, vibraphone, flute, clarinet, choir.
    constexpr std::array<int, 6> chordPrograms { 0, 4, 24, 48, 16, 25 };
    constexpr std::array<int, 5> melodyPrograms { 73, 71, 11, 40, 56 };

    struct Key
    {
        int tonic;
        bool minor;
        int base;   // MIDI note of the tonic near middle C

        int scaleNote (int degree, bool raise = false) const
        {
            const auto& scale = minor ? minorScale : majorScale;
            const int octave = degree >= 0 ? degree / 7 : -((6 - degree) / 7);
            const int step = ((degree % 7) + 7) % 7;
            int semis = scale[(size_t) step];
            if (raise && minor && step == 6)
                ++semis;
            return base + 12 * octave + semis;
        }
    };

    std::vector<int> triad (const Key& key, int degree, bool raisedLeadingTone)
    {
        return { key.scaleNote (degree), key.scaleNote (degree + 2, raisedLeadingTone), key.scaleNote (degree + 4) };
    }

    Piece makePiece (int keyCode, bool withMelody, int index, juce::Random& random)
    {
        const Key key { keyCode % 12, keyCode >= 12, 55 + ((keyCode % 12) + 5) % 12 };   // tonics from G3 to F#4
        const auto& progressions = key.minor ? minorProgressions : majorProgressions;
        const auto& progression = progressions[(size_t) (index % (int) progressions.size())];
        const bool raised = progression.raisedLeadingTone;
        const int bars = 8;

        Part chords { chordPrograms[(size_t) (index % (int) chordPrograms.size())], {} };
        Part bass { 32 + index % 3, {}, 1 };
        Part melody { melodyPrograms[(size_t) (index % (int) melodyPrograms.size())], {}, 2 };

        int melodyDegree = 7;   // the tonic an octave up
        for (int bar = 0; bar < bars; ++bar)
        {
            const bool lastBar = bar == bars - 1;
            const int degree = lastBar ? 0 : progression.degrees[(size_t) (bar % (int) progression.degrees.size())];
            const auto notes = triad (key, degree, raised && degree == 4);
            const double start = bar * 4.0;

            // Chords: whole notes for the progressions, a broken pattern under a melody.
            if (withMelody)
                for (int beat = 0; beat < 4; ++beat)
                    chords.notes.push_back ({ start + beat, 1.0, notes[(size_t) (beat == 3 ? 1 : beat % 3)], 60 });
            else
                for (auto n : notes)
                    chords.notes.push_back ({ start, 4.0, n, 75 });

            bass.notes.push_back ({ start, 2.0, notes[0] - 24, 85 });
            bass.notes.push_back ({ start + 2.0, 2.0, (lastBar ? notes[0] : notes[2]) - 24, 75 });

            if (! withMelody)
                continue;

            for (int beat = 0; beat < 4; ++beat)
            {
                if (lastBar)
                {
                    melody.notes.push_back ({ start, 4.0, key.scaleNote (7), 90 });
                    break;
                }
                // On strong beats a chord tone, between them a step of the scale.
                if (beat % 2 == 0)
                    melodyDegree = degree + 7 + 2 * random.nextInt (3);
                else
                    melodyDegree += random.nextBool() ? 1 : -1;
                melody.notes.push_back ({ start + beat, 1.0, key.scaleNote (melodyDegree, raised && degree == 4), 95 });
            }
        }

        Piece piece;
        piece.keyCode = keyCode;
        piece.bpm = 90.0 + 10.0 * (index % 4);
        piece.name = juce::String (withMelody ? "melody-" : "chords-") + juce::String (keyCode);
        piece.parts = { chords, bass };
        if (withMelody)
            piece.parts.push_back (melody);
        return piece;
    }
}

std::vector<Piece> keyTestSet (int seed)
{
    juce::Random random (seed);
    std::vector<Piece> pieces;

    for (int keyCode = 0; keyCode < 24; ++keyCode)
        for (bool withMelody : { true, false })
            pieces.push_back (makePiece (keyCode, withMelody, keyCode * 2 + (withMelody ? 1 : 0), random));

    return pieces;
}

} // namespace ardix::test
