/*
 * Draws the key panel in two layers, both placed by the rectangles of a PanelLayout. The static
 * layer lays down the metal, the plate and the sunken boxes; the readings layer writes texts,
 * meter, bar and lamp over them from a PanelReadings. The readings layer erases nothing, so it
 * needs a fresh static layer beneath it on each repaint, or old text would stay under the new. A
 * keyCode or chordCode below 0 means that there is no reading, and brings up a dash or a waiting
 * text instead. Computed strings come from keytext, while fixed labels are picked here by
 * language.
 */
#include "KeyPanelPainter.h"

#include "KeyLogoWord.h"
#include "KeyPanelText.h"
#include "PanelType.h"
#include "settings/ColourRoles.h"
#include "settings/ThemePalette.h"
#include "settings/ThemeState.h"
#include "ui/ArdixMark.h"
#include "ui/Easing.h"
#include "ui/Fonts.h"
#include "ui/SurfacePainters.h"
#include "ui/TextHelpers.h"

namespace merok
{

namespace vx = ui::vx;
namespace type = paneltype;
using Rect = juce::Rectangle<float>;

namespace
{
    using ui::clamp01;
    using ui::smoothstep;
    using ui::utf8;

    const auto centred = juce::Justification::centred;
    const auto left = juce::Justification::centredLeft;
    const auto right = juce::Justification::centredRight;

    // Alpha counts from 0 to 255 here, so 0xcc is 80 % opaque. The uint8 parameter also selects
    // the withAlpha overload that takes bytes, not the one that takes a fraction from 0 to 1.
    juce::Colour black (juce::uint8 alpha) { return juce::Colours::black.withAlpha (alpha); }
    juce::Colour white (juce::uint8 alpha) { return juce::Colours::white.withAlpha (alpha); }
    // The cast is needed: a plain int literal would be ambiguous between the uint8 and the float
    // overload of withAlpha.
    juce::Colour placeholderColour() { return vx::muted.withAlpha ((juce::uint8) 0x80); }

    // Stands in for a value while there is no key or chord to show.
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

    /** A box sunk into the plate. */
    void paintWell (juce::Graphics& g, Rect r)
    {
        // The bevel comes after the fill and with the same radius of 8, so its edge lies on top of
        // the well's colour.
        g.setColour (vx::well);
        g.fillRoundedRectangle (r, 8.0f);
        ui::drawBevel (g, r, 8.0f, ui::sunkBevel());
    }

    /** The label at the top left of a box. */
    void boxLabel (juce::Graphics& g, const juce::String& s, Rect area)
    {
        spaced (g, s, ui::displayFont (type::boxLabel), vx::muted, area, left, 1.6f);
    }

    // The theme's number counts only while a soft theme is on; otherwise the result is 0, and
    // paintPlate leaves out its backdrop.
    int currentTheme() { return ui::softTheme() ? ui::themeId() : 0; }

    //==============================================================================
    void paintBackground (juce::Graphics& g, const PanelLayout& l)
    {
        // Covers the whole design area, so it has to be painted before everything else.
        const Rect all { 0, 0, l.width, l.height };
        ui::fillMetal (g, all, 0.0f, ui::themed (0xff2b2c30), ui::themed (0xff1a1b1e), 0.9f);
        ui::paintThemeBackdrop (g, all);
    }

    void paintHeaderBand (juce::Graphics& g, const PanelLayout::Header& h)
    {
        ui::fillMetal (g, h.band, 0.0f, ui::themed (0xff3a3b40), ui::themed (0xff26272b), 1.0f);
        g.setColour (black (0xcc));
        g.fillRect (h.shadowLine);
        g.setColour (white (0x29));
        g.fillRect (h.lightLine);

        // Brand and product word are centred on each other in a column as wide as the wider of the
        // two. The layout gives both lines a width of 0, because the width depends on the fonts,
        // which are known only here.
        const juce::String brand = "ARDIX ACOUSTICS";
        const auto word = ui::upper ("Key");
        const auto brandFont = ui::displayFont (type::brand);
        const auto wordFont = ui::displayFont (type::productWord);
        // The letter spacings 3.4 and 2.4 must match those passed to spaced() below, or the
        // measured column would not fit the drawn text.
        const float column = juce::jmax (ui::spacedWidth (brandFont, brand, 3.4f), ui::spacedWidth (wordFont, word, 2.4f), 0.0f);
        const auto wordArea = h.productWord.withWidth (column);

        spaced (g, brand, brandFont, vx::text2, h.brandLine.withWidth (column), centred, 3.4f);
        // The dark copy sits at y 18.5, 1.5 units above the word at y 20, and goes first so that
        // the word covers all but its upper edge.
        spaced (g, word, wordFont, black (0xcc), wordArea.withY (h.productWordShadowY), centred, 2.4f);
        spaced (g, word, wordFont, vx::text.withAlpha (1.0f), wordArea, centred, 2.4f);
    }

    void paintLogo (juce::Graphics& g, const PanelLayout::Header& h, float wordMorph)
    {
        // The mark, morphing into the picture while the logo is hovered. Both stay within the
        // header's middle: a transparency layer then needs no more than that area.
        const float a = smoothstep (clamp01 (2.5f * wordMorph));
        // Restores the clip on return; without it, the sections painted after the logo would be
        // cut to the logo's area.
        const juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (h.logoArea.toNearestInt());

        // The mark fades out as the word fades in, with opacities that add up to 1. The factor 2.5
        // completes the fade at a wordMorph of 0.4; from there on only the word is drawn, and it
        // still receives the raw wordMorph for the rest of its movement. The limits 0.999 and
        // 0.001 save a transparency layer that would show nothing.
        if (a < 0.999f)
        {
            // The layer fades the finished mark as one picture. Fading its shapes one by one would
            // let overlapping parts show through each other.
            g.beginTransparencyLayer (1.0f - a);
            const juce::Colour ink = juce::Colours::white;
            ui::paintArdixMark (g, h.logoCentre.x, h.logoCentre.y, h.logoSize, 3.0f, &ink, {}, nullptr);
            g.endTransparencyLayer();
        }

        if (a > 0.001f)
        {
            g.beginTransparencyLayer (a);
            g.setColour (juce::Colours::white);
            keylogo::paintLogoWord (g, h.logoCentre.x, h.logoCentre.y, wordMorph);
            g.endTransparencyLayer();
        }
    }

    void paintNameLevel (juce::Graphics& g, const PanelReadings& r, bool french, const PanelLayout::NameBox& n)
    {
        spaced (g, french ? "CETTE PISTE S'APPELLE" : "THIS TRACK IS CALLED", ui::displayFont (type::caption), vx::text2,
                n.caption, centred, 2.0f);

        // One level drives both the outline and the meter. The outline's opacity runs from 0.12 in
        // silence to 0.67 at full level, so it never vanishes.
        const float level = keytext::levelFraction (r.inputPeak);
        g.setColour (vx::accent.withAlpha (0.55f * level + 0.12f));
        g.drawRoundedRectangle (n.glow, 7.0f, 1.3f);

        // The level meter: a faint track, then the level in amber rising to red.
        const auto& m = n.meter;
        g.setColour (white (0x12));
        g.fillRoundedRectangle (m, 1.5f);
        // The gradient spans the full meter, not the filled part: a colour belongs to a position,
        // and the red end appears only when the level gets there. With the accent at 0.7, a bar
        // filled to 0.7 ends in the plain accent colour.
        juce::ColourGradient gradient (vx::accentDark.brighter (0.4f), m.getX(), 0, vx::rec, m.getX() + m.getWidth(), 0, false);
        gradient.addColour (0.7, vx::accent);
        g.setGradientFill (gradient);
        g.fillRoundedRectangle (m.withWidth (juce::jmax (level * m.getWidth(), 0.0f)), 1.5f);
    }

    void paintPlate (juce::Graphics& g, const PanelLayout& l)
    {
        const auto& p = l.plate;
        // The shadow has the plate's size but lies 3 units lower, so once the metal covers it only
        // a strip below the plate remains visible.
        g.setColour (black (0x73));
        g.fillRoundedRectangle (p.dropShadow, 12);
        ui::fillMetal (g, p.area, 12.0f, vx::plateHi, vx::plateLo, 1.0f);

        if (const int theme = currentTheme(); theme == 1 || theme == 3)
        {
            // The dark themes' backdrop shows through the plate.
            const juce::Graphics::ScopedSaveState saved (g);
            // The backdrop fills a rectangle, so it is clipped to the plate's rounded outline;
            // otherwise it would spill over the corners.
            juce::Path plate;
            plate.addRoundedRectangle (p.area, 12);
            g.reduceClipRegion (plate);
            g.beginTransparencyLayer (0.7f);
            // Painted over the whole panel's rectangle, as in paintBackground, so that the pattern
            // on the plate lines up with the one around it. At 0.7 the plate's metal still shows
            // through.
            ui::paintThemeBackdrop (g, { 0, 0, l.width, l.height });
            g.endTransparencyLayer();
        }

        // Bevel and screws follow the backdrop, which would otherwise veil them.
        ui::drawBevel (g, p.area, 12.0f, ui::raisedBevel());

        for (auto centre : p.screws)
            ui::drawScrew (g, centre);
    }

    void paintKeyWindow (juce::Graphics& g, const PanelReadings& r, bool french, const PanelLayout::KeyWindow& k)
    {
        boxLabel (g, french ? utf8 ("TONALIT\xc3\x89") : juce::String ("KEY"), k.label);

        // Without a key the window shows a dash and the listening text, then leaves, so none of
        // the key texts below is asked for a negative code.
        if (r.keyCode < 0)
        {
            text (g, dash, ui::displayFont (type::keyDash), placeholderColour(), k.placeholder, centred);
            // \x63 is the "c" of the word, escaped so that it does not run on from the escape before it.
            text (g, french ? utf8 ("En \xc3\xa9\x63oute\xe2\x80\xa6") : utf8 ("Listening\xe2\x80\xa6"),
                  ui::displayFont (type::status), vx::text2, k.listening, centred);
            // The hint to start playback is left out when readings can arrive without a running
            // transport.
            if (! r.playsWithoutTransport)
                text (g, french ? "lance la lecture" : "press play", ui::textFont (type::body), vx::muted, k.pressPlay, centred);
            return;
        }

        // Shares the label's rectangle: the label is set at its left, the relative key at its
        // right.
        text (g, keytext::relativeKey (r.keyCode, french), ui::textFont (type::small), vx::muted, k.label, right);
        text (g, keytext::tonicName (r.keyCode, french), ui::displayFont (french ? type::tonicFrench : type::tonic), vx::accent, k.tonic, centred);
        spaced (g, keytext::modeName (r.keyCode, french), ui::displayFont (type::mode), vx::text, k.mode, centred, 3.0f);

        // The seven notes must stay on one line. drawFittedText may squeeze them to 80 % of their
        // width before it shortens them.
        g.setFont (ui::textFont (type::scale));
        g.setColour (vx::text2);
        g.drawFittedText (keytext::scaleNotes (r.keyCode, french), k.scale.toNearestInt(), centred, 1, 0.8f);
    }

    void paintChordScreen (juce::Graphics& g, const PanelReadings& r, bool french, const PanelLayout::ChordBox& c)
    {
        boxLabel (g, french ? utf8 ("ACCORD JOU\xc3\x89") : juce::String ("CHORD NOW"), c.label);

        if (r.chordCode < 0)
        {
            text (g, dash, ui::displayFont (type::chordDash), placeholderColour(), c.placeholder, left);
            return;
        }

        text (g, keytext::chordName (r.chordCode, r.keyCode, french), ui::displayFont (type::chord), vx::text, c.name, left);

        // A chord can be known before the key is. Its name is then shown alone, because a degree
        // has no meaning without a tonic.
        if (r.keyCode < 0)
            return;

        // A root outside the key's scale gives -1. With key 0 and chord 10, the interval of 10 is
        // no step of a major scale, so the numeral reads "bVII" in the warm colour and the caption
        // says borrowed.
        const bool borrowed = keytext::scaleDegree (r.chordCode, r.keyCode) < 0;

        text (g, keytext::degreeNumeral (r.chordCode, r.keyCode), ui::displayFont (type::numeral), borrowed ? vx::warm : vx::accent,
              c.numeral, right);
        text (g, keytext::degreeCaption (borrowed, french), ui::textFont (type::caption), vx::muted, c.caption, right);
    }

    void paintTuning (juce::Graphics& g, const PanelReadings& r, bool french, const PanelLayout::ValueBox& t)
    {
        boxLabel (g, french ? "ACCORDAGE" : "TUNING", t.label);

        const bool hasKey = r.keyCode >= 0;
        if (hasKey)
            text (g, keytext::tuningOffset (r.tuningCents, french), ui::displayFont (type::value), vx::text, t.value, centred);
        else
            text (g, dash, ui::displayFont (type::value), placeholderColour(), t.value, centred);

        // Drawn with or without a key: without one, tuningReference falls back to the plain 440
        // Hz.
        text (g, keytext::tuningReference (hasKey, r.tuningCents, french), ui::textFont (type::brand), vx::text2, t.below, centred);
    }

    void paintConfidence (juce::Graphics& g, const PanelReadings& r, bool french, const PanelLayout::ValueBox& c)
    {
        boxLabel (g, french ? "CONFIANCE" : "CONFIDENCE", c.label);

        const bool hasKey = r.keyCode >= 0;
        // A NaN or infinite confidence counts as 0, so that no invalid width reaches the bar. The
        // percentage is made from the same q, which keeps number and bar in step.
        const float q = std::isfinite (r.keyConfidence) ? clamp01 (r.keyConfidence) : 0.0f;

        if (hasKey)
            text (g, keytext::confidencePercent (q), ui::displayFont (type::value), vx::text, c.value, centred);
        else
            text (g, dash, ui::displayFont (type::value), placeholderColour(), c.value, centred);

        if (hasKey)
        {
            // Exactly 0.5 already takes the accent colour. The fill lies on the track from
            // paintKeyPanelStatic: at 0.87 and a track of 142 units it is about 123.5 wide.
            // Without a key the track stays empty.
            g.setColour (q < 0.5f ? vx::warm : vx::accent);
            g.fillRoundedRectangle (c.below.withWidth (juce::jmax (c.below.getWidth() * q, 0.0f)), 2.5f);
        }
    }

    void paintBeatRow (juce::Graphics& g, const PanelReadings& r, bool french, const PanelLayout::BeatRow& b)
    {
        // The lamp: lit amber while a controller drives the module, dark grey otherwise.
        if (r.beatActive)
        {
            // The glow is the larger circle and goes first, so the lamp painted further down
            // covers its middle.
            g.setColour (vx::accent.withAlpha ((juce::uint8) 0x40));
            g.fillEllipse (b.lampGlow);
            g.setGradientFill (juce::ColourGradient (vx::accent.brighter (0.5f), b.litFrom, vx::accent.darker (0.3f), b.litTo, false));
        }
        else
        {
            // The last argument makes this gradient radial, around a point up and left of the
            // lamp's middle; the lit one runs straight from top to bottom.
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xff47484c), b.darkCentre, juce::Colour (0xff26272a), b.darkEdge, true));
        }
        g.fillEllipse (b.lamp);
        g.setColour (black (0x99));
        g.drawEllipse (b.lamp, 1.0f);

        if (r.beatActive)
        {
            spaced (g, french ? "MODULE PROD DE OSTREL" : "OSTREL BEAT MODULE", ui::displayFont (type::small), vx::text, b.text, left, 1.4f);
            text (g, keytext::filterSummary (r.beatHighPassHz, r.beatLowPassHz, french), ui::displayFont (type::filter), vx::accent, b.text, right);
            return;
        }

        // The link name can be of any length, so the sentence may be squeezed to 85 % before it is
        // shortened.
        g.setFont (ui::textFont (type::body));
        g.setColour (vx::text2);
        g.drawFittedText (keytext::pickThisTrack (r.linkName, french), b.text.toNearestInt(), left, 1, 0.85f);
    }

    void paintFooterText (juce::Graphics& g, const PanelReadings& r, const PanelLayout::Footer& f)
    {
        text (g, keytext::footer (r.linkName), ui::displayFont (type::small), vx::text2, f.band, centred);
    }
}

// Order matters here: the background goes below everything, and the plate must precede the four
// wells that lie on it. The name box and the beat row lie outside the plate.
void paintKeyPanelStatic (juce::Graphics& g, const PanelLayout& l)
{
    paintBackground (g, l);
    paintHeaderBand (g, l.header);
    paintWell (g, l.nameBox.box);
    paintPlate (g, l);
    paintWell (g, l.keyWindow.box);
    paintWell (g, l.chordBox.box);
    paintWell (g, l.tuning.box);
    paintWell (g, l.confidence.box);
    g.setColour (white (0x14)); // the confidence bar's track
    g.fillRoundedRectangle (l.confidence.below, 2.5f);
    paintWell (g, l.beatRow.box);

    g.setColour (ui::themed (0xff0e0f11));
    g.fillRect (l.footer.band);
    g.setColour (juce::Colours::black);
    g.fillRect (l.footer.line);
}

void paintKeyPanelReadings (juce::Graphics& g, const PanelReadings& r, bool french, float wordMorph, const PanelLayout& l)
{
    // Each call keeps to its own group of the layout and returns early only for itself, so a
    // missing key does not hold back the chord, the beat row or the footer.
    paintLogo (g, l.header, wordMorph);
    paintNameLevel (g, r, french, l.nameBox);
    paintKeyWindow (g, r, french, l.keyWindow);
    paintChordScreen (g, r, french, l.chordBox);
    paintTuning (g, r, french, l.tuning);
    paintConfidence (g, r, french, l.confidence);
    paintBeatRow (g, r, french, l.beatRow);
    paintFooterText (g, r, l.footer);
}

void paintKeyPanel (juce::Graphics& g, const PanelReadings& r, bool french, float wordMorph, const PanelLayout& l)
{
    // The static layer has to come first, since its opaque parts would cover the readings.
    paintKeyPanelStatic (g, l);
    paintKeyPanelReadings (g, r, french, wordMorph, l);
}

} // namespace merok
