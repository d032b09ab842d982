#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ardix::test
{

/** A transparent w x h ARGB image with paint drawn into it. */
juce::Image rendered (int w, int h, const std::function<void (juce::Graphics&)>& paint);

/** Smallest rectangle holding every pixel whose alpha is above the threshold; empty when none. */
juce::Rectangle<int> inkBounds (const juce::Image& image, int alphaThreshold = 0);

/** Smallest rectangle holding every pixel that differs between two images of one size. */
juce::Rectangle<int> differenceBounds (const juce::Image& a, const juce::Image& b);

/** True when both images hold the same pixels. */
bool samePixels (const juce::Image& a, const juce::Image& b);

/** The most opaque pixel of the image (its first, scanning rows). */
juce::Colour mostOpaquePixel (const juce::Image& image);

/** The process-wide theme state for one test: soft theming on in the given theme, the
    palette applied; puts back theme 0 with soft theming off afterwards. [message thread] */
class ScopedTheme
{
public:
    explicit ScopedTheme (int theme);
    ~ScopedTheme();
};

} // namespace ardix::test
