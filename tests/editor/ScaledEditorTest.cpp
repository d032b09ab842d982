#include "EditorFixture.h"

namespace ardix::test
{

namespace
{
    using Size = juce::Point<int>;

    const Size zoom100 { 608, 384 };

    /** A right click in the window at that distance from the right and bottom edges: the zoom
        menu opens at once (chooseMenuItem then finds it without turning the loop). */
    void rightClickFromCorner (juce::Component& window, int fromRight, int fromBottom)
    {
        click (window, { (float) (window.getWidth() - fromRight), (float) (window.getHeight() - fromBottom) }, rightButton);
    }

    /** The zoom menu's items: text and tick. */
    std::vector<std::pair<juce::String, bool>> itemsOf (const juce::PopupMenu& menu)
    {
        std::vector<std::pair<juce::String, bool>> items;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (! it.getItem().isSectionHeader)
                items.emplace_back (it.getItem().text, it.getItem().isTicked);
        return items;
    }
}

using ScaledEditorTest = EditorTest;

TEST_F (ScaledEditorTest, theKeyEditorNotItsProcessorSwitchesTheSuiteThemesOn)
{
    merok::ui::softTheme() = false;
    const merok::KeyProcessor another;
    EXPECT_FALSE (merok::ui::softTheme());

    openEditor();
    EXPECT_TRUE (merok::ui::softTheme());
}

TEST_F (ScaledEditorTest, opensAtTheStoredZoomLimitedToItsRange)
{
    struct Case { juce::var stored; Size window; };
    const Case cases[] {
        { juce::var(),           zoom100 },
        { 0.5,                   { 426, 269 } },
        { 2.5,                   { 1094, 691 } },
        { 1.45,                  { 882, 557 } },
        { juce::var ("1.2"),     { 730, 461 } },   // a loaded state holds text
        { juce::var ("wide"),    zoom100 },
        { std::nan (""),         zoom100 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored.toString().toStdString());
        if (c.stored.isVoid())
            state().removeProperty (merok::ids::uiZoom, nullptr);
        else
            state().setProperty (merok::ids::uiZoom, c.stored, nullptr);

        openEditor();
        EXPECT_EQ (size(), c.window);
        // The stored zoom is that of the actual window: 0.5 becomes 426 / 608.
        EXPECT_NEAR ((double) state()[merok::ids::uiZoom], c.window.x / 608.0, 1e-6);
        closeEditor();
    }
}

TEST_F (ScaledEditorTest, zoomButtonCyclesThroughFourStepsAndShowsThePercentage)
{
    openEditor();
    auto& button = panel().zoomButton;
    EXPECT_EQ (button.getButtonText(), "100%");

    const std::pair<Size, const char*> steps[] {
        { { 730, 461 }, "120%" }, { { 882, 557 }, "145%" }, { { 517, 326 }, "85%" }, { zoom100, "100%" },
    };

    for (const auto& [window, text] : steps)
    {
        button.triggerClick();
        settle();
        EXPECT_EQ (size(), window);
        EXPECT_EQ (button.getButtonText(), juce::String (text));
        EXPECT_NEAR ((double) state()[merok::ids::uiZoom], window.x / 608.0, 1e-6);
    }
}

TEST_F (ScaledEditorTest, cornerDragKeepsTheDraggedSizeWithinLimitsAndAspect)
{
    auto& ed = openEditor();
    ASSERT_NE (ed.resizableCorner, nullptr);

    // Drag the corner resizer as a user does: press on it, move, release.
    auto drag = [&] (juce::Point<float> by)
    {
        const auto start = ed.resizableCorner->getBounds().getCentre().toFloat();
        sendMouse (ed, start, leftButton);
        sendMouse (ed, start + by, leftButton);
        sendMouse (ed, start + by, {});
        settle();
    };

    drag ({ 92.0f, 58.0f });
    EXPECT_EQ (size().x, 700);
    EXPECT_NEAR ((double) size().x / size().y, 760.0 / 480.0, 0.01);
    EXPECT_EQ (ed.getTargetSize(), size());
    EXPECT_NEAR (ed.getZoom(), 700.0f / 608.0f, 1e-4f);
    EXPECT_EQ (panel().zoomButton.getButtonText(), "115%");

    // Off the steps, the zoom button goes back to 100 %.
    panel().zoomButton.triggerClick();
    settle();
    EXPECT_EQ (size(), zoom100);

    drag ({ 2000.0f, 2000.0f });
    EXPECT_EQ (size(), Size (1094, 691));
    drag ({ -2000.0f, -2000.0f });
    EXPECT_EQ (size(), Size (425, 268));
}

TEST_F (ScaledEditorTest, aSizeSetByTheHostIsUndoneOnTheNextTurnOfTheLoop)
{
    auto& ed = openEditor();
    const auto contentTransform = panel().getTransform();

    ed.setSize (900, 400);
    EXPECT_EQ (size(), Size (900, 400));
    EXPECT_EQ (panel().getTransform(), contentTransform);   // the content keeps its scale meanwhile
    EXPECT_FLOAT_EQ (ed.getZoom(), 1.0f);

    settle();
    EXPECT_EQ (size(), zoom100);
    EXPECT_NEAR ((double) state()[merok::ids::uiZoom], 1.0, 1e-6);
}

TEST_F (ScaledEditorTest, rightClickInTheCornerOpensTheZoomMenu)
{
    struct Case { int fromRight, fromBottom; juce::ModifierKeys button; bool opens; };
    const Case cases[] {
        { 27, 27, rightButton, true },
        { 1, 1, rightButton, true },
        { 28, 27, rightButton, false },
        { 27, 28, rightButton, false },
        { 27, 27, leftButton, false },
    };

    auto& ed = openEditor();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.fromRight) + ", " + juce::String (c.fromBottom));
        click (ed, { (float) (ed.getWidth() - c.fromRight), (float) (ed.getHeight() - c.fromBottom) }, c.button);
        // Looked for as soon as it can be there (see chooseMenuItem); its absence after the loop has settled.
        if (c.opens)
            EXPECT_TRUE (pumpUntil ([] { return openMenuWindow() != nullptr; }));
        else
        {
            settle();
            EXPECT_EQ (openMenuWindow(), nullptr);
        }
        juce::PopupMenu::dismissAllActiveMenus();
        settle();
    }
}

TEST_F (ScaledEditorTest, zoomMenuTicksTheCurrentZoomAndResizesToTheChosenOne)
{
    auto& ed = openEditor();

    rightClickFromCorner (ed, 10, 10);
    chooseMenuItem (4);   // 120 %
    EXPECT_EQ (size(), Size (730, 461));

    const auto ticks = itemsOf (merok::ui::zoomMenu (ed.getZoom(), false));
    ASSERT_EQ (ticks.size(), 6u);
    for (size_t i = 0; i < ticks.size(); ++i)
        EXPECT_EQ (ticks[i].second, i == 3) << ticks[i].first;
    EXPECT_EQ (ticks[3].first, "120 %");

    // Within two points: a corner-dragged 1.19 still ticks 120.
    EXPECT_TRUE (merok::ui::zoomEntryTicked (1.19f, 120));
    EXPECT_FALSE (merok::ui::zoomEntryTicked (1.19f, 145));

    rightClickFromCorner (ed, 10, 10);
    chooseMenuItem (1);   // 70 %
    EXPECT_EQ (size(), Size (426, 269));

    // A dismissed menu changes nothing.
    rightClickFromCorner (ed, 10, 10);
    juce::PopupMenu::dismissAllActiveMenus();
    settle();
    EXPECT_EQ (size(), Size (426, 269));
}

TEST_F (ScaledEditorTest, closingTheEditorWhileItsZoomMenuIsOpenChangesNothing)
{
    auto& ed = openEditor();
    rightClickFromCorner (ed, 5, 5);
    auto* menu = openMenuWindow();
    ASSERT_NE (menu, nullptr);

    closeEditor();
    // The item is chosen after the editor has gone.
    if (auto* stillOpen = openMenuWindow())
    {
        stillOpen->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
        stillOpen->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    }
    settle();

    EXPECT_EQ (openMenuWindow(), nullptr);
    EXPECT_NEAR ((double) state()[merok::ids::uiZoom], 1.0, 1e-6);
}

TEST_F (ScaledEditorTest, rightClickOnAControlNamingAParameterOpensItsMenuAndNowhereElse)
{
    auto& ed = openEditor();

    // The key panel's own children name no parameter: a right click on them opens nothing.
    click (ed, { 300, 200 }, rightButton);
    settle();
    EXPECT_EQ (openMenuWindow(), nullptr);

    // A control that names one (as other suite panels have) gets the parameter's menu.
    juce::Component control;
    control.getProperties().set ("param", merok::ids::bypass);
    control.setBounds (100, 200, 80, 40);   // panel coordinates
    panel().addAndMakeVisible (control);
    EXPECT_EQ (merok::ui::HostParamMenu::parameterIdAt (&control, &ed), merok::ids::bypass);

    click (ed, { 140 * 0.8f, 220 * 0.8f }, rightButton);
    EXPECT_TRUE (pumpUntil ([] { return openMenuWindow() != nullptr; }));
    juce::PopupMenu::dismissAllActiveMenus();
    settle();

    // A left click, or an id the processor does not have, opens nothing.
    click (ed, { 140 * 0.8f, 220 * 0.8f }, leftButton);
    control.getProperties().set ("param", "no_such_parameter");
    click (ed, { 140 * 0.8f, 220 * 0.8f }, rightButton);
    settle();
    EXPECT_EQ (openMenuWindow(), nullptr);
    panel().removeChildComponent (&control);
}

TEST_F (ScaledEditorTest, takesTheFocusButNoKey)
{
    auto& ed = openEditor();
    EXPECT_TRUE (ed.getWantsKeyboardFocus());
    EXPECT_FALSE (ed.keyPressed (juce::KeyPress ('a')));
    EXPECT_FALSE (ed.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_FALSE (ed.keyStateChanged (true));
}

TEST_F (ScaledEditorTest, reopeningRestoresTheLastZoom)
{
    openEditor();
    panel().zoomButton.triggerClick();
    panel().zoomButton.triggerClick();
    settle();
    closeEditor();

    openEditor();
    EXPECT_EQ (size(), Size (882, 557));
    EXPECT_EQ (panel().zoomButton.getButtonText(), "145%");
}

} // namespace ardix::test
