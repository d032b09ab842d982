// The Standalone's application [message thread]: JUCE's window and plug-in holder as JUCE's own
// Standalone app sets them up (same name, same settings file, ~/.config/Ardix Key.settings),
// with the audio settings written as they change (AudioSettingsAutosave).
#if JucePlugin_Build_Standalone

#include "AudioSettingsAutosave.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace merok
{

class StandaloneApp : public juce::JUCEApplication
{
public:
    StandaloneApp()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = getApplicationName();
        options.filenameSuffix = ".settings";
        options.osxLibrarySubFolder = "Application Support";
#if JUCE_LINUX || JUCE_BSD
        options.folderName = "~/.config";
#endif
        appProperties.setStorageParameters (options);
    }

    const juce::String getApplicationName() override { return JucePlugin_Name; }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        const auto background = juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
        window = std::make_unique<juce::StandaloneFilterWindow> (getApplicationName(), background,
                                                                 appProperties.getUserSettings(), false);

        auto& holder = *window->pluginHolder;
        auto save = [this, &holder]
        {
            holder.saveAudioDeviceState();
            appProperties.saveIfNeeded();
        };
        autosave = std::make_unique<AudioSettingsAutosave> (holder.deviceManager, holder.getMuteInputValue(), save);

        window->setVisible (true);
    }

    void shutdown() override
    {
        autosave = nullptr;
        window = nullptr;   // writes the audio settings and the window's place
        appProperties.saveIfNeeded();
    }

    /** The close button, a session's logout, SIGTERM (see StandaloneTermination): the
        plug-in's state is kept, then the app quits once no dialog is left open. */
    void systemRequestedQuit() override
    {
        if (window != nullptr)
            window->pluginHolder->savePluginState();

        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
            juce::Timer::callAfterDelay (100, askAgain);
        else
            quit();
    }

private:
    /** Once the dialogs have closed. */
    static void askAgain()
    {
        if (auto* app = juce::JUCEApplicationBase::getInstance())
            app->systemRequestedQuit();
    }

    juce::ApplicationProperties appProperties;
    std::unique_ptr<juce::StandaloneFilterWindow> window;
    std::unique_ptr<AudioSettingsAutosave> autosave;
};

}   // namespace merok

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication() { return new merok::StandaloneApp(); }

#endif
