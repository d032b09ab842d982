#include "EditorFixture.h"
#include "Subprocess.h"
#include "editor/PanelReadings.h"
#include "link/Registry.h"
#include "link/RegistryLayout.h"
#include "settings/ColourRoles.h"
#include "ui/Fonts.h"
#include "ui/SurfacePainters.h"

namespace ardix::test
{

namespace
{
    /** Types a text into the open label editor and presses return, as a user does. */
    void typeIntoLabel (juce::Label& label, const juce::String& text)
    {
        label.showEditor();
        auto* editor = label.getCurrentTextEditor();
        ASSERT_NE (editor, nullptr);
        editor->setText (text, true);
        editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        settle();   // the return key reaches the label through the message loop
    }

    juce::var settingsValue (const char* key)
    {
        return juce::JSON::parse (merok::Settings::file())[key];
    }

    /** The theme menu's items: id and tick, in menu order. */
    std::vector<std::pair<int, bool>> themeItems (bool french)
    {
        std::vector<std::pair<int, bool>> items;
        for (juce::PopupMenu::MenuItemIterator it (merok::KeyPanel::themeMenu (french)); it.next();)
            if (! it.getItem().isSectionHeader)
                items.emplace_back (it.getItem().itemID, it.getItem().isTicked);
        return items;
    }
}

using KeyPanelTest = EditorTest;

TEST_F (KeyPanelTest, renameTrimsBlanksAndReachesTheStateAndTheRegistryAtOnce)
{
    processor->prepareToPlay (48000.0, 512);   // claims a registry entry
    ASSERT_GE (processor->linkSlot(), 0);
    openEditor();

    typeIntoLabel (panel().nameLabel, "  BEAT  ");

    EXPECT_EQ (state()[merok::ids::linkName].toString(), "BEAT");
    EXPECT_EQ (processor->getLinkName(), "BEAT");
    EXPECT_EQ (merok::link::findByName ("BEAT", -1), processor->linkSlot());
    EXPECT_EQ (merok::link::findByName ("  BEAT  ", -1), -1);

    panel().timerCallback();
    EXPECT_EQ (panel().nameLabel.getText(), "BEAT");
}

TEST_F (KeyPanelTest, beforeAnyPrepareThePanelShowsTheNamePrepareWillGiveNotAnEmptyOne)
{
    // A Standalone with no audio device never prepares.
    openEditor();
    panel().timerCallback();
    EXPECT_EQ (panel().nameLabel.getText(), "Key 0");
    EXPECT_EQ (merok::PanelReadings::of (*processor).linkName, "Key 0");

    processor->prepareToPlay (48000.0, 512);
    ASSERT_GE (processor->linkSlot(), 0);
    panel().timerCallback();
    EXPECT_EQ (panel().nameLabel.getText(), "Key " + juce::String (processor->linkSlot() + 1));
    EXPECT_EQ (processor->getLinkName(), panel().nameLabel.getText());
}

TEST_F (KeyPanelTest, anEmptyOrBlankNameIsIgnoredAndTheStoredOneComesBack)
{
    processor->setLinkName (juce::String (juce::CharPointer_UTF8 ("Lead \xc2\xb7 Key")));
    openEditor();

    for (const auto* typed : { "", "   ", "\t " })
    {
        typeIntoLabel (panel().nameLabel, typed);
        EXPECT_EQ (processor->getLinkName(), juce::String (juce::CharPointer_UTF8 ("Lead \xc2\xb7 Key")));
        EXPECT_FALSE (state().hasProperty (merok::ids::linkName));
        panel().timerCallback();   // the panel's next tick
        EXPECT_EQ (panel().nameLabel.getText(), processor->getLinkName());
    }
}

TEST_F (KeyPanelTest, aNameRestoredMeanwhileDoesNotOverwriteTheTextBeingTyped)
{
    processor->setLinkName ("Old");
    openEditor();
    auto& label = panel().nameLabel;

    label.showEditor();
    label.getCurrentTextEditor()->setText ("Typ", false);
    processor->setLinkName ("Restored");   // as a host's saved state would
    panel().timerCallback();   // the panel's next tick
    EXPECT_EQ (label.getCurrentTextEditor()->getText(), "Typ");

    label.hideEditor (true);   // edit abandoned
    EXPECT_TRUE (pumpUntil ([&] { return label.getText() == "Restored"; }));   // on a tick of its own

    // Committed first: the typed name wins.
    typeIntoLabel (label, "Typed");
    panel().timerCallback();
    EXPECT_EQ (label.getText(), "Typed");
    EXPECT_EQ (processor->getLinkName(), "Typed");
}

TEST_F (KeyPanelTest, languageToggleWritesLangAndSwitchesTheTextsAndMenus)
{
    openEditor();
    auto& p = panel();
    EXPECT_FALSE (p.isFrench());
    EXPECT_EQ (p.langButton.getButtonText(), "EN");
    EXPECT_TRUE (p.nameLabel.getTooltip().startsWith ("Click to rename"));

    p.langButton.triggerClick();   // a click is delivered through the message loop
    settle();
    EXPECT_TRUE (p.isFrench());
    EXPECT_EQ (settingsValue ("lang").toString(), "fr");
    EXPECT_EQ (merok::Settings::langCache().value.load(), 1);
    EXPECT_EQ (p.langButton.getButtonText(), "FR");
    EXPECT_TRUE (p.nameLabel.getTooltip().startsWith ("Clique pour renommer"));
    EXPECT_TRUE (p.themeButton.getTooltip().startsWith (juce::String (juce::CharPointer_UTF8 ("Th\xc3\xa8me :"))));
    EXPECT_TRUE (merok::Settings::french());   // the zoom menu's header follows at once

    p.langButton.triggerClick();
    settle();
    EXPECT_EQ (settingsValue ("lang").toString(), "en");
    EXPECT_EQ (p.langButton.getButtonText(), "EN");
    EXPECT_FALSE (merok::Settings::french());
}

TEST_F (KeyPanelTest, themeMenuListsThemesInSuiteOrderAndTicksTheCurrentOne)
{
    openEditor();
    const auto before = merok::ui::themeVersion();

    EXPECT_EQ (themeItems (false), (std::vector<std::pair<int, bool>> { { 1, true }, { 5, false }, { 3, false }, { 4, false }, { 2, false } }));

    // Choose Prestige through the real menu: the second item.
    panel().themeButton.triggerClick();
    chooseMenuItem (2);

    EXPECT_EQ ((int) settingsValue ("theme"), 4);
    EXPECT_TRUE (settingsValue ("theme").isInt());
    EXPECT_EQ (merok::ui::themeId(), 4);
    EXPECT_EQ (merok::ui::themeVersion(), before + 1);
    EXPECT_EQ (themeItems (false), (std::vector<std::pair<int, bool>> { { 1, false }, { 5, true }, { 3, false }, { 4, false }, { 2, false } }));

    // A dismissed menu changes nothing.
    panel().themeButton.triggerClick();
    settle();
    juce::PopupMenu::dismissAllActiveMenus();
    settle();
    EXPECT_EQ (merok::ui::themeId(), 4);
    EXPECT_EQ (merok::ui::themeVersion(), before + 1);

    // The label takes the new palette on its next tick.
    EXPECT_TRUE (pumpUntil ([&] { return panel().nameLabel.findColour (juce::Label::textColourId) == merok::ui::vx::text; }));
}

TEST_F (KeyPanelTest, themeWrittenByAnotherProcessRecoloursTheOpenEditor)
{
    openEditor();
    pump (600);   // the watch has seen the settings as they are
    const auto version = merok::ui::themeVersion();
    const auto accentBefore = merok::ui::vx::accent;

    int status = -1;
    run ({ ARDIX_TEST_HOST, "settings-set", "theme", "3" }, &status);
    ASSERT_EQ (status, 0);

    // The watch looks every 500 ms, the panel takes the palette on its next tick: waited for
    // as events, since a busy machine can be late with both timers.
    EXPECT_TRUE (pumpUntil ([] { return merok::ui::themeId() == 3; }));
    EXPECT_EQ (merok::ui::themeVersion(), version + 1);
    EXPECT_NE (merok::ui::vx::accent, accentBefore);
    EXPECT_TRUE (pumpUntil ([&] { return panel().nameLabel.findColour (juce::CaretComponent::caretColourId) == merok::ui::vx::accent; }));
}

TEST_F (KeyPanelTest, hoveringTheLogoMorphsItInFifteenTicksAndBack)
{
    openEditor();
    auto& p = panel();

    EXPECT_TRUE (p.overLogo ({ 380 - 48, 3 }));
    EXPECT_FALSE (p.overLogo ({ 380 + 48, 3 }));
    EXPECT_FALSE (p.overLogo ({ 380, 61 }));

    // The mouse over the logo, through the window (the panel is scaled by 0.8 in it).
    sendMouse (*editor, { 380 * 0.8f, 30 * 0.8f }, {});
    EXPECT_TRUE (p.isLogoHovered());

    p.stopTimer();   // ticks by hand from here
    for (int tick = 1; tick <= 15; ++tick)
    {
        p.timerCallback();
        EXPECT_EQ (p.getWordMorph() >= 1.0f, tick == 15) << tick;
    }

    sendMouse (*editor, { 100, 300 }, {});
    EXPECT_FALSE (p.isLogoHovered());
    for (int tick = 1; tick <= 15; ++tick)
        p.timerCallback();
    EXPECT_NEAR (p.getWordMorph(), 0.0f, 1e-5f);
}

TEST_F (KeyPanelTest, openingAndClosingManyTimesFreesTheSharedFontsAndTileAfterTheLast)
{
    for (int i = 0; i < 20; ++i)
    {
        openEditor();
        editor->repaint();
        pump (40);   // paints: fonts and tile in use
        closeEditor();
        EXPECT_EQ (merok::ui::Fonts::slot(), nullptr);
        EXPECT_TRUE (merok::ui::brushedTileSlot().isNull());
    }

    // Two editors: the fonts live until the second closes.
    auto second = std::make_unique<merok::KeyProcessor>();
    openEditor();
    std::unique_ptr<juce::AudioProcessorEditor> other (second->createEditorIfNeeded());
    closeEditor();
    EXPECT_NE (merok::ui::Fonts::slot(), nullptr);
    second->editorBeingDeleted (other.get());
    other.reset();
    EXPECT_EQ (merok::ui::Fonts::slot(), nullptr);
}

TEST_F (KeyPanelTest, theStaticLayerKeptInAnImageGivesTheSamePixelsAsPaintingItEachTime)
{
    processor->setLinkName ("Piano");
    merok::KeyResults shown;
    shown.keyCode = 3;
    shown.chordCode = 8;
    shown.keyConfidence = 0.4f;
    shown.tuningCents = -3.0f;
    shown.inputPeak = 0.3f;
    shown.beatActive = true;
    shown.beatHighPassHz = 35.0f;
    processor->showForPreview (shown);

    const auto differingPixels = [] (const juce::Image& a, const juce::Image& b)
    {
        int count = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
        return count;
    };

    for (int theme : { 0, 2, 3, 4 })
        for (double zoom : { 1.0, 1.45, 0.7, 1.8 })   // at 1.8 the panel covers 690.95 of 691 rows
        {
            SCOPED_TRACE ("theme " + std::to_string (theme) + ", zoom " + std::to_string (zoom));
            merok::ui::switchTheme (theme);
            state().setProperty (merok::ids::uiZoom, zoom, nullptr);
            auto& ed = openEditor();

            const auto cached = ed.createComponentSnapshot (ed.getLocalBounds(), true, 1.0f);
            ed.cacheStaticLayer (false);
            const auto painted = ed.createComponentSnapshot (ed.getLocalBounds(), true, 1.0f);
            ed.cacheStaticLayer (true);
            const auto cachedAgain = ed.createComponentSnapshot (ed.getLocalBounds(), true, 1.0f);

            ASSERT_EQ (cached.getBounds(), painted.getBounds());
            EXPECT_EQ (differingPixels (cached, painted), 0);
            EXPECT_EQ (differingPixels (cachedAgain, painted), 0);
            closeEditor();
        }
}

} // namespace ardix::test
