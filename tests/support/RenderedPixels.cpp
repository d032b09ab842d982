/*
 * Paints into offscreen images and measures the result pixel by pixel, so painting can be checked
 * without a window. inkBounds and differenceBounds each pass a pixel test to one shared scan, and
 * samePixels builds on the latter. ScopedTheme changes process-wide state, so it has to exist
 * before the painting it should affect.
 */
#include "RenderedPixels.h"

#include "settings/ThemePalette.h"

namespace ardix::test
{

juce::Image rendered (int w, int h, const std::function<void (juce::Graphics&)>& paint)
{
    // A width or height of 0 or less becomes 1, as an image needs a positive size.
    juce::Image image (juce::Image::ARGB, juce::jmax (w, 1), juce::jmax (h, 1), true);
    juce::Graphics g (image);
    paint (g);
    return image;
}

namespace
{
    juce::Rectangle<int> boundsWhere (int w, int h, const std::function<bool (int, int)>& marked)
    {
        // These start inside out, so the first marked pixel sets all four; right stays -1 when
        // none is marked.
        int left = w, top = h, right = -1, bottom = -1;

        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (marked (x, y))
                {
                    left = juce::jmin (left, x);   right = juce::jmax (right, x);
                    top = juce::jmin (top, y);     bottom = juce::jmax (bottom, y);
                }

        // Right and bottom are exclusive, hence the + 1: a single pixel at (3, 5) gives a 1 x 1
        // rectangle.
        return right < 0 ? juce::Rectangle<int>() : juce::Rectangle<int>::leftTopRightBottom (left, top, right + 1, bottom + 1);
    }
}

juce::Rectangle<int> inkBounds (const juce::Image& image, int alphaThreshold)
{
    return boundsWhere (image.getWidth(), image.getHeight(),
                        [&] (int x, int y) { return image.getPixelAt (x, y).getAlpha() > alphaThreshold; });
}

juce::Rectangle<int> differenceBounds (const juce::Image& a, const juce::Image& b)
{
    return boundsWhere (a.getWidth(), a.getHeight(),
                        [&] (int x, int y) { return a.getPixelAt (x, y).getARGB() != b.getPixelAt (x, y).getARGB(); });
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    // The sizes are compared first because differenceBounds scans just the area of a.
    return a.getBounds() == b.getBounds() && differenceBounds (a, b).isEmpty();
}

juce::Colour mostOpaquePixel (const juce::Image& image)
{
    juce::Colour best = juce::Colours::transparentBlack;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > best.getAlpha())
                best = image.getPixelAt (x, y);

    return best;
}

ScopedTheme::ScopedTheme (int theme)
{
    merok::ui::softTheme() = true;
    merok::ui::themeId() = theme;
    merok::ui::applyThemePalette();
}

ScopedTheme::~ScopedTheme()
{
    // Puts back fixed values, not those found at construction, so two of these must not overlap.
    merok::ui::softTheme() = false;
    merok::ui::themeId() = 0;
    merok::ui::applyThemePalette();
    merok::ui::themeId() = -1;
}

} // namespace ardix::test
