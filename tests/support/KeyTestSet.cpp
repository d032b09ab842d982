/*
 * Writes pieces in known keys as note lists for the key tests, without rendering them. makePiece
 * serves keyTestSet, while writeDecisionPiece, with more styles, modal harmonies and endings away
 * from the tonic, serves keyDecisionSet and keyChangePairs. The index of a piece picks its
 * progression, instruments and tempo by remainders; random draws decide melody notes and the
 * second key of a pair. One generator runs through a whole set in order, so adding or removing a
 * draw changes what is drawn after it. Key codes 0 to 11 are major and 12 to 23 minor, the
 * remainder by 12 being the tonic.
 */
#include "KeyTestSet.h"

#include <algorithm>
#include <array>

namespace ardix::test
{

namespace
{
    // Chords as scale degrees (0-based) of the key; a flag raises the third of a minor key's V.
    struct Progression { std::vector<int> degrees; bool raisedLeadingTone; };

    // One degree per bar: in C, { 0, 5, 3, 4 } is C, Am, F, G.
    const std::vector<Progression> majorProgressions { { { 0, 3, 4, 0 }, false }, { { 0, 5, 3, 4 }, false },
                                                       { { 0, 4, 5, 3 }, false }, { { 1, 4, 0, 0 }, false } };
    // The flag acts on degree 4 alone, so the second loop, which has no such chord, leaves it off.
    const std::vector<Progression> minorProgressions { { { 0, 3, 4, 0 }, true }, { { 0, 5, 2, 6 }, false },
                                                       { { 0, 6, 5, 4 }, true }, { { 0, 3, 0, 4 }, true } };

    constexpr std::array<int, 7> majorScale { 0, 2, 4, 5, 7, 9, 11 };
    // Natural minor: its seventh is 10, which scaleNote raises to 11 on request.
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

        // Degrees run past the octave both ways: in major, 8 gives base + 14 and -1 gives base -
        // 1. Plain division would put -1 in octave 0, hence the separate formula for negative
        // degrees and the corrected remainder.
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

    // Stacks thirds by skipping a degree each time. The flag goes to the third because on degree 4
    // that is the seventh of the scale: A minor then gets E, G#, B instead of E, G, B.
    std::vector<int> triad (const Key& key, int degree, bool raisedLeadingTone)
    {
        return { key.scaleNote (degree), key.scaleNote (degree + 2, raisedLeadingTone), key.scaleNote (degree + 4) };
    }

    Piece makePiece (int keyCode, bool withMelody, int index, juce::Random& random)
    {
        // Adding 5 before the remainder makes the octave start at G: tonic 7 gives 55, 0 gives 60
        // and 6 gives 66.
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
            // The last bar is the tonic whatever the loop holds there; eight bars of { 0, 5, 3, 4
            // } would otherwise stop on the dominant.
            const int degree = lastBar ? 0 : progression.degrees[(size_t) (bar % (int) progression.degrees.size())];
            const auto notes = triad (key, degree, raised && degree == 4);
            // Times and lengths are in beats, four to the bar. The broken pattern plays root,
            // third, fifth, third.
            const double start = bar * 4.0;

            // Chords: whole notes for the progressions, a broken pattern under a melody.
            if (withMelody)
                for (int beat = 0; beat < 4; ++beat)
                    chords.notes.push_back ({ start + beat, 1.0, notes[(size_t) (beat == 3 ? 1 : beat % 3)], 60 });
            else
                for (auto n : notes)
                    chords.notes.push_back ({ start, 4.0, n, 75 });

            // Two octaves below the chord, root then fifth; the last bar repeats the root so that
            // the bass also closes on the tonic.
            bass.notes.push_back ({ start, 2.0, notes[0] - 24, 85 });
            bass.notes.push_back ({ start + 2.0, 2.0, (lastBar ? notes[0] : notes[2]) - 24, 75 });

            if (! withMelody)
                continue;

            // Strong beats take the root, third or fifth an octave up: over degree 4 that is
            // melody degree 11, 13 or 15. Weak beats move one degree from there.
            for (int beat = 0; beat < 4; ++beat)
            {
                if (lastBar)
                {
                    // One note fills the whole bar, so the loop must stop after its first pass.
                    melody.notes.push_back ({ start, 4.0, key.scaleNote (7), 90 });
                    break;
                }
                // On strong beats a chord tone, between them a step of the scale.
                if (beat % 2 == 0)
                    melodyDegree = degree + 7 + 2 * random.nextInt (3);
                else
                    melodyDegree += random.nextBool() ? 1 : -1;
                // The seventh is raised over the dominant, where it would clash with the raised
                // third of the chord, and stays natural elsewhere, for example over degree 6,
                // whose root it is.
                melody.notes.push_back ({ start + beat, 1.0, key.scaleNote (melodyDegree, raised && degree == 4), 95 });
            }
        }

        Piece piece;
        piece.keyCode = keyCode;
        // The remainder by 4 matches the four progressions of either mode, so a progression keeps
        // one tempo.
        piece.bpm = 90.0 + 10.0 * (index % 4);
        piece.name = juce::String (withMelody ? "melody-" : "chords-") + juce::String (keyCode);
        piece.parts = { chords, bass };
        if (withMelody)
            piece.parts.push_back (melody);
        return piece;
    }

    //==========================================================================
    // The decision set: chords as a root in semitones above the tonic and a mode, the scale the
    // melody moves in, styles that differ in instruments, texture and drums.

    struct Chord { int root; bool minor; };
    // The scale guides only the passing notes of the melody. Chords carry their own mode and may
    // leave it: the major V of a minor key contains 11 where the natural minor scale has 10.
    struct Harmony
    {
        const char* name;
        std::array<int, 7> scale;
        std::vector<Chord> loop;
        bool tonicPedal = false;   // modal music names its tonic with a drone in the bass
    };

    constexpr std::array<int, 7> mixolydian { 0, 2, 4, 5, 7, 9, 10 };
    // Minor with the sixth raised from 8 to 9, which is the third of the major IV chord (5 + 4).
    constexpr std::array<int, 7> dorian { 0, 2, 3, 5, 7, 9, 10 };

    // A piece's index picks the row, so inserting or reordering rows changes the pieces that
    // existing indexes give.
    const std::vector<Harmony> majorHarmonies {
        { "I-IV-V-I", majorScale, { { 0, false }, { 5, false }, { 7, false }, { 0, false } } },
        { "I-vi-IV-V", majorScale, { { 0, false }, { 9, true }, { 5, false }, { 7, false } } },
        { "I-V-vi-IV", majorScale, { { 0, false }, { 7, false }, { 9, true }, { 5, false } } },
        { "ii-V-I-I", majorScale, { { 2, true }, { 7, false }, { 0, false }, { 0, false } } },
        { "mixolydian-I-bVII-IV-I", mixolydian, { { 0, false }, { 10, false }, { 5, false }, { 0, false } }, true },
    };
    const std::vector<Harmony> minorHarmonies {
        { "i-iv-V-i", minorScale, { { 0, true }, { 5, true }, { 7, false }, { 0, true } } },
        { "i-VI-III-VII", minorScale, { { 0, true }, { 8, false }, { 3, false }, { 10, false } } },
        { "i-VII-VI-V", minorScale, { { 0, true }, { 10, false }, { 8, false }, { 7, false } } },
        { "dorian-i-IV", dorian, { { 0, true }, { 5, false }, { 0, true }, { 5, false } }, true },
        { "aeolian-i-iv-v-i", minorScale, { { 0, true }, { 5, true }, { 7, true }, { 0, true } } },
    };

    enum class Texture { block, arpeggio, comp, waltz };
    // A negative melodyProgram means no melody: no notes are written, no random numbers are drawn
    // and no part is added.
    struct Style { const char* name; Texture texture; int chordProgram, bassProgram, melodyProgram; bool drums; };

    // Six is a multiple of the three endings, so a style meets just one of them: indexes 1, 7 and
    // 13 are all band pieces that end on the dominant.
    const std::array<Style, 6> styles { {
        { "ballad", Texture::arpeggio, 0, 32, 73, false },   // piano, acoustic bass, flute
        { "band", Texture::comp, 27, 33, 65, true },         // clean guitar, finger bass, alto sax, drums
        { "strings", Texture::block, 48, 42, 68, false },    // string ensemble, cello, oboe
        { "waltz", Texture::waltz, 21, 58, 40, false },      // accordion, tuba, violin
        { "hymn", Texture::block, 19, 19, -1, false },       // church organ alone
        { "jazz", Texture::comp, 4, 32, 66, true },          // electric piano, acoustic bass, tenor sax, drums
    } };

    // The order must match endingNames: the index is cast to this enum, and the enum then selects
    // the name.
    enum class Ending { tonic, dominant, relative };
    constexpr std::array<const char*, 3> endingNames { "ends-on-I", "ends-on-V", "ends-on-relative" };

    /** The nearest note of the scale a step above (or below) `pitch`. */
    int scaleStep (int pitch, int direction, int tonicNote, const std::array<int, 7>& scale)
    {
        // Direction must be 1 or -1. The search starts beside the pitch, so the pitch itself may
        // lie off the scale. With tonic 60, a step down from 60 is 59 in major but 58 in
        // mixolydian; adding 12 turns the remainder -1 into 11 so that it can be looked up.
        for (int p = pitch + direction;; p += direction)
            if (std::find (scale.begin(), scale.end(), ((p - tonicNote) % 12 + 12) % 12) != scale.end())
                return p;
    }

    Piece writeDecisionPiece (int keyCode, int index, int bars, juce::Random& random)
    {
        const int tonic = keyCode % 12;
        const bool minorKey = keyCode >= 12;
        const int base = 55 + (tonic + 5) % 12;   // tonics from G3 to F#4
        const auto& harmonies = minorKey ? minorHarmonies : majorHarmonies;
        // Five harmonies and six styles share no factor, so within a mode their pairings repeat
        // only after 30 indexes.
        const auto& harmony = harmonies[(size_t) index % harmonies.size()];
        const auto& style = styles[(size_t) index % styles.size()];
        const auto ending = (Ending) (index % 3);
        // Sounds in the final bar alone, and the piece keeps its keyCode even when it closes
        // elsewhere. The dominant is major in both modes; the relative of C major is A minor (9
        // up), that of A minor is C major (3 up).
        const Chord finalChord = ending == Ending::tonic    ? Chord { 0, minorKey }
                               : ending == Ending::dominant ? Chord { 7, false }
                                                            : (minorKey ? Chord { 3, false } : Chord { 9, true });
        const int beatsPerBar = style.texture == Texture::waltz ? 3 : 4;

        auto voiced = [base] (Chord c)   // root position, around the tonic
        {
            // Roots more than six semitones up drop an octave to stay near the tonic: with base 60
            // the V becomes 55, 59, 62 instead of starting at 67.
            int root = base + c.root;
            if (root > base + 6)
                root -= 12;
            return std::array<int, 3> { root, root + (c.minor ? 3 : 4), root + 7 };
        };

        Part chords { style.chordProgram, {} }, bass { style.bassProgram, {}, 1 }, melody { style.melodyProgram, {}, 2 };
        Part drums { 0, {}, 9 };
        int melodyNote = base + 12;

        for (int bar = 0; bar < bars; ++bar)
        {
            const bool last = bar == bars - 1;
            const auto chord = last ? finalChord : harmony.loop[(size_t) bar % harmony.loop.size()];
            const auto notes = voiced (chord);
            const double start = bar * (double) beatsPerBar;
            // The drone gives way in the last bar, so that the bass carries the root of the final
            // chord.
            const int bassRoot = harmony.tonicPedal && ! last ? voiced ({ 0, minorKey })[0] : notes[0];
            // Two octaves down, or one where two would fall below 28: root 55 gives 31, root 50
            // gives 38.
            const int bassNote = bassRoot - (bassRoot - 24 < 28 ? 12 : 24);

            // The final chord is held for the whole bar in every texture.
            if (last || style.texture == Texture::block)
            {
                for (auto n : notes)
                    chords.notes.push_back ({ start, (double) beatsPerBar, n, 72 });
                bass.notes.push_back ({ start, (double) beatsPerBar, bassNote, 85 });
            }
            else
            {
                // Counts half beats. The arpeggio plays root, third, fifth an octave up, third,
                // such as 60, 64, 79, 64. Comp strikes the chord on each beat, and waltz leaves
                // the first beat to the bass.
                for (int half = 0; half < 2 * beatsPerBar; ++half)
                {
                    const double at = start + 0.5 * half;
                    if (style.texture == Texture::arpeggio)
                        chords.notes.push_back ({ at, 0.5, notes[(size_t) (half % 4 == 3 ? 1 : half % 4)] + (half % 4 == 2 ? 12 : 0), 62 });
                    else if (half % 2 == 0 && (style.texture == Texture::comp || half > 0))
                        for (auto n : notes)
                            chords.notes.push_back ({ at, 0.9, n, 64 });
                }
                bass.notes.push_back ({ start, 2.0, bassNote, 85 });
                // In a waltz the bass rests on the third beat; a bar of four fills its second half
                // with the fifth above.
                if (beatsPerBar == 4)
                    bass.notes.push_back ({ start + 2.0, 2.0, bassNote + 7, 75 });
            }

            if (style.drums)
            {
                if (last)
                    drums.notes.push_back ({ start, 2.0, 49, 90 });   // crash
                else
                    for (int half = 0; half < 2 * beatsPerBar; ++half)
                    {
                        drums.notes.push_back ({ start + 0.5 * half, 0.25, 42, 55 });   // closed hat
                        // Four half beats make two beats, so the kick falls on beats one and three
                        // and the snare on two and four.
                        if (half % 4 == 0)
                            drums.notes.push_back ({ start + 0.5 * half, 0.25, 36, 100 });   // kick
                        if (half % 4 == 2)
                            drums.notes.push_back ({ start + 0.5 * half, 0.25, 38, 90 });    // snare
                    }
            }

            if (style.melodyProgram < 0)
                continue;

            if (last)
            {
                // Follows the root of the final chord, which is the tonic only when the piece ends
                // there.
                melody.notes.push_back ({ start, (double) beatsPerBar, notes[0] + 12, 92 });
                continue;
            }

            // On strong beats a chord tone, between them a step of the scale.
            for (int beat = 0; beat < beatsPerBar; ++beat)
            {
                // Each strong beat picks a fresh chord tone, so the steps between them cannot
                // drift out of range.
                if (beat % 2 == 0)
                    melodyNote = notes[(size_t) random.nextInt (3)] + 12;
                else
                    melodyNote = scaleStep (melodyNote, random.nextBool() ? 1 : -1, base, harmony.scale);
                melody.notes.push_back ({ start + beat, 1.0, melodyNote, 92 });
            }
        }

        Piece piece;
        piece.keyCode = keyCode;
        piece.bpm = 84.0 + 12.0 * (index % 5);
        piece.name = juce::String (keyCode) + "-" + style.name + "-" + harmony.name + "-" + endingNames[(size_t) ending];
        piece.parts = { chords, bass };
        if (style.melodyProgram >= 0)
            piece.parts.push_back (melody);
        if (style.drums)
            piece.parts.push_back (drums);
        return piece;
    }
}

std::vector<Piece> keyDecisionSet (int perKey, int seed)
{
    juce::Random random (seed);
    std::vector<Piece> pieces;

    // The index runs on across keys, so neighbouring keys differ in style: with two pieces per
    // key, key 3 gets indexes 6 and 7.
    for (int keyCode = 0; keyCode < 24; ++keyCode)
        for (int i = 0; i < perKey; ++i)
            pieces.push_back (writeDecisionPiece (keyCode, keyCode * perKey + i, 16, random));

    return pieces;
}

std::vector<PiecePair> keyChangePairs (int count, int seed)
{
    juce::Random random (seed);
    std::vector<PiecePair> pairs;

    for (int i = 0; i < count; ++i)
    {
        // Steps of 5 share no factor with 24, so the first 24 pairs start in 24 different keys: 0,
        // 5, 10, 15, 20, 1 and so on.
        const int firstKey = (i * 5) % 24;
        // The offset is 1 to 23, so the second key can never equal the first.
        const int secondKey = (firstKey + 1 + random.nextInt (23)) % 24;
        // Neighbouring indexes give the two halves different styles, endings and tempos. The
        // braces fix the evaluation order, first piece before second, which keeps the random draws
        // reproducible.
        pairs.push_back ({ writeDecisionPiece (firstKey, 2 * i + 7, 12, random),
                           writeDecisionPiece (secondKey, 2 * i + 8, 16, random) });
    }

    return pairs;
}

std::vector<Piece> keyTestSet (int seed)
{
    juce::Random random (seed);
    std::vector<Piece> pieces;

    // Melody pieces get odd indexes and chord pieces even ones, so the two kinds use different
    // progressions: the second and fourth with a melody, the first and third without.
    for (int keyCode = 0; keyCode < 24; ++keyCode)
        for (bool withMelody : { true, false })
            pieces.push_back (makePiece (keyCode, withMelody, keyCode * 2 + (withMelody ? 1 : 0), random));

    return pieces;
}

} // namespace ardix::test
