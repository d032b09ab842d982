#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace merok::ui
{

// The arithmetic of the zoomable editor: the window is the content's design size x 0.8 x zoom.
// Pure functions. [message thread]

/** The window shows the content at 0.8 of its design size at zoom 1.0. */
inline constexpr float windowScale = 0.8f;

/** Zoom limits of the editor. */
inline constexpr float minZoom = 0.7f;
inline constexpr float maxZoom = 1.8f;

/** The zoom menu's entries, in percent. */
inline constexpr std::array<int, 6> zoomMenuPercents { 70, 85, 100, 120, 145, 170 };

/** The corner area, in pixels from the right and bottom edges, where a right click opens the zoom menu. */
inline constexpr int zoomCornerSize = 28;

/** The window size for a zoom: design size x 0.8 x zoom, each rounded to the nearest integer. */
juce::Point<int> windowSizeFor (float zoom, int baseWidth, int baseHeight) noexcept;

/** The zoom kept in the saved state as the editor opens with it: 1.0 when absent, not a number
    or not finite; else limited to 0.7 .. 1.8. Accepts the text a loaded state holds. */
float storedZoom (const juce::var& value) noexcept;

/** The zoom button's next step: 1.0 -> 1.2 -> 1.45 -> 0.85 -> 1.0; any other zoom goes to 1.0. */
float nextZoomStep (float zoom) noexcept;

/** The zoom button's text: the percentage, rounded, then "%" ("120%"). */
juce::String zoomButtonText (float zoom);

/** True when a zoom menu entry (in percent) is the current zoom, within 2 points. */
bool zoomEntryTicked (float zoom, int percent) noexcept;

/** True when a point (editor coordinates) lies in the bottom-right corner of the zoom menu. */
bool inZoomCorner (juce::Point<int> point, int editorWidth, int editorHeight) noexcept;

/** The corner zoom menu: a header in the language, then the six entries (ids 1..6), the
    current one ticked. */
juce::PopupMenu zoomMenu (float zoom, bool french);

} // namespace merok::ui
