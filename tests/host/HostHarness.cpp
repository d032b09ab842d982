/*
 * Hosts the built VST3 inside the test process and converts between the host's saved state and the
 * plug-in's own bytes. The first createInstance scans the bundle and keeps the result in one
 * shared Host, which later calls reuse until releaseHost drops it. Saved state is unwrapped in
 * layers: pluginState takes the host's XML envelope and the wrapper's trailer off, splitBlob
 * separates header from text, and stateXml parses that text. makeBlob and loadPluginState go the
 * other way, and do so without checking the bytes, so tests can send damaged ones.
 */
#include "HostHarness.h"
#include "UniqueFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace ardix::host
{

namespace
{
    // The JUCE VST3 wrapper ends the component state with: int64 0, private data (N bytes),
    // int64 N, then this identifier. What comes before is the plug-in's own state.
    constexpr const char* wrapperTrailerId = "JUCEPrivateData";

    // The scan runs once, in the constructor. A failed scan keeps its message here, so each later
    // createInstance reports the same error instead of searching again.
    struct Host
    {
        juce::AudioPluginFormatManager formats;
        juce::PluginDescription description;
        bool loaded = false;
        juce::String error;

        Host()
        {
            formats.addFormat (new juce::VST3PluginFormat());

            const auto bundle = vst3Bundle();

            if (! bundle.isDirectory())
            {
                error = "no VST3 bundle at " + bundle.getFullPathName();
                return;
            }

            juce::OwnedArray<juce::PluginDescription> found;
            formats.getFormat (0)->findAllTypesForFile (found, bundle.getFullPathName());

            // With several plug-ins in the bundle it would be unclear which one the tests
            // exercise, so anything but exactly one counts as an error.
            if (found.size() != 1)
            {
                error = "expected one plug-in in " + bundle.getFullPathName() + ", found " + juce::String (found.size());
                return;
            }

            // Copied because `found` owns the descriptions and deletes them when the constructor
            // ends.
            description = *found.getFirst();
            loaded = true;
        }
    };

    std::unique_ptr<Host>& theHost()
    {
        // Held by pointer so that releaseHost can destroy the host while JUCE is still running,
        // rather than at static destruction after main.
        static std::unique_ptr<Host> host;
        return host;
    }

    void writeLittleEndian (char* dest, juce::uint32 value)
    {
        // The lowest byte goes first whatever the machine's own order: 0x21324356 is written as 56
        // 43 32 21.
        for (int i = 0; i < 4; ++i)
            dest[i] = (char) ((value >> (8 * i)) & 0xff);
    }
}

juce::File vst3Bundle()
{
    // ARDIX_VST3_MODULE_DIR is <bundle>/Contents/<arch>-linux, where the shared object lives.
    return juce::File (ARDIX_VST3_MODULE_DIR).getParentDirectory().getParentDirectory();
}

std::unique_ptr<juce::AudioPluginInstance> createInstance()
{
    auto& host = theHost();

    if (host == nullptr)
        host = std::make_unique<Host>();

    if (! host->loaded)
    {
        ADD_FAILURE() << host->error;
        return nullptr;
    }

    juce::String error;
    // The rate and block size are only starting values; a test that plays audio calls
    // prepareToPlay with its own.
    auto instance = host->formats.createPluginInstance (host->description, 44100.0, 512, error);

    if (instance == nullptr)
        ADD_FAILURE() << "could not instantiate " << host->description.name << ": " << error;

    return instance;
}

void releaseHost()
{
    theHost().reset();
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (auto* parameter : instance.getParameters())
        if (parameter->getName (256) == name)
            return parameter;

    return nullptr;
}

void setNormalised (juce::AudioPluginInstance& instance, const juce::String& name, float value)
{
    auto* parameter = findParameter (instance, name);
    // A fatal assertion returns from this function only, so the calling test carries on with the
    // parameter unchanged and the failure recorded.
    ASSERT_NE (parameter, nullptr) << "no parameter named " << name;
    parameter->setValueNotifyingHost (value);
}

juce::MemoryBlock pluginState (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock hostState;
    instance.getStateInformation (hostState);

    const auto head = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    const auto* component = head != nullptr ? head->getChildByName ("IComponent") : nullptr;

    if (component == nullptr)
    {
        ADD_FAILURE() << "the host state holds no component state";
        return {};
    }

    juce::MemoryBlock stream;
    // This is JUCE's own base64 form, which puts the byte count before the data, so it pairs with
    // toBase64Encoding in loadPluginState and not with a standard encoder.
    stream.fromBase64Encoding (component->getAllSubText());

    const auto idLength = std::strlen (wrapperTrailerId);
    const auto size = stream.getSize();
    const auto* bytes = static_cast<const char*> (stream.getData());

    // The 16 covers the trailer's two int64 fields; with the 15-character identifier, the shortest
    // trailer is 31 bytes. The size is tested first so that memcmp never starts before the buffer.
    if (size < idLength + 16 || std::memcmp (bytes + size - idLength, wrapperTrailerId, idLength) != 0)
    {
        ADD_FAILURE() << "the component state does not end with the wrapper's trailer";
        return stream;
    }

    // The private data's length sits in the 8 bytes just before the identifier. With 10 private
    // bytes the trailer is 8 + 10 + 8 + 15 = 41 bytes, and a 141-byte stream leaves 100 for the
    // plug-in.
    const auto privateSize = (size_t) juce::ByteOrder::littleEndianInt64 (bytes + size - idLength - 8);
    const auto trailer = 8 + privateSize + 8 + idLength;

    // Both sizes are unsigned, so the subtraction below would wrap to a huge length if the trailer
    // were the larger.
    if (trailer > size)
    {
        ADD_FAILURE() << "the wrapper's trailer declares more bytes than the state holds";
        return stream;
    }

    return juce::MemoryBlock (bytes, size - trailer);
}

void loadPluginState (juce::AudioPluginInstance& instance, const juce::MemoryBlock& bytes)
{
    // The same envelope JUCE's VST3 host writes in getStateInformation; without an
    // "IEditController" child only the component state is set.
    juce::XmlElement head ("VST3PluginState");
    head.createNewChildElement ("IComponent")->addTextElement (bytes.toBase64Encoding());

    juce::MemoryBlock hostState;
    juce::AudioProcessor::copyXmlToBinary (head, hostState);
    instance.setStateInformation (hostState.getData(), (int) hostState.getSize());
}

//==============================================================================
std::optional<Blob> splitBlob (const juce::MemoryBlock& bytes)
{
    if (bytes.getSize() < 8)
        return std::nullopt;

    const auto* data = static_cast<const char*> (bytes.getData());

    Blob blob;
    blob.magic = juce::ByteOrder::littleEndianInt (data);
    blob.declaredLength = juce::ByteOrder::littleEndianInt (data + 4);

    // A declared length beyond the data is cut to what is there: 0xffffffff in a 100-byte block
    // reads 92 bytes. The field itself stays as found, so callers can still compare it.
    const auto available = juce::jmin ((size_t) blob.declaredLength, bytes.getSize() - 8);
    blob.text = juce::String::fromUTF8 (data + 8, (int) available);
    return blob;
}

juce::MemoryBlock makeBlob (const juce::String& text, std::optional<juce::uint32> declaredLength, juce::uint32 magic)
{
    const auto textBytes = text.getNumBytesAsUTF8();

    // The block starts zero-filled, and its extra last byte is never written, which makes it the
    // closing zero. A two-byte text gives 8 + 2 + 1 = 11 bytes.
    juce::MemoryBlock blob (8 + textBytes + 1, true);
    auto* data = static_cast<char*> (blob.getData());

    writeLittleEndian (data, magic);
    // An explicit 0 is kept as 0; only an absent length falls back to the text's size.
    writeLittleEndian (data + 4, declaredLength.value_or ((juce::uint32) textBytes));
    std::memcpy (data + 8, text.toRawUTF8(), textBytes);
    return blob;
}

std::unique_ptr<juce::XmlElement> stateXml (juce::AudioPluginInstance& instance)
{
    const auto blob = splitBlob (pluginState (instance));

    if (! blob.has_value())
    {
        ADD_FAILURE() << "the saved state is shorter than its header";
        return nullptr;
    }

    auto xml = juce::parseXML (blob->text);

    if (xml == nullptr)
        ADD_FAILURE() << "the saved state's text is not XML: " << blob->text;

    return xml;
}

//==============================================================================
ScopedHome::ScopedHome()
    : folder (ardix::test::makeUniqueFolder ("ardix-host-home"))
{

    // The value is copied before setenv, which may invalidate the pointer getenv returned. An
    // unset HOME leaves `previous` empty, so the destructor can tell it from one set to an empty
    // string.
    if (const auto* home = std::getenv ("HOME"))
        previous = juce::String (juce::CharPointer_UTF8 (home));

    ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
}

ScopedHome::~ScopedHome()
{
    // HOME is put back before the folder goes, so it does not name a deleted folder in between.
    if (previous.has_value())
        ::setenv ("HOME", previous->toRawUTF8(), 1);
    else
        ::unsetenv ("HOME");

    folder.deleteRecursively();
}

void ScopedHome::write (const juce::String& relativePath, const juce::String& content) const
{
    const auto file = configFolder().getChildFile (relativePath);
    // createDirectory also succeeds on an existing folder, so several files can be written side by
    // side.
    ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (file.replaceWithText (content));
}

} // namespace ardix::host
