#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace merok
{

/** Where everything on the key panel sits, in design units, derived once from the panel's size
    (760 x 480 in the editor). The wells and what is drawn inside them read the same rectangles:
    a box moves in one place. [message thread] */
struct PanelLayout
{
    using Rect = juce::Rectangle<float>;

    PanelLayout (float width, float height);

    float width, height;

    struct Header
    {
        Rect band;                   ///< the metal band at the top
        Rect shadowLine, lightLine;  ///< its lower edge
        Rect brandLine, productWord; ///< left edges and heights; the width is the text column's
        float productWordShadowY;    ///< the dark copy of the word, drawn a little higher
        juce::Point<float> logoCentre;
        float logoSize;
        Rect logoArea;                  ///< mark and picture stay within it
        juce::Rectangle<int> logoHover; ///< the mouse over it morphs the logo
        juce::Rectangle<int> themeButton, zoomButton, langButton;
    } header;

    struct NameBox
    {
        Rect caption; ///< "THIS TRACK IS CALLED", above the box
        Rect box;
        juce::Rectangle<int> label; ///< the editable name
        Rect glow;                  ///< the outline lit by the level
        Rect meter;                 ///< the level meter's track; the level fills it from the left
    } nameBox;

    struct Plate
    {
        Rect area, dropShadow;
        std::array<juce::Point<float>, 4> screws;
    } plate;

    struct KeyWindow
    {
        Rect box, label;
        Rect tonic, mode, scale;                ///< with a key
        Rect placeholder, listening, pressPlay; ///< without one
    } keyWindow;

    struct ChordBox
    {
        Rect box, label;
        Rect placeholder;      ///< the dash, over the whole width
        Rect name;             ///< left of the degree column
        Rect numeral, caption; ///< the degree column, at the right
    } chordBox;

    /** The tuning and confidence boxes share one shape. */
    struct ValueBox
    {
        Rect box, label, value;
        Rect below; ///< the reference pitch, or the confidence bar
    };

    ValueBox tuning, confidence;

    struct BeatRow
    {
        Rect box;
        Rect lampGlow, lamp;
        juce::Point<float> litFrom, litTo;       ///< the lit lamp's linear gradient
        juce::Point<float> darkCentre, darkEdge; ///< the dark lamp's radial gradient
        Rect text;
    } beatRow;

    struct Footer
    {
        Rect band, line;
    } footer;
};

} // namespace merok
