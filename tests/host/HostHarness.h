#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <optional>

/*  Loads the built "Ardix Key.vst3" through JUCE's own VST3 hosting, as a host would, and reads
    and writes the plug-in's saved state through the host-side state format.

    Everything here runs on the test's main thread, which is JUCE's message thread. */
namespace ardix::host
{

/** The built VST3 bundle this executable was configured against. */
juce::File vst3Bundle();

/** A new instance of the hosted plug-in (fails the current test and returns null on error). */
std::unique_ptr<juce::AudioPluginInstance> createInstance();

/** Drops the format manager; called before JUCE shuts down. */
void releaseHost();

/** The hosted parameter whose name is `name`, or null. VST3 hosts see numeric IDs only. */
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& name);

/** Sets a hosted parameter from a normalised value, as a host's automation does. */
void setNormalised (juce::AudioPluginInstance& instance, const juce::String& name, float value);

/** The plug-in's own saved-state bytes: the component state the host keeps, without the trailer
    the JUCE VST3 wrapper appends after the plug-in's data. */
juce::MemoryBlock pluginState (juce::AudioPluginInstance& instance);

/** Hands `bytes` to the plug-in as its component state, exactly as they are. */
void loadPluginState (juce::AudioPluginInstance& instance, const juce::MemoryBlock& bytes);

//==============================================================================
/** Pieces of a saved-state blob: magic, declared text length, text, closing zero byte. */
struct Blob
{
    juce::uint32 magic = 0;
    juce::uint32 declaredLength = 0;
    juce::String text;   // the declared bytes, up to the first zero byte
};

/** Splits a blob; nullopt when it is shorter than its 8-byte header. */
std::optional<Blob> splitBlob (const juce::MemoryBlock& bytes);

/** The blob for `text`: the magic given, a length field (the text's UTF-8 size unless given),
    the text and a zero byte. */
juce::MemoryBlock makeBlob (const juce::String& text,
                            std::optional<juce::uint32> declaredLength = std::nullopt,
                            juce::uint32 magic = 0x21324356);

/** The XML of the plug-in's current saved state (fails the current test when there is none). */
std::unique_ptr<juce::XmlElement> stateXml (juce::AudioPluginInstance& instance);

//==============================================================================
/** Points HOME at a fresh empty folder for its lifetime, then restores the previous HOME and
    deletes the folder. The plug-in finds the user's application data under $HOME/.config. */
class ScopedHome
{
public:
    ScopedHome();
    ~ScopedHome();

    juce::File configFolder() const { return folder.getChildFile (".config"); }

    /** Writes `content` to $HOME/.config/<relativePath>, creating folders on the way. */
    void write (const juce::String& relativePath, const juce::String& content) const;

private:
    juce::File folder;
    std::optional<juce::String> previous;

    JUCE_DECLARE_NON_COPYABLE (ScopedHome)
};

} // namespace ardix::host
