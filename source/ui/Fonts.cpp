#include "Fonts.h"
#include "FallbackTypeface.h"
#include "SurfacePainters.h"
#include "settings/ThemeState.h"

#include <BinaryData.h>

namespace merok::ui
{

namespace
{
    /** The symbol face every suite face falls back to for characters it lacks. */
    struct SymbolFace
    {
        juce::Typeface::Ptr face = juce::Typeface::createSystemTypefaceFor (BinaryData::DejaVuSansBold_ttf,
                                                                             (size_t) BinaryData::DejaVuSansBold_ttfSize);
        FontFileInfo info = readFontFileInfo (BinaryData::DejaVuSansBold_ttf, (size_t) BinaryData::DejaVuSansBold_ttfSize);
    };

    /** An embedded face, null when the system cannot create it; wrapped with the symbol face
        when both can be read. */
    juce::Typeface::Ptr embeddedFace (const char* data, int size, const SymbolFace& symbols)
    {
        auto face = juce::Typeface::createSystemTypefaceFor (data, (size_t) size);

        if (face == nullptr || symbols.face == nullptr || ! symbols.info.isValid())
            return face;

        auto info = readFontFileInfo (data, (size_t) size);

        if (! info.isValid())
            return face;

        return new FallbackTypeface (face, std::move (info), symbols.face, symbols.info);
    }
}

Fonts::Fonts()
{
    const SymbolFace symbols;
    cinzel      = embeddedFace (BinaryData::CinzelMedium_ttf, BinaryData::CinzelMedium_ttfSize, symbols);
    doto        = embeddedFace (BinaryData::DotoBold_ttf,     BinaryData::DotoBold_ttfSize,     symbols);
    nunitoXBold = embeddedFace (BinaryData::NunitoXBold_ttf,  BinaryData::NunitoXBold_ttfSize,  symbols);
    nunitoSemi  = embeddedFace (BinaryData::NunitoSemi_ttf,   BinaryData::NunitoSemi_ttfSize,   symbols);
    interSemi   = embeddedFace (BinaryData::InterSemi_ttf,    BinaryData::InterSemi_ttfSize,    symbols);
    interMedium = embeddedFace (BinaryData::InterMedium_ttf,  BinaryData::InterMedium_ttfSize,  symbols);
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
