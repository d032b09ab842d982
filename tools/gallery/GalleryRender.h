#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace gallery
{

/** One picture of the gallery: a name (the PNG's file name) and how to draw it. The gallery
    renders every entry once per theme, after the theme's palette is applied and the
    look-and-feel refreshed, so an entry just paints with the current colours.
    [message thread] */
struct Render
{
    juce::String name;
    std::function<juce::Image (float scale)> draw;
};

/** An image of w x h design units at that scale, painted by paint in design units. */
juce::Image paintedImage (int w, int h, float scale, const std::function<void (juce::Graphics&)>& paint);

/** A component's snapshot at that scale, its look-and-feel and children included. */
juce::Image snapshotOf (juce::Component& component, float scale);

/** The UI kit's pictures: painters, buttons, icons, tooltip, popup menu, logo mark, fonts. */
std::vector<Render> uiKitRenders (juce::LookAndFeel& lookAndFeel);

} // namespace gallery
