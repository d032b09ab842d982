#pragma once

#include "PanelLayout.h"
#include "PanelReadings.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace merok
{

class KeyProcessor;

/** The face of Ardix Key, in a fixed 760 x 480 design space that the editor shell scales:
    the key, the chord with its degree, the tuning, the confidence, the track's link name with
    its level, the beat-module row; the editable name, the language toggle and the theme menu.
    It reads only what the processor publishes (atomics and the link name), and repaints
    itself every 33 ms. [message thread] */
class KeyPanel : public juce::Component,
                 public juce::Timer
{
public:
    KeyPanel (KeyProcessor& processor, int width, int height);
    ~KeyPanel() override;

    void applyLanguage();
    void refreshColours();
    void showThemeMenu();

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    /** One tick of the panel: name label, colours, logo morph, repaint. */
    void timerCallback() override;

    /** What changes only with the theme and the size; the shell keeps it in an image. */
    void paintStaticLayer (juce::Graphics& g);
    /** With the static layer painted below the panel (by the shell), paint() leaves it out. */
    void setStaticLayerBelow (bool below) noexcept { staticLayerBelow = below; }

    bool isFrench() const noexcept { return french; }
    float getWordMorph() const noexcept { return wordMorph; }
    bool isLogoHovered() const noexcept { return logoHovered; }

    /** The theme menu: header, then the five themes in the order 0, 4, 2, 3, 1 (id = theme + 1),
        the current one ticked. */
    static juce::PopupMenu themeMenu (bool french);

    /** Applies a theme menu result: 1..5 choose theme result - 1; 0 changes nothing. */
    static void chooseTheme (int result);

    /** Whether a point (panel coordinates) is over the logo. */
    bool overLogo (juce::Point<int> point) const noexcept;

    // The children, in front of the painting: the shell sets the zoom button's text and click
    // handler.
    juce::Label nameLabel;
    juce::TextButton zoomButton { "100%" };
    juce::TextButton langButton;
    juce::TextButton themeButton;

private:
    void rename();
    void toggleLanguage();

    bool logoHovered = false;
    float wordMorph = 0.0f;
    KeyProcessor& processor;
    PanelLayout layout { 0.0f, 0.0f }; // made again by resized()
    bool french = false;
    int colourVersion = -1;
    bool staticLayerBelow = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyPanel)
};

} // namespace merok
