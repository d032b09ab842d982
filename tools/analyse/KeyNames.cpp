#include "KeyNames.h"

#include "analysis/NoteNames.h"

namespace ardix::analyse
{

juce::String keyDisplayName (int keyCode, bool french)
{
    if (keyCode < 0 || keyCode > 23)
        return french ? juce::String (juce::CharPointer_UTF8 ("pas de tonalit\xc3\xa9")) : juce::String ("no key");

    const bool minor = keyCode >= 12;
    auto tonic = merok::noteName (keyCode % 12, merok::keyUsesFlats (keyCode), french);

    // The note tables spell accidentals in ASCII; a reader expects the musical signs.
    if (tonic.endsWithChar ('#'))
        tonic = tonic.dropLastCharacters (1) + juce::String (juce::CharPointer_UTF8 ("\xe2\x99\xaf"));
    else if (tonic.length() > 1 && tonic.endsWithChar ('b'))
        tonic = tonic.dropLastCharacters (1) + juce::String (juce::CharPointer_UTF8 ("\xe2\x99\xad"));

    const char* mode = french ? (minor ? "mineur" : "majeur") : (minor ? "minor" : "major");
    return tonic + " " + mode;
}

} // namespace ardix::analyse
