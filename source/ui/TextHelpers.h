#pragma once

#include <juce_graphics/juce_graphics.h>

namespace merok::ui
{

/** A string from UTF-8 bytes, for the literals that hold letters beyond ASCII. */
inline juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }

/** Upper-case that also capitalises the French accented letters (éclat -> ÉCLAT, cœur -> CŒUR). */
juce::String upper (const juce::String& text);

/** Draws one line of text with the context's current font and colour, glyph i moved right by
    i * spacing. Horizontally placed by the justification (centred, right, else left); the
    font's ascent-to-descent box is centred vertically in the area. Lays out on every call:
    meant for short labels. An empty text draws nothing. */
void drawSpaced (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                 juce::Justification justification, float spacing);

/** The width drawSpaced takes for that text in that font. */
float spacedWidth (const juce::Font& font, const juce::String& text, float spacing);

} // namespace merok::ui
