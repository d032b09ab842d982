/*
 * Makes pictures at a chosen scale, either by running a paint function on a fresh image or by
 * taking a snapshot of a component.
 */
#include "GalleryRender.h"

namespace gallery
{

juce::Image paintedImage (int w, int h, float scale, const std::function<void (juce::Graphics&)>& paint)
{
    // Starts fully transparent; a width of 380 at scale 1.45 gives 551 pixels.
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) w * scale), juce::roundToInt ((float) h * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    paint (g);
    return image;
}

juce::Image snapshotOf (juce::Component& component, float scale)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, scale);
}

} // namespace gallery
