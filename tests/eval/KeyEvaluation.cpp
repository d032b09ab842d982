// ardix_key_evaluation: renders the key-decision set (fluidsynth, the GM soundfont) and prints
// what a musician watching the panel would see: the key at the end of each piece, how often
// the shown key is right and changes, how soon a second piece's key is shown, noise, faults.
//
//     build/tests/eval/ardix_key_evaluation [pieces per key] [pairs]     (default 4 and 48)

#include "KeyDecisionFigures.h"
#include "link/SharedBlock.h"

#include <juce_events/juce_events.h>

#include <cstdio>

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce;
    merok::link::keepLinksOff();

    ardix::test::KeyDecisionSetSize size;
    size.piecesPerKey = argc > 1 ? juce::jmax (1, std::atoi (argv[1])) : 4;
    size.pairs = argc > 2 ? juce::jmax (0, std::atoi (argv[2])) : 48;
    size.offsetPieces = 24;
    size.strayPieces = 8;

    const auto figures = ardix::test::evaluateKeyDecision (size);
    if (figures.pieces == 0)
    {
        std::fprintf (stderr, "ardix_key_evaluation: fluidsynth could not render the set\n");
        return 1;
    }

    std::printf ("%s", figures.report().toRawUTF8());
    for (const auto& miss : figures.misses)
        std::printf ("  %s\n", miss.toRawUTF8());
    return 0;
}
