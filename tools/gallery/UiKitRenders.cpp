/*
 * Builds the table of UI kit pictures, each entry a name and a function that draws it. Building
 * the table paints nothing: colours, fonts and sizes are looked up inside the draw functions, so a
 * later call sees the theme of that moment. Entries that need the look-and-feel hold it by
 * reference, so it must outlive the table. Plain painters go through paintedImage(); the buttons
 * are real components and go through snapshotOf(). Pictures whose wording depends on the language
 * are built twice, once with each value of the french flag.
 */
#include "GalleryRender.h"

#include "settings/ColourRoles.h"
#include "settings/ThemeNames.h"
#include "settings/ThemePalette.h"
#include "ui/ArdixMark.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/LookAndFeel.h"
#include "ui/SurfacePainters.h"
#include "ui/TextHelpers.h"

namespace gallery
{

using namespace merok::ui;

namespace
{
    /** A component that paints with a function: the frame around the widgets under test. */
    struct Canvas : juce::Component
    {
        // May stay empty: the canvas then paints nothing itself and its parent shows through, as
        // with the muted group in buttons().
        std::function<void (juce::Graphics&)> painter;
        void paint (juce::Graphics& g) override { if (painter) painter (g); }
    };

    /** The key panel's own background, so every picture shows the kit on its real surface. */
    void panelBackground (juce::Graphics& g, float w, float h)
    {
        // The backdrop goes on after the metal, since both cover the whole area.
        fillMetal (g, { 0.0f, 0.0f, w, h }, 0.0f, themed (0xff2b2c30), themed (0xff1a1b1e), 0.9f);
        paintThemeBackdrop (g, { 0.0f, 0.0f, w, h });
    }

    // Paints a raised plate from back to front: shadow, metal, outline, screws. The shadow is the
    // same shape 3 units lower, so the metal then hides all but its lower edge.
    void plate (juce::Graphics& g, juce::Rectangle<float> area)
    {
        // The cast picks the 0 to 255 overload of withAlpha; a bare int would be ambiguous with
        // the float one. 0x73 is 115 of 255, about 45 % opaque.
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x73));
        g.fillRoundedRectangle (area.translated (0.0f, 3.0f), 12.0f);
        fillMetal (g, area, 12.0f, vx::plateHi, vx::plateLo, 1.0f);
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0xbf));
        // The stroke is centred on its path: half a unit in, at 1.2 wide, it runs from 0.1 outside
        // the area to 1.1 inside.
        g.drawRoundedRectangle (area.reduced (0.5f), 12.0f, 1.2f);

        // Each offset points inwards from its corner. The plate in metal(), 448 x 150 at (16, 84),
        // gets its screws at (27, 95), (453, 95), (27, 223) and (453, 223).
        for (auto corner : { area.getTopLeft() + juce::Point<float> (11, 11), area.getTopRight() + juce::Point<float> (-11, 11),
                             area.getBottomLeft() + juce::Point<float> (11, -11), area.getBottomRight() + juce::Point<float> (-11, -11) })
            drawScrew (g, corner, 0.0f);
    }

    // Shows fillMetal() at several heights, corner radii and values of its last argument, on the
    // panel's background.
    Render metal()
    {
        return { "metal", [] (float scale) {
            return paintedImage (480, 300, scale, [] (juce::Graphics& g) {
                panelBackground (g, 480, 300);
                fillMetal (g, { 0, 0, 480, 64 }, 0, themed (0xff3a3b40), themed (0xff26272b), 1.0f);
                g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0xcc));
                // Runs from 62.5 to 64, so the dark line ends flush with the bottom of the strip
                // above.
                g.fillRect (juce::Rectangle<float> (0, 62.5f, 480, 1.5f));
                plate (g, { 16, 84, 448, 150 });
                // Strips just below and above the height that gets Prestige's sheen.
                fillMetal (g, { 16, 256, 200, 6 }, 0, themed (0xff6c6d74), themed (0xff3a3b41), 1.0f);
                fillMetal (g, { 264, 256, 200, 6.5f }, 0, themed (0xff6c6d74), themed (0xff3a3b41), 1.0f);
                // A radius of 8 is half the height, which makes the ends full half circles.
                fillMetal (g, { 16, 274, 448, 16 }, 8, themed (0xff5a5b61), themed (0xff303136), 0.0f);
            });
        } };
    }

    // Draws the tile at one of its own pixels per design unit, so a scale other than 1 resamples
    // it. The mid grey below leaves room for both lighter and darker marks to show.
    Render tile()
    {
        return { "tile", [] (float scale) {
            return paintedImage (512, 128, scale, [] (juce::Graphics& g) {
                g.fillAll (juce::Colour (0xff808080));
                g.drawImageAt (brushedTile(), 0, 0);
            });
        } };
    }

    // Shows the theme's backdrop on a flat colour, without the metal that panelBackground() lays
    // under it.
    Render backdrop()
    {
        return { "backdrop", [] (float scale) {
            return paintedImage (380, 240, scale, [] (juce::Graphics& g) {
                g.fillAll (vx::bg);
                paintThemeBackdrop (g, { 0, 0, 380, 240 });
            });
        } };
    }

    // Builds a small tree of real buttons, forces the states that a mouse would cause, and takes a
    // snapshot of the frame. The tree lives only for one call, so no state carries over from one
    // theme to the next.
    Render buttons (juce::LookAndFeel& lookAndFeel, bool french)
    {
        return { french ? "buttons-fr" : "buttons-en", [&lookAndFeel, french] (float scale) {
            // Declared before the array of buttons, so destroyed after it: the buttons go while
            // their parents still exist.
            Canvas frame, mutedGroup;
            // Set on the frame alone; the buttons and the group have none of their own and find it
            // through their parents.
            frame.setLookAndFeel (&lookAndFeel);
            frame.setSize (600, 130);
            frame.painter = [] (juce::Graphics& g) { panelBackground (g, 600, 130); };

            juce::OwnedArray<juce::TextButton> buttons;
            // The array owns the buttons, as addAndMakeVisible() only links a child to its parent.
            // The reference returned lets the caller set a state afterwards.
            auto add = [&] (juce::Component& parent, const juce::String& text, juce::Rectangle<int> bounds) -> juce::TextButton& {
                auto* b = buttons.add (new juce::TextButton (text));
                b->setBounds (bounds);
                parent.addAndMakeVisible (b);
                return *b;
            };

            add (frame, french ? juce::String ("Langue") : juce::String ("Language"), { 16, 16, 120, 30 });
            // The state is set after add() has shown the button, because a JUCE button works out
            // its state from the mouse again when its visibility changes.
            add (frame, french ? juce::String::fromUTF8 ("Survolé") : juce::String ("Hovered"), { 148, 16, 120, 30 }).setState (juce::Button::buttonOver);
            add (frame, french ? juce::String::fromUTF8 ("Enfoncé") : juce::String ("Pressed"), { 280, 16, 120, 30 }).setState (juce::Button::buttonDown);
            add (frame, french ? juce::String ("Inactif") : juce::String ("Disabled"), { 412, 16, 120, 30 }).setEnabled (false);
            // A TextButton has no icon field, so the icon's name goes along as a component
            // property, with an empty label.
            add (frame, {}, { 544, 16, 44, 30 }).getProperties().set ("icon", "palette");

            // A long label shrinks to fit; a disabled parent mutes its enabled child.
            add (frame, french ? juce::String::fromUTF8 ("Réinitialiser le zoom à 100 %") : juce::String ("Reset the zoom to 100 %"), { 16, 70, 160, 30 });
            add (frame, "Zoom", { 188, 64, 90, 44 });
            // Children are placed relative to the group: a child at (0, 10) lands at (300, 70) in
            // the frame, level with the long label's button.
            mutedGroup.setBounds (300, 60, 290, 60);
            frame.addAndMakeVisible (mutedGroup);
            add (mutedGroup, french ? juce::String ("Parent inactif") : juce::String ("Parent disabled"), { 0, 10, 150, 30 });
            add (mutedGroup, {}, { 162, 10, 44, 30 }).getProperties().set ("icon", "palette");
            // The children's own flags stay enabled; isEnabled() also asks the parents, so they
            // report disabled.
            mutedGroup.setEnabled (false);

            auto image = snapshotOf (frame, scale);
            // Detached only after the snapshot, which needs it, and before the frame is destroyed.
            frame.setLookAndFeel (nullptr);
            return image;
        } };
    }

    // Lays the icons out from left to right, with x as the running left edge. The last of the ten
    // names starts at 508 and ends at 532, inside the width of 560.
    Render icons()
    {
        return { "icons", [] (float scale) {
            return paintedImage (560, 90, scale, [] (juce::Graphics& g) {
                panelBackground (g, 560, 90);
                float x = 12;

                for (auto size : { 16.0f, 24.0f, 48.0f })
                {
                    // Centred on y = 45, the middle of the picture, whatever the size.
                    drawIcon (g, "palette", { x, 45 - size / 2, size, size }, vx::text);
                    x += size + 14;
                }

                // A non-square area keeps the icon square and centred.
                g.setColour (vx::line2);
                g.drawRect (juce::Rectangle<float> (x, 21, 64, 48), 1.0f);
                drawIcon (g, "palette", { x, 21, 64, 48 }, vx::accent);
                // The box's width of 64 plus the same gap of 14 as between the sizes above.
                x += 78;

                for (auto name : { "plus", "minus", "x", "chevronL", "chevronR", "chevronD", "play", "stop", "mix", "unknown" })
                {
                    drawIcon (g, name, { x, 33, 24, 24 }, vx::text);
                    x += 32;
                }
            });
        } };
    }

    // Lets the look-and-feel measure the text first, then makes the picture that size plus a
    // margin of 20 on each side, so a longer translation gets a larger picture.
    Render tooltip (juce::LookAndFeel& lookAndFeel, bool french)
    {
        return { french ? "tooltip-fr" : "tooltip-en", [&lookAndFeel, french] (float scale) {
            const juce::String text = french ? juce::String::fromUTF8 ("Thème de la suite : change les couleurs de tous les plug-ins Ardix ouverts. "
                                                                       "« Prestige » : or et argent…")
                                             : juce::String ("Suite theme: changes the colours of every open Ardix plug-in. \"Prestige\": gold and silver...");
            // Only the width and height are used; the position that comes back is ignored.
            const auto bounds = lookAndFeel.getTooltipBounds (text, { 20, 20 }, { 0, 0, 1000, 1000 });
            return paintedImage (bounds.getWidth() + 40, bounds.getHeight() + 40, scale, [&] (juce::Graphics& g) {
                panelBackground (g, (float) bounds.getWidth() + 40, (float) bounds.getHeight() + 40);
                // Moved after the background is painted, which needs the picture's own origin; the
                // tooltip is drawn from (0, 0).
                g.setOrigin (20, 20);
                lookAndFeel.drawTooltip (g, text, bounds.getWidth(), bounds.getHeight());
            });
        } };
    }

    // Paints a menu through the look-and-feel's own calls, without opening a PopupMenu: it
    // measures the items, then draws the background and the rows.
    Render popupMenu (juce::LookAndFeel& lookAndFeel, bool french)
    {
        return { french ? "popup-fr" : "popup-en", [&lookAndFeel, french] (float scale) {
            juce::StringArray items;
            for (int theme = 0; theme < numThemes; ++theme)
                items.add (themeName (theme, french) + juce::String::fromUTF8 (" — ") + themeSubtitle (theme, french));

            // The widest and the tallest item set the size of every row, so the sizes must be
            // known before the image is made.
            int width = 0, itemHeight = 0;
            for (auto& item : items)
            {
                int w = 0, h = 0;
                lookAndFeel.getIdealPopupMenuItemSize (item, false, -1, w, h);
                width = juce::jmax (width, w);
                itemHeight = juce::jmax (itemHeight, h);
            }

            // The 8 is 4 above the first row and 4 below the last. Five rows of 24 give 128, the
            // last one from 100 to 124.
            const int height = itemHeight * items.size() + 8;
            return paintedImage (width + 40, height + 40, scale, [&] (juce::Graphics& g) {
                panelBackground (g, (float) width + 40, (float) height + 40);
                g.setOrigin (20, 20);
                lookAndFeel.drawPopupMenuBackground (g, width, height);

                // Every row is active; the third is drawn highlighted and the fifth ticked, to
                // show each state by itself.
                for (int i = 0; i < items.size(); ++i)
                    lookAndFeel.drawPopupMenuItem (g, { 0, 4 + i * itemHeight, width, itemHeight }, false, true,
                                                   i == 2, i == 4, false, items[i], {}, nullptr, nullptr);
            });
        } };
    }

    // A grid of five columns and three rows, 1100 x 390 units. The first two rows share their
    // times, so a column compares the same moment in both inks.
    Render mark()
    {
        return { "mark", [] (float scale) {
            constexpr float cell = 130, cellW = 220, size = 100;
            const float times[] = { 0.0f, 0.5f, 0.9f, 1.2f, 3.0f };
            return paintedImage ((int) cellW * 5, (int) cell * 3, scale, [&] (juce::Graphics& g) {
                // Row 1: the splash's colours on black; row 2: the panel header's white ink on its
                // metal; row 3: the still mark with the pupil looking at five mouse positions.
                g.fillAll (juce::Colours::black);
                fillMetal (g, { 0, cell, cellW * 5, cell }, 0, themed (0xff3a3b40), themed (0xff26272b), 1.0f);
                const auto ink = juce::Colours::white;

                for (int i = 0; i < 5; ++i)
                {
                    // The middle of the column: 110 for the first, 990 for the last.
                    const float cx = cellW * ((float) i + 0.5f);
                    paintArdixMark (g, cx, cell * 0.5f, size, times[i], nullptr, {});
                    paintArdixMark (g, cx, cell * 1.5f, size, times[i], &ink, {});

                    const juce::Point<float> centre (cx, cell * 2.5f);
                    // Each step turns the mouse by 1.3 radians and moves it 40 units further out.
                    // Column 0 puts it exactly on the centre, the zero-distance case; column 1
                    // puts it about 11 right and 39 below.
                    const auto mouse = centre + juce::Point<float> (std::cos ((float) i * 1.3f), std::sin ((float) i * 1.3f)) * (float) (i * 40);
                    paintArdixMark (g, centre.x, centre.y, size, 3.0f, nullptr, pupilOffset (mouse, centre, size));
                }
            });
        } };
    }

    /** Every face at the sizes the panels use, on texts the suite draws, each in its box. */
    Render fonts (bool french)
    {
        return { french ? "fonts-fr" : "fonts-en", [french] (float scale) {
            return paintedImage (760, 420, scale, [french] (juce::Graphics& g) {
                panelBackground (g, 760, 420);
                float y = 10;
                // Draws one boxed line and moves y on by its height plus 8. The ten lines below
                // end at 386 of 420, so a new one needs a height of at most 26 or a taller
                // picture.
                auto line = [&] (const juce::Font& font, const juce::String& text, float height, float spacing, juce::Colour colour) {
                    const juce::Rectangle<float> box (20, y, 720, height);
                    g.setColour (vx::line2);
                    g.drawRect (box, 1.0f);
                    g.setFont (font);
                    g.setColour (colour);
                    drawSpaced (g, text, box, juce::Justification::centredLeft, spacing);
                    y += height + 8;
                };
                // juce::String's plain const char* constructor expects ASCII, so text with accents
                // or symbols has to come through here.
                auto utf8 = [] (const char* s) { return juce::String::fromUTF8 (s); };

                line (cinzelFont (34), "ARDIX ACOUSTICS", 40, 3.0f, vx::text);
                line (displayFont (32), upper (french ? utf8 ("clé") : "Key"), 36, 2.4f, vx::text);
                line (displayFont (liftedHeight (12.5f)), french ? utf8 ("CETTE PISTE S'APPELLE") : "THIS TRACK IS CALLED", 18, 2.0f, vx::text2);
                line (displayFont (liftedHeight (13)), utf8 ("[ Lead Vocal ]   ───▶   SIDECHAIN   ▶   Ostrel · Verzo · Lyrant"), 22, 0, vx::text2);
                line (displayFont (50), french ? utf8 ("Mi♭ m   Fa♯   Si♭ maj.") : utf8 ("E♭m   F♯   B♭ maj"), 60, 0, vx::accent);
                line (displayFont (liftedHeight (12)), upper (utf8 (french ? "tonalité · accord joué · éclat · cœur" : "key · chord now · confidence")), 18, 1.6f, vx::muted);
                line (textFont (liftedHeight (14)), french ? utf8 ("Choisis « Lead Vocal » dans la liste Sidechain de Ostrel, Verzo ou Lyrant. En écoute… ç œ à è")
                                                           : utf8 ("Pick « Lead Vocal » in the Sidechain list of Ostrel, Verzo or Lyrant. Listening…"), 22, 0, vx::text2);
                line (dotoFont (34), utf8 ("+3.2 c   87 %   A = 441.3 Hz   ±"), 40, 0, vx::accent);
                line (textFont (liftedHeight (14)), utf8 ("Łódź Čeština Ősz Škoda — ½ ² µ"), 22, 0, vx::text);
                line (displayFont (21), french ? "MAJEUR" : "MAJOR", 26, 3.0f, vx::text);
            });
        } };
    }
}

// Names must stay unique, since each becomes a file name; the french flag changes the suffix for
// the builders called twice.
std::vector<Render> uiKitRenders (juce::LookAndFeel& lookAndFeel)
{
    return { metal(), tile(), backdrop(),
             buttons (lookAndFeel, false), buttons (lookAndFeel, true),
             icons(),
             tooltip (lookAndFeel, false), tooltip (lookAndFeel, true),
             popupMenu (lookAndFeel, false), popupMenu (lookAndFeel, true),
             mark(),
             fonts (false), fonts (true) };
}

} // namespace gallery
