#include "KeyNames.h"

#include "analysis/ChordNames.h"
#include "analysis/NoteNames.h"

#include <cmath>

namespace ardix::analyse
{

namespace
{
    bool isKey (int keyCode) { return keyCode >= 0 && keyCode <= 23; }

    /** The note tables spell accidentals in ASCII; a reader expects the musical signs. */
    juce::String withMusicalSigns (juce::String name)
    {
        name = name.replace ("#", juce::String (juce::CharPointer_UTF8 ("\xe2\x99\xaf")));
        // Past the first letter, a 'b' is only ever a flat in note names ("Bb", "Sib").
        return name.substring (0, 1) + name.substring (1).replace ("b", juce::String (juce::CharPointer_UTF8 ("\xe2\x99\xad")));
    }

    /** Position on the circle of fifths of the key's major (relative major for a minor key), C = 0. */
    int fifthsFromC (int keyCode)
    {
        const int majorTonic = keyCode < 12 ? keyCode : (keyCode - 12 + 3) % 12;
        return (majorTonic * 7) % 12;
    }
}

juce::String keyTonicName (int keyCode, bool french)
{
    return isKey (keyCode) ? withMusicalSigns (merok::noteName (keyCode % 12, merok::keyUsesFlats (keyCode), french)) : juce::String();
}

juce::String keyModeName (int keyCode, bool french)
{
    if (! isKey (keyCode))
        return {};
    const bool minor = keyCode >= 12;
    return french ? (minor ? "mineur" : "majeur") : (minor ? "minor" : "major");
}

juce::String keyDisplayName (int keyCode, bool french)
{
    if (! isKey (keyCode))
        return french ? juce::String (juce::CharPointer_UTF8 ("pas de tonalit\xc3\xa9")) : juce::String ("no key");
    return keyTonicName (keyCode, french) + " " + keyModeName (keyCode, french);
}

juce::String camelotName (int keyCode)
{
    if (! isKey (keyCode))
        return {};
    return juce::String ((fifthsFromC (keyCode) + 7) % 12 + 1) + (keyCode < 12 ? "B" : "A");
}

juce::String openKeyName (int keyCode)
{
    if (! isKey (keyCode))
        return {};
    return juce::String (fifthsFromC (keyCode) + 1) + (keyCode < 12 ? "d" : "m");
}

juce::String chordDisplayName (int chordCode, int keyCode, bool french)
{
    if (chordCode < 0 || chordCode > 23)
        return "-";
    return withMusicalSigns (isKey (keyCode) ? merok::chords::chordNameInKey (chordCode, keyCode, french)
                                             : merok::chords::chordName (chordCode, french));
}

} // namespace ardix::analyse
