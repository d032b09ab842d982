#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace merok::ui
{

/** The title card laid over the whole editor the first time an instance's window opens: the
    logo mark draws itself on black, the brand line and the product word rise into view, and the
    card fades out between 1.9 and 2.3 s. It plays at most once per instance (the flag is the
    processor's `splashDone`, kept in its saved state) and once per product per host process.
    A click skips to the fade-out. [message thread] */
class Splash : public juce::Component,
               public juce::Timer
{
public:
    /** `word`: the product word in capitals ("KEY"); `played`: the processor's splash flag. */
    Splash (const juce::String& word, bool* played);
    ~Splash() override;

    /** Starts the card once it is showing in a window, unless it must not play. */
    void maybeStart();

    /** The products whose card has played in this process. */
    static juce::StringArray& sessionPlayed();

    /** Seconds since the card started; 0 before. */
    double elapsedSeconds() const;
    bool hasStarted() const noexcept { return started; }

    /** The card at time t (s) over a w x h area, the mouse at `mouse` (card coordinates).
        Draws nothing once the fade-out is over. */
    static void paintCard (juce::Graphics& g, float w, float h, double t, juce::Point<float> mouse,
                           const juce::String& word);

    // Times of the card, in seconds.
    static constexpr double textStart = 0.95;
    static constexpr double fadeStart = 1.9;
    static constexpr double fadeLength = 0.4;
    static constexpr double endTime = 2.3;

    void mouseDown (const juce::MouseEvent&) override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    void paint (juce::Graphics&) override;

private:
    void timerCallback() override;
    void finish();
    static double nowMs();

    juce::String word;
    bool* played;
    bool started = false;
    double startMs = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Splash)
};

} // namespace merok::ui
