/*
 * Shows one key instance: an editable link name, zoom, language and theme buttons, and live
 * readings. A 33 ms timer drives everything that changes by itself: it pulls the name from the
 * processor, notices theme switches, moves the logo morph and asks for a repaint. Mouse and button
 * handlers mostly just set state that the next tick or paint picks up. Language and theme go
 * through shared settings, while the name goes to the processor.
 */
#include "KeyPanel.h"

#include "KeyPanelPainter.h"
#include "PanelType.h"
#include "processor/KeyProcessor.h"
#include "settings/ColourRoles.h"
#include "settings/Settings.h"
#include "settings/ThemeNames.h"
#include "settings/ThemePalette.h"
#include "settings/ThemeState.h"
#include "ui/Fonts.h"
#include "ui/TextHelpers.h"

#include <array>
#include <cstdlib>

namespace merok
{

namespace
{
    using ui::utf8;

    constexpr int tickMs = 33;
    constexpr float morphStep = 0.07f;   // a full morph takes 15 ticks, about half a second

    /** ARDIX_KEY_LOGO_WORD set and not empty: the logo shows the picture, always. */
    bool logoWordFromEnvironment()
    {
        const char* value = std::getenv ("ARDIX_KEY_LOGO_WORD");
        return value != nullptr && *value != '\0';
    }

    /** Read once per process, at the first tick of any panel. */
    bool snapWord()
    {
        static const bool snap = logoWordFromEnvironment();
        return snap;
    }
}

KeyPanel::KeyPanel (KeyProcessor& p, int width, int height)
    : processor (p)
{
    // One click opens the editor, and losing focus keeps the typed text instead of discarding it.
    nameLabel.setEditable (true, true, false);
    nameLabel.setJustificationType (juce::Justification::centred);
    nameLabel.setFont (ui::displayFont (paneltype::name));
    nameLabel.onTextChange = [this] { rename(); };
    // No notification, as onTextChange is already connected and would treat this as a rename by
    // the user.
    nameLabel.setText (processor.getLinkName(), juce::dontSendNotification);
    addAndMakeVisible (nameLabel);

    addAndMakeVisible (zoomButton);

    langButton.onClick = [this] { toggleLanguage(); };
    addAndMakeVisible (langButton);

    themeButton.getProperties().set ("icon", "palette");
    themeButton.onClick = [this] { showThemeMenu(); };
    addAndMakeVisible (themeButton);

    french = Settings::french();
    applyLanguage();
    refreshColours();

    // Setting the size calls resized(), which builds the layout that painting and the logo's hover
    // test depend on.
    setSize (width, height);
    startTimer (tickMs);

    // The morph starts at its end here, so the first paint does not show the eye before the first
    // tick.
    if (logoWordFromEnvironment())
        wordMorph = 1.0f;
}

KeyPanel::~KeyPanel() = default;

void KeyPanel::resized()
{
    // The layout is rebuilt from the current size before any child is placed, because all the
    // bounds come from it.
    layout = PanelLayout ((float) getWidth(), (float) getHeight());
    langButton.setBounds (layout.header.langButton);
    zoomButton.setBounds (layout.header.zoomButton);
    themeButton.setBounds (layout.header.themeButton);
    nameLabel.setBounds (layout.nameBox.label);
}

void KeyPanel::applyLanguage()
{
    const juce::String text = french ? "FR" : "EN";
    if (langButton.getButtonText() != text)
        langButton.setButtonText (text);

    nameLabel.setTooltip (french
        ? utf8 ("Clique pour renommer (ex. PROD) : c'est ce nom qui appara\xc3\xaet dans la liste Sidechain de Ostrel et des autres plugins.")
        : juce::String ("Click to rename (e.g. BEAT): this is the name shown in the Sidechain list of Ostrel and the other plugins."));

    themeButton.setTooltip (french
        ? utf8 ("Th\xc3\xa8me : l'habillage de tous les plugins Ardix (Ardix, Prestige, Alu, Braise, Phosphore).")
        : juce::String ("Theme: the look of every Ardix plugin (Ardix, Prestige, Alu, Ember, Phosphor)."));
}

// The label keeps its own copies of the palette colours, so they have to be set again after each
// theme switch.
void KeyPanel::refreshColours()
{
    using L = juce::Label;
    const auto transparent = juce::Colours::transparentBlack;

    nameLabel.setColour (L::textColourId, ui::vx::text);
    nameLabel.setColour (L::textWhenEditingColourId, ui::vx::text);
    nameLabel.setColour (L::backgroundColourId, transparent);
    nameLabel.setColour (L::outlineColourId, transparent);
    nameLabel.setColour (L::backgroundWhenEditingColourId, transparent);
    nameLabel.setColour (L::outlineWhenEditingColourId, transparent);
    // An alpha of 0x59 is 89 of 255, about 35 percent, so the selected text stays readable.
    nameLabel.setColour (juce::TextEditor::highlightColourId, ui::vx::accent.withAlpha ((juce::uint8) 0x59));
    nameLabel.setColour (juce::TextEditor::highlightedTextColourId, ui::vx::text);
    nameLabel.setColour (juce::CaretComponent::caretColourId, ui::vx::accent);

    // Remembers which palette was copied; the timer compares this number to know when to copy
    // again.
    colourVersion = ui::themeVersion();
}

void KeyPanel::rename()
{
    const auto name = nameLabel.getText().trim();

    if (name.isEmpty())
        return;   // the next tick shows the stored name again

    // The null undo manager keeps a rename out of the undo history. The processor's own name is
    // set before publishing, so the link entry gets the new one.
    processor.apvts->state.setProperty (ids::linkName, name, nullptr);
    processor.setLinkName (name);
    processor.publishLinkName();   // only into an entry this instance still owns
}

void KeyPanel::toggleLanguage()
{
    french = ! french;
    // Writes both the stored setting and the cached value, so that the two agree.
    Settings::set ("lang", french ? "fr" : "en");
    Settings::langCache().value.store (french ? 1 : 0);
    applyLanguage();
    repaint();
}

juce::PopupMenu KeyPanel::themeMenu (bool french)
{
    // Display order only: each number is a theme id, so the second entry shown is theme 4.
    static constexpr std::array<int, ui::numThemes> order { 0, 4, 2, 3, 1 };

    juce::PopupMenu menu;
    menu.addSectionHeader (french ? utf8 ("TH\xc3\x88ME DE LA SUITE ARDIX") : juce::String ("ARDIX SUITE THEME"));

    for (int theme : order)
    {
        // Theme 0 is also ticked while the suite's themes are switched off, whatever id is stored.
        const bool ticked = ui::themeId() == theme || (theme == 0 && ! ui::softTheme());
        // Item ids are the theme plus one because a popup menu returns 0 when it is dismissed.
        menu.addItem (theme + 1,
                      ui::themeName (theme, french) + utf8 ("  \xc2\xb7  ") + ui::themeSubtitle (theme, french),
                      true, ticked);
    }

    return menu;
}

void KeyPanel::chooseTheme (int result)
{
    if (result < 1)
        return;

    // Undoes the offset of the menu ids, so result 5 is theme 4, and holds larger results to the
    // last theme.
    const int theme = juce::jmin (result - 1, ui::numThemes - 1);
    Settings::set ("theme", theme);
    ui::switchTheme (theme);
}

void KeyPanel::showThemeMenu()
{
    // The menu answers later, when the editor may be closed. The callback therefore captures a
    // safe pointer to the button and not the panel itself; a null pointer means that the panel is
    // gone.
    themeMenu (french).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&themeButton),
                                      [safeButton = juce::Component::SafePointer<juce::TextButton> (&themeButton)] (int result)
                                      {
                                          auto* button = safeButton.getComponent();

                                          if (button == nullptr || result < 1)
                                              return;

                                          chooseTheme (result);

                                          // The theme colours the whole window, so the repaint
                                          // starts at the top-level component.
                                          if (auto* top = button->getTopLevelComponent())
                                              top->repaint();
                                      });
}

bool KeyPanel::overLogo (juce::Point<int> point) const noexcept
{
    return layout.header.logoHover.contains (point);
}

// Only the flag changes here; the timer moves the morph towards it.
void KeyPanel::mouseMove (const juce::MouseEvent& event) { logoHovered = overLogo (event.getPosition()); }
void KeyPanel::mouseExit (const juce::MouseEvent&) { logoHovered = false; }

void KeyPanel::timerCallback()
{
    const auto linkName = processor.shownLinkName();

    // Skipped while the user is typing, or each tick would overwrite the text. This is also what
    // brings the old name back after an empty entry.
    if (! nameLabel.isBeingEdited() && nameLabel.getText() != linkName)
        nameLabel.setText (linkName, juce::dontSendNotification);

    // Choosing a theme does not recolour the label directly; this check does, and it also catches
    // switches made outside this panel.
    if (colourVersion != ui::themeVersion())
        refreshColours();

    // The step is limited to the distance left, so the morph lands exactly on its target: after 14
    // steps from 0 it is at 0.98, and the last step adds only 0.02. Leaving the logo midway turns
    // it back from where it is.
    if (snapWord())
        wordMorph = 1.0f;
    else
        wordMorph += juce::jlimit (-morphStep, morphStep, (logoHovered ? 1.0f : 0.0f) - wordMorph);

    repaint();
}

void KeyPanel::paintStaticLayer (juce::Graphics& g)
{
    paintKeyPanelStatic (g, layout);
}

void KeyPanel::paint (juce::Graphics& g)
{
    // Read once per paint, so that everything drawn in this frame comes from the same set of
    // readings.
    const auto readings = PanelReadings::of (processor);

    // When the static layer is already drawn underneath, only the changing parts are painted;
    // otherwise the panel paints both.
    if (staticLayerBelow)
        paintKeyPanelReadings (g, readings, french, wordMorph, layout);
    else
        paintKeyPanel (g, readings, french, wordMorph, layout);
}

} // namespace merok
