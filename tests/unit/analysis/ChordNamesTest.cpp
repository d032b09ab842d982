/*
 * Checks note and chord names in English and French. A chord code is a pitch class counted from C,
 * plus 12 for minor, and -1 gives an empty name; the key passed to chordNameInKey uses the same
 * coding and decides between sharps and flats.
 */
#include "analysis/ChordNames.h"

#include <gtest/gtest.h>

TEST (ChordNames, fixedNamesInBothLanguages)
{
    const char* en[] { "C", "C#", "D", "Eb", "E", "F", "F#", "G", "G#", "A", "Bb", "B" };
    const char* fr[] { "Do", "Do#", "R\xc3\xa9", "Mib", "Mi", "Fa", "Fa#", "Sol", "Sol#", "La", "Sib", "Si" };
    for (int p = 0; p < 12; ++p)
    {
        EXPECT_EQ (merok::chords::nameOf (p, false), juce::String (en[p]));
        // The accented e takes two bytes, so the text must be read as UTF-8.
        EXPECT_EQ (merok::chords::nameOf (p, true), juce::String (juce::CharPointer_UTF8 (fr[p])));
    }
    EXPECT_EQ (merok::chords::chordName (21, false), "Am");
    EXPECT_EQ (merok::chords::chordName (21, true), "La m");
    EXPECT_EQ (merok::chords::chordName (3, true), "Mib");
    EXPECT_EQ (merok::chords::chordName (-1, false), "");
    EXPECT_EQ (merok::chords::chordNameInKey (8, 3, false), "Ab");        // in E-flat major
    EXPECT_EQ (merok::chords::chordNameInKey (10, 0, true), "La#");       // C major writes sharps
    EXPECT_EQ (merok::chords::chordNameInKey (13, 18, false), "C#m");     // F-sharp minor
}
