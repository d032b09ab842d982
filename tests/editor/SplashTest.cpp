#include "EditorFixture.h"

namespace ardix::test
{

namespace
{
    /** Turns the message loop until the card is hidden; returns the card's time when it was
        first seen hidden (-1 if it never was). Its timer hides it, so however late a busy machine
        runs that timer, the card is never seen hidden before its end time. */
    double secondsWhenHidden (const merok::ui::Splash& splash)
    {
        double hiddenAt = -1.0;
        pumpUntil ([&]
        {
            if (splash.isVisible())
                return false;
            hiddenAt = splash.elapsedSeconds();
            return true;
        });
        return hiddenAt;
    }
}

using SplashTest = EditorTest;

TEST_F (SplashTest, playsOnceFor2_3SecondsThenThePanelIsUsable)
{
    auto& splash = openEditor (false).getSplash();

    ASSERT_TRUE (pumpUntil ([&] { return splash.hasStarted(); }));
    EXPECT_TRUE (splash.isVisible());
    EXPECT_TRUE (processor->splashDone);
    EXPECT_TRUE (merok::ui::Splash::sessionPlayed().contains ("KEY"));
    EXPECT_EQ (splash.getBounds(), editor->getLocalBounds());

    // Shown for its 2.3 s, then gone, however long the machine takes over it.
    EXPECT_GE (secondsWhenHidden (splash), merok::ui::Splash::endTime);
    EXPECT_FALSE (splash.isVisible());
    EXPECT_FALSE (splash.isTimerRunning());

    // The panel under it now takes the clicks.
    EXPECT_EQ (editor->getComponentAt (300, 200), &panel());
}

TEST_F (SplashTest, aClickAtHalfASecondStartsTheFadeOutAtOnce)
{
    auto& splash = openEditor (false).getSplash();
    ASSERT_TRUE (pumpUntil ([&] { return splash.hasStarted(); }));
    pumpUntil ([&] { return splash.elapsedSeconds() >= 0.5; });
    ASSERT_LT (splash.elapsedSeconds(), merok::ui::Splash::fadeStart);

    // The card's time jumps to the fade-out: it reads 1.9 s plus the time the click took.
    const double clickedAt = juce::Time::getMillisecondCounterHiRes();
    click (*editor, { 300, 200 }, leftButton);
    const double afterClick = splash.elapsedSeconds();
    const double clickTook = (juce::Time::getMillisecondCounterHiRes() - clickedAt) / 1000.0;
    EXPECT_GE (afterClick, merok::ui::Splash::fadeStart - 0.001);
    EXPECT_LE (afterClick, merok::ui::Splash::fadeStart + clickTook + 0.001);

    pump (200);
    // A second click while fading changes nothing.
    const double before = splash.elapsedSeconds();
    click (*editor, { 300, 200 }, leftButton);
    EXPECT_GE (splash.elapsedSeconds(), before);

    // It fades out to its end, then is gone.
    EXPECT_GE (secondsWhenHidden (splash), merok::ui::Splash::endTime);
}

TEST_F (SplashTest, playsOncePerProductPerProcessAndNotAfterTheStateSaysSo)
{
    auto& splash = openEditor (false).getSplash();
    ASSERT_TRUE (pumpUntil ([&] { return splash.hasStarted(); }));
    closeEditor();
    EXPECT_TRUE ((bool) state()[merok::ids::splashDone]);

    // A second instance in the same process: no card, and its flag is set.
    auto secondProcessor = std::make_unique<merok::KeyProcessor>();
    std::unique_ptr<merok::KeyEditor> second (dynamic_cast<merok::KeyEditor*> (secondProcessor->createEditorIfNeeded()));
    second->addToDesktop (0);
    second->setVisible (true);
    pump (100);
    EXPECT_FALSE (second->getSplash().isVisible());
    EXPECT_FALSE (second->getSplash().hasStarted());
    EXPECT_TRUE (secondProcessor->splashDone);
    secondProcessor->editorBeingDeleted (second.get());
    second.reset();
    EXPECT_TRUE ((bool) secondProcessor->apvts->state[merok::ids::splashDone]);

    // A project saved after the card played reopens without it, even in a new process.
    merok::ui::Splash::sessionPlayed().clear();
    juce::MemoryBlock saved;
    processor->getStateInformation (saved);
    auto reloaded = std::make_unique<merok::KeyProcessor>();
    reloaded->setStateInformation (saved.getData(), (int) saved.getSize());
    std::unique_ptr<merok::KeyEditor> third (dynamic_cast<merok::KeyEditor*> (reloaded->createEditorIfNeeded()));
    third->addToDesktop (0);
    third->setVisible (true);
    pump (100);
    EXPECT_FALSE (third->getSplash().hasStarted());
    EXPECT_FALSE (third->getSplash().isVisible());
    reloaded->editorBeingDeleted (third.get());
    third.reset();
}

TEST_F (SplashTest, cardCentresTheMarkAndItsPupilLooksAtTheMouse)
{
    // At zoom 1.0 (608 x 384) the mark's size is 115.2 and its centre (304, 159.744).
    const juce::Point<float> centre { 304.0f, 159.744f };
    const auto pixelAt = [] (const juce::Image& image, juce::Point<float> p) { return image.getPixelAt ((int) p.x, (int) p.y); };
    const auto render = [] (juce::Point<float> mouse)
    {
        juce::Image image (juce::Image::ARGB, 608, 384, true);
        juce::Graphics g (image);
        merok::ui::Splash::paintCard (g, 608.0f, 384.0f, 1.6, mouse, "KEY");   // still, before the fade
        return image;
    };

    // Mouse on the centre: the pupil (col::text) at rest on it.
    const auto resting = render (centre);
    EXPECT_GT (pixelAt (resting, centre).getBrightness(), 0.9f);
    EXPECT_EQ (pixelAt (resting, { 5, 5 }), juce::Colours::black);

    // Mouse far to the right: the pupil moves about 0.165 x 115.2 = 19 px that way.
    const auto looking = render ({ 5000.0f, centre.y });
    EXPECT_GT (pixelAt (looking, centre + juce::Point<float> (18.5f, 0)).getBrightness(), 0.9f);
    EXPECT_LT (pixelAt (looking, centre - juce::Point<float> (8.0f, 0)).getBrightness(), 0.1f);

    // Faded out from 2.3 s: nothing drawn.
    juce::Image after (juce::Image::ARGB, 608, 384, true);
    {
        juce::Graphics g (after);
        merok::ui::Splash::paintCard (g, 608.0f, 384.0f, 2.3, centre, "KEY");
    }
    EXPECT_EQ (after.getPixelAt (304, 160).getAlpha(), 0);
}

} // namespace ardix::test
