#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace ardix::test
{

/** One key publication of the plug-in: seconds of audio processed, key code, confidence. */
struct KeyShown
{
    double time;
    int keyCode;
    float confidence;
};

/** Runs the plug-in's processor over a mono signal at 44.1 kHz in 512-sample blocks, as the
    offline analyser does, and returns every key publication (one per half second). */
std::vector<KeyShown> keysShown (const std::vector<float>& audio);

/** How the shown key behaves over a rendered set: what a musician watching the panel sees. */
struct KeyDecisionFigures
{
    // Single-key pieces.
    int pieces = 0, rightAtEnd = 0;
    int shownAfter5s = 0, rightAfter5s = 0;
    std::vector<int> changesAfter5s;
    std::vector<double> firstKeySeconds;

    // Back-to-back pairs: seconds from the change until the second key is shown (-1: never).
    std::vector<double> secondKeyDelays;

    // Noise: publications and those showing no key; the largest confidence shown meanwhile.
    int noisePublications = 0, noiseWithoutKey = 0;
    float noiseLargestConfidence = 0.0f;

    // Faults: pieces with a DC offset that end on their clean key; seconds a stray sample changed
    // the shown key (the worst run), and runs whose key at the end is not the clean one.
    int offsetPieces = 0, offsetSameKey = 0;
    int strayRuns = 0, strayNotRecovered = 0;
    double strayWorstSeconds = 0.0;

    juce::StringArray misses;   // pieces whose end key is wrong, pairs whose second key is not shown

    void addPiece (const std::vector<KeyShown>& shown, int keyCode, const juce::String& name);
    void addPair (const std::vector<KeyShown>& shown, double changeSeconds, int secondKey, const juce::String& name);
    void addNoise (const std::vector<KeyShown>& shown);
    void addOffset (const std::vector<KeyShown>& clean, const std::vector<KeyShown>& offset);
    void addStray (const std::vector<KeyShown>& clean, const std::vector<KeyShown>& hit, double hitSeconds);

    double rightAtEndShare() const;
    double rightAfter5sShare() const;
    double medianChangesAfter5s() const;
    double medianFirstKeySeconds() const;
    double secondKeyWithin15sShare() const;
    double medianSecondKeyDelay() const;   // over the pairs that show it
    double noiseWithoutKeyShare() const;

    juce::String report() const;
};

/** How big a set evaluateKeyDecision renders. */
struct KeyDecisionSetSize
{
    int piecesPerKey = 1;
    int pairs = 12;
    int noiseSeconds = 20;
    int offsetPieces = 6;
    int strayPieces = 3;   // each hit by 1e20, inf and NaN
};

/** Renders the set (fluidsynth, the GM soundfont) and measures it; empty figures when rendering
    failed. */
KeyDecisionFigures evaluateKeyDecision (const KeyDecisionSetSize& size);

} // namespace ardix::test
