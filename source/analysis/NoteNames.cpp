/*
 * Looks note names up in four fixed tables, by language and by sharps or flats, and answers the
 * flats question from one bit mask per mode.
 */
#include "NoteNames.h"

namespace merok
{

juce::String noteName (int pitchClass, bool flat, bool french)
{
    static const char* const englishSharps[] { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    static const char* const englishFlats[]  { "C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B" };
    static const char* const frenchSharps[]  { "Do", "Do#", "R\xc3\xa9", "R\xc3\xa9#", "Mi", "Fa", "Fa#", "Sol", "Sol#", "La", "La#", "Si" };
    // The literal is split before "b" because b is a hex digit and would be read as part of the
    // \xa9 escape.
    static const char* const frenchFlats[]   { "Do", "R\xc3\xa9" "b", "R\xc3\xa9", "Mib", "Mi", "Fa", "Solb", "Sol", "Lab", "La", "Sib", "Si" };

    const auto& table = french ? (flat ? frenchFlats : frenchSharps) : (flat ? englishFlats : englishSharps);
    // The second modulo brings negatives into range: -1 gives -1, then 11, so B.
    return juce::String (juce::CharPointer_UTF8 (table[((pitchClass % 12) + 12) % 12]));
}

bool keyUsesFlats (int keyCode) noexcept
{
    if (keyCode < 0 || keyCode > 23)
        return false;

    // Bit n stands for tonic n: 1322 = 2 + 8 + 32 + 256 + 1024, bits 1, 3, 5, 8 and 10.
    constexpr int majorFlatTonics = 1322;   // Db, Eb, F, Ab, Bb
    constexpr int minorFlatTonics = 1197;   // C, D, Eb, F, G, Bb
    const int mask = keyCode < 12 ? majorFlatTonics : minorFlatTonics;
    return ((mask >> (keyCode % 12)) & 1) != 0;
}

} // namespace merok
