#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <memory>

namespace merok::ui
{

/** The suite's six embedded typefaces, created once per process and shared by every editor.
    [message thread] only, like everything that paints.

    The shared instance is created by the first drawing call that needs a font (get()), so a
    font may be asked for before any Ref exists; it is deleted, together with the brushed-metal
    tile, when the last Ref goes. */
struct Fonts
{
    /** Creates the faces from the embedded data, in this order; a face the system cannot
        create stays null and make() falls back to a named family for it. */
    Fonts();

    juce::Typeface::Ptr cinzel;       ///< Cinzel Medium: serif brand face
    juce::Typeface::Ptr doto;         ///< Doto Bold: dot-matrix display digits
    juce::Typeface::Ptr nunitoXBold;  ///< Nunito ExtraBold: display face (titles, buttons)
    juce::Typeface::Ptr nunitoSemi;   ///< Nunito SemiBold: text face (menus, tooltips, links)
    juce::Typeface::Ptr interSemi;    ///< Inter SemiBold: display face of the plain look
    juce::Typeface::Ptr interMedium;  ///< Inter Medium: text face of the plain look

    /** A font of that face at that height; with no face, the fallback family in bold
        ("Segoe UI" for the display and text faces, "Georgia" for Cinzel, "Consolas" for Doto). */
    static juce::Font make (const juce::Typeface::Ptr& face, float height, const char* fallbackName);

    /** The shared instance; null before first use and after the last Ref is released. */
    static std::unique_ptr<Fonts>& slot();

    /** The shared instance, created on first use. */
    static Fonts& get();

    /** Count of live Ref handles. */
    static int& users();

    /** Keeps the shared faces alive while it exists. The look-and-feel and the editor shell
        each hold one. */
    class Ref
    {
    public:
        Ref();
        Ref (const Ref&);
        Ref& operator= (const Ref&) = default;
        ~Ref();
    };
};

/** The height a nominal height h is drawn at with soft theming on, h + clamp ((19 - h) * 0.42, 0,
    3), worked out at compile time and rounded once (12 -> 14.94f): for sizes fixed in the code
    of a face that is always drawn themed. */
constexpr float softLiftedHeight (double nominal) noexcept
{
    return (float) (nominal + std::clamp ((19.0 - nominal) * 0.42, 0.0, 3.0));
}

/** The height a nominal height h is drawn at: with soft theming on, h + clamp ((19 - h) * 0.42,
    0, 3) (12 -> 14.94, 14 -> 16.1, 19 and more unchanged); h itself with soft theming off. */
float liftedHeight (float nominal) noexcept;

// Fonts at the height they are drawn (no lift applied: pass liftedHeight (h) for a nominal h).
/** Display face: Nunito ExtraBold (Inter SemiBold with soft theming off); fallback "Segoe UI". */
juce::Font displayFont (float height);
/** Text face: Nunito SemiBold (Inter Medium with soft theming off); fallback "Segoe UI". */
juce::Font textFont (float height);
/** Cinzel Medium; fallback "Georgia". */
juce::Font cinzelFont (float height);
/** Doto Bold; fallback "Consolas". */
juce::Font dotoFont (float height);

} // namespace merok::ui
