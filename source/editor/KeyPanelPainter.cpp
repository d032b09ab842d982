#include "KeyPanelPainter.h"

#include "KeyLogoWord.h"
#include "KeyPanelText.h"
#include "settings/ColourRoles.h"
#include "settings/ThemePalette.h"
#include "settings/ThemeState.h"
#include "ui/ArdixMark.h"
#include "ui/Fonts.h"
#include "ui/SurfacePainters.h"
#include "ui/TextHelpers.h"

namespace merok
{

namespace vx = ui::vx;
using Rect = juce::Rectangle<float>;

namespace
{
    juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }
    float smoothstep (float x) noexcept { return x * x * (3.0f - 2.0f * x); }
    float clamp01 (float x) noexcept { return juce::jlimit (0.0f, 1.0f, x); }

    const auto centred = juce::Justification::centred;
    const auto left = juce::Justification::centredLeft;
    const auto right = juce::Justification::centredRight;

    juce::Colour black (juce::uint8 alpha) { return juce::Colours::black.withAlpha (alpha); }
    juce::Colour white (juce::uint8 alpha) { return juce::Colours::white.withAlpha (alpha); }
    juce::Colour placeholderColour() { return vx::muted.withAlpha ((juce::uint8) 0x80); }

    const juce::String dash = utf8 ("\xe2\x80\x94");

    /** Text in a face at a height, in a colour, as one line with an ellipsis when too long. */
    void text (juce::Graphics& g, const juce::String& s, const juce::Font& font, juce::Colour colour,
               Rect area, juce::Justification justification)
    {
        g.setFont (font);
        g.setColour (colour);
        g.drawText (s, area, justification, true);
    }

    /** Letter-spaced text. */
    void spaced (juce::Graphics& g, const juce::String& s, const juce::Font& font, juce::Colour colour,
                 Rect area, juce::Justification justification, float spacing)
    {
        g.setFont (font);
        g.setColour (colour);
        ui::drawSpaced (g, s, area, justification, spacing);
    }

    /** A box sunk into the plate: dark fill, dark rim, shadow along the top, light along the bottom. */
    void paintWell (juce::Graphics& g, Rect r)
    {
        g.setColour (vx::well);
        g.fillRoundedRectangle (r, 8.0f);
        g.setColour (black (0xbf));
        g.drawRoundedRectangle (r.getX() + 0.5f, r.getY() + 0.5f, juce::jmax (r.getWidth() - 1.0f, 0.0f), r.getHeight() - 1.0f, 8.0f, 1.2f);
        g.setColour (black (0x80));
        g.fillRect (Rect (r.getX() + 8.0f, r.getY() + 1.4f, r.getWidth() - 16.0f, 1.2f));
        g.setColour (white (0x24));
        g.fillRect (Rect (r.getX() + 8.0f, r.getBottom() - 2.4f, r.getWidth() - 16.0f, 1.2f));
    }

    /** The label at the top left of a box. */
    void boxLabel (juce::Graphics& g, const juce::String& s, Rect area)
    {
        spaced (g, s, ui::displayFont (14.94f), vx::muted, area, left, 1.6f);
    }

    int currentTheme() { return ui::softTheme() ? ui::themeId() : 0; }

    /** T: the tuning box's width; the confidence box starts at T + 364. */
    float confidenceBoxOffset (float W) { return (float) (((int) W - 404) / 2); }

    //==============================================================================
    void paintBackground (juce::Graphics& g, float W, float H)
    {
        ui::fillMetal (g, { 0, 0, W, H }, 0.0f, ui::themed (0xff2b2c30), ui::themed (0xff1a1b1e), 0.9f);
        ui::paintThemeBackdrop (g, { 0, 0, W, H });
    }

    void paintHeaderBand (juce::Graphics& g, float W)
    {
        ui::fillMetal (g, { 0, 0, W, 64 }, 0.0f, ui::themed (0xff3a3b40), ui::themed (0xff26272b), 1.0f);
        g.setColour (black (0xcc));
        g.fillRect (Rect (0, 62.5f, W, 1.5f));
        g.setColour (white (0x29));
        g.fillRect (Rect (0, 64, W, 1.2f));

        const juce::String brand = "ARDIX ACOUSTICS";
        const auto word = ui::upper ("Key");
        const auto brandFont = ui::displayFont (15.81f);
        const auto wordFont = ui::displayFont (32.0f);
        const float column = juce::jmax (ui::spacedWidth (brandFont, brand, 3.4f), ui::spacedWidth (wordFont, word, 2.4f), 0.0f);

        spaced (g, brand, brandFont, vx::text2, { 24, 4, column, 16 }, centred, 3.4f);
        spaced (g, word, wordFont, black (0xcc), { 24, 18.5f, column, 36 }, centred, 2.4f);
        spaced (g, word, wordFont, vx::text.withAlpha (1.0f), { 24, 20, column, 36 }, centred, 2.4f);
    }

    void paintLogo (juce::Graphics& g, float W, float wordMorph)
    {
        // The mark, morphing into the picture while the logo is hovered. Both stay within the
        // header's middle: a transparency layer then needs no more than that area.
        const float a = smoothstep (clamp01 (2.5f * wordMorph));
        const juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (Rect (W / 2.0f - 64.0f, 0.0f, 128.0f, 64.0f).toNearestInt());

        if (a < 0.999f)
        {
            g.beginTransparencyLayer (1.0f - a);
            const juce::Colour ink = juce::Colours::white;
            ui::paintArdixMark (g, W / 2.0f, 32.0f, 40.0f, 3.0f, &ink, {}, nullptr);
            g.endTransparencyLayer();
        }

        if (a > 0.001f)
        {
            g.beginTransparencyLayer (a);
            g.setColour (juce::Colours::white);
            keylogo::paintLogoWord (g, W / 2.0f, 32.0f, wordMorph);
            g.endTransparencyLayer();
        }
    }

    void paintNameLevel (juce::Graphics& g, const PanelReadings& r, bool french, float W)
    {
        spaced (g, french ? "CETTE PISTE S'APPELLE" : "THIS TRACK IS CALLED", ui::displayFont (15.23f), vx::text2,
                { 0, 74, W, 18 }, centred, 2.0f);

        const float level = keytext::levelFraction (r.inputPeak);
        g.setColour (vx::accent.withAlpha (0.55f * level + 0.12f));
        g.drawRoundedRectangle (25.5f, 97.5f, juce::jmax (W - 51.0f, 0.0f), 53.0f, 7.0f, 1.3f);

        // The level meter: a faint track, then the level in amber rising to red.
        g.setColour (white (0x12));
        g.fillRoundedRectangle (42, 142, W - 84, 3, 1.5f);
        juce::ColourGradient gradient (vx::accentDark.brighter (0.4f), 42, 0, vx::rec, 42 + (W - 84), 0, false);
        gradient.addColour (0.7, vx::accent);
        g.setGradientFill (gradient);
        g.fillRoundedRectangle (42, 142, juce::jmax (level * (W - 84), 0.0f), 3, 1.5f);
    }

    void paintPlate (juce::Graphics& g, float W, float H)
    {
        g.setColour (black (0x73));
        g.fillRoundedRectangle (16, 169, W - 32, 236, 12);
        ui::fillMetal (g, { 16, 166, W - 32, 236 }, 12.0f, vx::plateHi, vx::plateLo, 1.0f);

        if (const int theme = currentTheme(); theme == 1 || theme == 3)
        {
            // The dark themes' backdrop shows through the plate.
            const juce::Graphics::ScopedSaveState saved (g);
            juce::Path plate;
            plate.addRoundedRectangle (16, 166, W - 32, 236, 12);
            g.reduceClipRegion (plate);
            g.beginTransparencyLayer (0.7f);
            ui::paintThemeBackdrop (g, { 0, 0, W, H });
            g.endTransparencyLayer();
        }

        g.setColour (black (0xbf));
        g.drawRoundedRectangle (16.5f, 166.5f, juce::jmax (W - 33.0f, 0.0f), 235.0f, 12.0f, 1.2f);
        g.setColour (white (0x47));
        g.fillRect (Rect (28, 167.4f, W - 56, 1.2f));
        g.setColour (black (0x59));
        g.fillRect (Rect (28, 399.6f, W - 56, 1.2f));

        for (auto centre : { juce::Point<float> (27, 177), { W - 27, 177 }, { 27, 391 }, { W - 27, 391 } })
            ui::drawScrew (g, centre);
    }

    void paintKeyWindow (juce::Graphics& g, const PanelReadings& r, bool french)
    {
        boxLabel (g, french ? utf8 ("TONALIT\xc3\x89") : juce::String ("KEY"), { 54, 194, 272, 16 });

        if (r.keyCode < 0)
        {
            text (g, dash, ui::displayFont (64), placeholderColour(), { 40, 210, 300, 96 }, centred);
            text (g, french ? utf8 ("En \xc3\xa9" "coute\xe2\x80\xa6") : utf8 ("Listening\xe2\x80\xa6"),
                  ui::displayFont (17.84f), vx::text2, { 40, 310, 300, 24 }, centred);
            if (! r.playsWithoutTransport)
                text (g, french ? "lance la lecture" : "press play", ui::textFont (16.1f), vx::muted, { 40, 336, 300, 20 }, centred);
            return;
        }

        text (g, keytext::relativeKey (r.keyCode, french), ui::textFont (15.52f), vx::muted, { 54, 194, 272, 16 }, right);
        text (g, keytext::tonicName (r.keyCode, french), ui::displayFont (french ? 70.0f : 86.0f), vx::accent, { 40, 208, 300, 96 }, centred);
        spaced (g, keytext::modeName (r.keyCode, french), ui::displayFont (21), vx::text, { 40, 304, 300, 26 }, centred, 3.0f);

        g.setFont (ui::textFont (16.68f));
        g.setColour (vx::text2);
        g.drawFittedText (keytext::scaleNotes (r.keyCode, french), { 52, 336, 276, 24 }, centred, 1, 0.8f);
    }

    void paintChordScreen (juce::Graphics& g, const PanelReadings& r, bool french, float W)
    {
        const float R = W - 420;

        boxLabel (g, french ? utf8 ("ACCORD JOU\xc3\x89") : juce::String ("CHORD NOW"), { 366, 194, R, 16 });

        if (r.chordCode < 0)
        {
            text (g, dash, ui::displayFont (44), placeholderColour(), { 366, 208, juce::jmax (R, 0.0f), 64 }, left);
            return;
        }

        text (g, keytext::chordName (r.chordCode, r.keyCode, french), ui::displayFont (50), vx::text,
              { 366, 208, juce::jmax (R - 120, 0.0f), 64 }, left);

        if (r.keyCode < 0)
            return;

        const float d = juce::jmin (R, 120.0f);
        const float x = 366 + R - d;
        const bool borrowed = keytext::scaleDegree (r.chordCode, r.keyCode) < 0;

        text (g, keytext::degreeNumeral (r.chordCode, r.keyCode), ui::displayFont (40), borrowed ? vx::warm : vx::accent,
              { x, 208, d, 48 }, right);
        text (g, keytext::degreeCaption (borrowed, french), ui::textFont (15.23f), vx::muted, { x, 256, d, 16 }, right);
    }

    void paintTuning (juce::Graphics& g, const PanelReadings& r, bool french, float T)
    {
        boxLabel (g, french ? "ACCORDAGE" : "TUNING", { 366, 298, T - 28, 16 });

        const bool hasKey = r.keyCode >= 0;
        if (hasKey)
            text (g, keytext::tuningOffset (r.tuningCents, french), ui::displayFont (34), vx::text, { 352, 312, T, 44 }, centred);
        else
            text (g, dash, ui::displayFont (34), placeholderColour(), { 352, 312, T, 44 }, centred);

        text (g, keytext::tuningReference (hasKey, r.tuningCents, french), ui::textFont (15.81f), vx::text2, { 352, 354, T, 20 }, centred);
    }

    void paintConfidence (juce::Graphics& g, const PanelReadings& r, bool french, float X, float C)
    {
        boxLabel (g, french ? "CONFIANCE" : "CONFIDENCE", { X + 14, 298, C - 28, 16 });

        const bool hasKey = r.keyCode >= 0;
        const float q = std::isfinite (r.keyConfidence) ? clamp01 (r.keyConfidence) : 0.0f;

        if (hasKey)
            text (g, keytext::confidencePercent (q), ui::displayFont (34), vx::text, { X, 312, C, 44 }, centred);
        else
            text (g, dash, ui::displayFont (34), placeholderColour(), { X, 312, C, 44 }, centred);

        if (hasKey)
        {
            g.setColour (q < 0.5f ? vx::warm : vx::accent);
            g.fillRoundedRectangle (X + 18, 362, juce::jmax ((C - 36) * q, 0.0f), 5, 2.5f);
        }
    }

    void paintBeatRow (juce::Graphics& g, const PanelReadings& r, bool french, float W)
    {
        // The lamp: lit amber while a controller drives the module, dark grey otherwise.
        if (r.beatActive)
        {
            g.setColour (vx::accent.withAlpha ((juce::uint8) 0x40));
            g.fillEllipse (28, 422, 20, 20);
            g.setGradientFill (juce::ColourGradient (vx::accent.brighter (0.5f), 38, 426, vx::accent.darker (0.3f), 38, 438, false));
        }
        else
        {
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xff47484c), 36.2f, 428.4f, juce::Colour (0xff26272a), 38, 438, true));
        }
        g.fillEllipse (32, 426, 12, 12);
        g.setColour (black (0x99));
        g.drawEllipse (32, 426, 12, 12, 1.0f);

        const Rect area { 56, 412, juce::jmax (W - 88, 0.0f), 40 };

        if (r.beatActive)
        {
            spaced (g, french ? "MODULE PROD DE OSTREL" : "OSTREL BEAT MODULE", ui::displayFont (15.52f), vx::text, area, left, 1.4f);
            text (g, keytext::filterSummary (r.beatHighPassHz, r.beatLowPassHz, french), ui::displayFont (18.42f), vx::accent, area, right);
            return;
        }

        g.setFont (ui::textFont (16.1f));
        g.setColour (vx::text2);
        g.drawFittedText (keytext::pickThisTrack (r.linkName, french), area.toNearestInt(), left, 1, 0.85f);
    }

    void paintFooterText (juce::Graphics& g, const PanelReadings& r, float W, float H)
    {
        text (g, keytext::footer (r.linkName), ui::displayFont (15.52f), vx::text2, { 0, H - 26, W, 26 }, centred);
    }
}

void paintKeyPanelStatic (juce::Graphics& g, float W, float H)
{
    const float T = confidenceBoxOffset (W);
    const float X = T + 364, C = W - T - 404;

    paintBackground (g, W, H);
    paintHeaderBand (g, W);
    paintWell (g, { 24, 96, W - 48, 56 });   // the name box
    paintPlate (g, W, H);
    paintWell (g, { 40, 186, 300, 196 });    // key window
    paintWell (g, { 352, 186, W - 392, 92 });   // chord
    paintWell (g, { 352, 290, T, 92 });      // tuning
    paintWell (g, { X, 290, C, 92 });        // confidence, and its bar's track
    g.setColour (white (0x14));
    g.fillRoundedRectangle (X + 18, 362, C - 36, 5, 2.5f);
    paintWell (g, { 16, 412, W - 32, 40 });  // beat row

    g.setColour (ui::themed (0xff0e0f11));   // footer
    g.fillRect (Rect (0, H - 26, W, 26));
    g.setColour (juce::Colours::black);
    g.fillRect (Rect (0, H - 26, W, 1.5f));
}

void paintKeyPanelReadings (juce::Graphics& g, const PanelReadings& r, bool french, float wordMorph, float W, float H)
{
    const float T = confidenceBoxOffset (W);

    paintLogo (g, W, wordMorph);
    paintNameLevel (g, r, french, W);
    paintKeyWindow (g, r, french);
    paintChordScreen (g, r, french, W);
    paintTuning (g, r, french, T);
    paintConfidence (g, r, french, T + 364, W - T - 404);
    paintBeatRow (g, r, french, W);
    paintFooterText (g, r, W, H);
}

void paintKeyPanel (juce::Graphics& g, const PanelReadings& r, bool french, float wordMorph, float W, float H)
{
    paintKeyPanelStatic (g, W, H);
    paintKeyPanelReadings (g, r, french, wordMorph, W, H);
}

} // namespace merok
