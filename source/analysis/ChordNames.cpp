#include "ChordNames.h"
#include "NoteNames.h"

namespace merok::chords
{

juce::String nameOf (int pitchClass, bool french)
{
    static const char* const en[] { "C", "C#", "D", "Eb", "E", "F", "F#", "G", "G#", "A", "Bb", "B" };
    static const char* const fr[] { "Do", "Do#", "R\xc3\xa9", "Mib", "Mi", "Fa", "Fa#", "Sol", "Sol#", "La", "Sib", "Si" };

    const auto index = (size_t) (((pitchClass % 12) + 12) % 12);
    return juce::String (juce::CharPointer_UTF8 (french ? fr[index] : en[index]));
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
    const auto rootName = (keyCode >= 0 && keyCode < 24) ? noteName (root, keyUsesFlats (keyCode), french)
                                                         : nameOf (root, french);
    return chordCode < 12 ? rootName : rootName + (french ? " m" : "m");
}

} // namespace merok::chords
