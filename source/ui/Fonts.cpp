/*
 * Builds six typefaces from embedded font data, gives each a chain of fallback faces, and hands
 * out fonts at a requested height. get() fills a shared slot on demand, and the count kept by the
 * Ref handles decides when that slot is emptied again. The font functions at the end ask
 * softTheme() on every call, so a theme switch takes effect at the next paint without reloading
 * anything. Slot and count are plain statics without a lock, which is why everything here belongs
 * to one thread.
 */
#include "Fonts.h"
#include "FallbackTypeface.h"
#include "SurfacePainters.h"
#include "settings/ThemeState.h"

#include <BinaryData.h>

namespace merok::ui
{

namespace
{
    FallbackTypeface::Face faceFrom (const char* data, int size)
    {
        return { juce::Typeface::createSystemTypefaceFor (data, (size_t) size), readFontFileInfo (data, (size_t) size) };
    }

    bool usable (const FallbackTypeface::Face& face) { return face.typeface != nullptr && face.info.isValid(); }

    /** An embedded face (latin subset), null when the system cannot create it. The same
        family's latin-ext subset and the symbol face draw what it lacks, when they load. */
    juce::Typeface::Ptr embeddedFace (const char* data, int size, const char* extData, int extSize,
                                      const FallbackTypeface::Face& symbols)
    {
        auto face = faceFrom (data, size);

        // A typeface that was created but whose file info is not valid is still returned, only
        // without fallbacks. A null one goes back as null, and make() deals with it.
        if (! usable (face))
            return face.typeface;

        std::vector<FallbackTypeface::Face> fallbacks;

        // The family's own extension comes before the symbol face. One that fails to load is left
        // out, so the list holds usable faces only.
        for (auto& fallback : { faceFrom (extData, extSize), symbols })
            if (usable (fallback))
                fallbacks.push_back (fallback);

        if (fallbacks.empty())
            return face.typeface;

        return new FallbackTypeface (std::move (face), std::move (fallbacks));
    }
}

Fonts::Fonts()
{
    using namespace BinaryData;
    // Loaded once and passed to all six calls, so the families share one symbol typeface.
    const auto symbols = faceFrom (DejaVuSansBold_ttf, DejaVuSansBold_ttfSize);
    cinzel      = embeddedFace (CinzelMedium_ttf, CinzelMedium_ttfSize, CinzelMediumExt_ttf, CinzelMediumExt_ttfSize, symbols);
    doto        = embeddedFace (DotoBold_ttf,     DotoBold_ttfSize,     DotoBoldExt_ttf,     DotoBoldExt_ttfSize,     symbols);
    nunitoXBold = embeddedFace (NunitoXBold_ttf,  NunitoXBold_ttfSize,  NunitoXBoldExt_ttf,  NunitoXBoldExt_ttfSize,  symbols);
    nunitoSemi  = embeddedFace (NunitoSemi_ttf,   NunitoSemi_ttfSize,   NunitoSemiExt_ttf,   NunitoSemiExt_ttfSize,   symbols);
    interSemi   = embeddedFace (InterSemi_ttf,    InterSemi_ttfSize,    InterSemiExt_ttf,    InterSemiExt_ttfSize,    symbols);
    interMedium = embeddedFace (InterMedium_ttf,  InterMedium_ttfSize,  InterMediumExt_ttf,  InterMediumExt_ttfSize,  symbols);
}

juce::Font Fonts::make (const juce::Typeface::Ptr& face, float height, const char* fallbackName)
{
    if (face != nullptr)
        return juce::Font (face).withHeight (height);

    return juce::Font (juce::String (fallbackName != nullptr ? fallbackName : ""), "Bold", height);
}

std::unique_ptr<Fonts>& Fonts::slot()
{
    static std::unique_ptr<Fonts> shared;
    return shared;
}

Fonts& Fonts::get()
{
    auto& shared = slot();

    // Tested on each call, because the last Ref may have emptied the slot since. Don't keep the
    // returned reference beyond the life of a Ref.
    if (shared == nullptr)
        shared = std::make_unique<Fonts>();

    return *shared;
}

int& Fonts::users()
{
    static int count = 0;
    return count;
}

Fonts::Ref::Ref()             { ++users(); }
// A copy will count down in its own destructor, so it has to count up here. Assignment leaves the
// count alone, as both sides are already counted.
Fonts::Ref::Ref (const Ref&)  { ++users(); }

Fonts::Ref::~Ref()
{
    jassert (users() > 0);

    if (--users() == 0)
    {
        slot().reset();
        brushedTileSlot() = juce::Image();
    }
}

float liftedHeight (float nominal) noexcept
{
    if (! softTheme())
        return nominal;

    // The limits work at both ends: 10 gives 9 * 0.42 = 3.78, cut to 3, so 13; 24 gives -2.1,
    // raised to 0, so large text never shrinks.
    return nominal + juce::jlimit (0.0f, 3.0f, (19.0f - nominal) * 0.42f);
}

juce::Font displayFont (float height)
{
    auto& fonts = Fonts::get();
    return Fonts::make (softTheme() ? fonts.nunitoXBold : fonts.interSemi, height, "Segoe UI");
}

juce::Font textFont (float height)
{
    auto& fonts = Fonts::get();
    return Fonts::make (softTheme() ? fonts.nunitoSemi : fonts.interMedium, height, "Segoe UI");
}

juce::Font cinzelFont (float height) { return Fonts::make (Fonts::get().cinzel, height, "Georgia"); }
juce::Font dotoFont (float height)   { return Fonts::make (Fonts::get().doto, height, "Consolas"); }

} // namespace merok::ui
