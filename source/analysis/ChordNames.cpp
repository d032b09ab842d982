/*
 * Turns pitch classes and chord codes into note names, choosing sharp or flat from the key when
 * there is one and from a fixed set otherwise.
 */
#include "ChordNames.h"
#include "NoteNames.h"

namespace merok::chords
{

juce::String nameOf (int pitchClass, bool french)
{
    // Without a key, E-flat and B-flat are written flat and the other black keys sharp.
    constexpr int flatPitchClasses = (1 << 3) | (1 << 10);
    // The second modulo brings negative input into 0..11: -1 gives 11.
    const int pc = ((pitchClass % 12) + 12) % 12;
    return noteName (pc, ((flatPitchClasses >> pc) & 1) != 0, french);
}

juce::String chordName (int chordCode, bool french)
{
    if (chordCode < 0 || chordCode > 23)
        return {};

    return chordNameInKey (chordCode, -1, french);
}

juce::String chordNameInKey (int chordCode, int keyCode, bool french)
{
    if (chordCode < 0 || chordCode > 23)
        return {};

    const int root = chordCode % 12;
    // A key code outside 0..23, such as the -1 from chordName, takes the fixed spelling.
    const auto rootName = (keyCode >= 0 && keyCode < 24) ? noteName (root, keyUsesFlats (keyCode), french)
                                                         : nameOf (root, french);
    return chordCode < 12 ? rootName : rootName + (french ? " m" : "m");
}

} // namespace merok::chords
