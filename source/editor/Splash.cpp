/*
 * Plays the title card over the editor. A 16 ms timer polls until the component shows in a window,
 * then repaints it until the end time hides it. Two records decide whether it may play, the
 * caller's flag and a word list shared by the process, and both are checked at construction and
 * again at the start. The drawing follows from the elapsed time alone.
 */
#include "Splash.h"

#include "settings/ColourRoles.h"
#include "ui/ArdixMark.h"
#include "ui/Easing.h"
#include "ui/Fonts.h"
#include "ui/TextHelpers.h"

namespace merok::ui
{

namespace
{
    constexpr int frameMs = 16;
}

Splash::Splash (const juce::String& productWord, bool* playedFlag)
    : word (productWord), played (playedFlag)
{
    setOpaque (false);
    setInterceptsMouseClicks (false, false);

    if (sessionPlayed().contains (word))
    {
        *played = true;
        setVisible (false);
    }
    else if (*played)
    {
        setVisible (false);
    }
    else
    {
        setVisible (true);
        // Polling is needed because a parent becoming visible calls neither visibilityChanged nor
        // parentHierarchyChanged on this component.
        startTimer (frameMs);
    }
}

Splash::~Splash() = default;

juce::StringArray& Splash::sessionPlayed()
{
    static juce::StringArray words;
    return words;
}

double Splash::nowMs() { return juce::Time::getMillisecondCounterHiRes(); }

double Splash::elapsedSeconds() const
{
    return started ? (nowMs() - startMs) / 1000.0 : 0.0;
}

void Splash::finish()
{
    stopTimer();
    setVisible (false);
}

// Reached from the timer and both component callbacks, so it must tolerate repeated calls; hiding
// in finish() also leads back here and stops at the first test.
void Splash::maybeStart()
{
    if (started || ! isShowing() || getPeer() == nullptr)
        return;

    if (*played)
    {
        finish();
        return;
    }

    // Another instance may have played the card between this one's construction and its window
    // showing.
    if (sessionPlayed().contains (word))
    {
        *played = true;
        finish();
        return;
    }

    // Both records are set before the first frame, so closing the window midway still counts as
    // played.
    started = true;
    *played = true;
    sessionPlayed().add (word);
    startMs = nowMs();
    setInterceptsMouseClicks (true, false);
    toFront (false);
    startTimer (frameMs);
}

void Splash::visibilityChanged() { maybeStart(); }
void Splash::parentHierarchyChanged() { maybeStart(); }

void Splash::timerCallback()
{
    if (! started)
    {
        maybeStart();
        return;
    }

    if (elapsedSeconds() >= endTime)
        finish();
    else
        repaint();
}

// Shifts the start time instead of keeping a skip state: a click at 0.5 s makes the elapsed time
// 1.9 s, leaving the 0.4 s fade.
void Splash::mouseDown (const juce::MouseEvent&)
{
    // A click skips to the fade-out; later clicks change nothing.
    if (started && elapsedSeconds() < fadeStart)
        startMs = nowMs() - fadeStart * 1000.0;
}

void Splash::paint (juce::Graphics& g)
{
    if (! started)
    {
        // Black until the first frame, so the panel never flashes before the card.
        if (getPeer() != nullptr && ! *played && ! sessionPlayed().contains (word))
            g.fillAll (juce::Colours::black);
        return;
    }

    const auto mouse = getLocalPoint (nullptr, juce::Desktop::getInstance().getMainMouseSource().getScreenPosition()).toInt().toFloat();
    paintCard (g, (float) getWidth(), (float) getHeight(), elapsedSeconds(), mouse, word);
}

void Splash::paintCard (juce::Graphics& g, float w, float h, double t, juce::Point<float> mouse,
                        const juce::String& productWord)
{
    const float fade = smoothstep (clamp01 ((float) ((t - fadeStart) / fadeLength)));
    const float opacity = 1.0f - fade;

    if (opacity <= 0.0f)
        return;

    // For 760 x 480 this gives min (152, 144) = 144, with the centre raised by about 40 to leave
    // room for the text.
    const float size = juce::jmin (0.2f * w, 0.3f * h);
    const juce::Point<float> centre { w / 2.0f, h / 2.0f - 0.28f * size };

    // One layer fades the black and the drawing together as a single picture; it must be closed
    // before returning.
    g.beginTransparencyLayer (opacity);
    g.fillAll (juce::Colours::black);

    paintArdixMark (g, centre.x, centre.y, size, (float) t, nullptr, pupilOffset (mouse, centre, size), nullptr);

    // Runs from 0 at 0.95 s to 1 at 1.35 s, while the text climbs the last 6 % of the size.
    const float q = smoothstep (clamp01 ((float) ((t - textStart) / 0.4)));
    const float rise = (1.0f - q) * size * 0.06f;

    g.setFont (cinzelFont (0.2f * size));
    g.setColour (juce::Colour (col::text).withAlpha (q));
    drawSpaced (g, "ARDIX ACOUSTICS", { 0.0f, centre.y + 0.78f * size + rise, w, 0.3f * size },
                juce::Justification::centred, 0.065f * size);

    g.setFont (cinzelFont (0.13f * size));
    g.setColour (juce::Colour (col::muted).withAlpha (q));
    drawSpaced (g, productWord, { 0.0f, centre.y + 1.14f * size + rise, w, 0.2f * size },
                juce::Justification::centred, 0.05f * size);

    g.endTransparencyLayer();
}

} // namespace merok::ui
