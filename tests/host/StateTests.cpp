/*
 * Checks the bytes the plug-in saves and how it reacts to those it is given, through a real host
 * round trip. Most tests take a state from one instance, alter or rewrap it, load it into another
 * and then look at both the parameter values and the next saved state. "Duck depth" serves as the
 * main marker: tests give it a value away from its default of 0.6, so a load that was ignored can
 * be told from one that worked. Fresh instances keep one case from affecting the next.
 */
#include "HostHarness.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ardix::host;

namespace
{
    // Matches the default magic of makeBlob, so blobs built without naming one carry a valid
    // header. Stored lowest byte first, it reads 56 43 32 21.
    constexpr juce::uint32 stateMagic = 0x21324356;
    const juce::String xmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

    // Returns -1 for an unknown name, outside the 0..1 range, so a comparison with a real setting
    // fails instead of crashing.
    float valueOf (juce::AudioPluginInstance& plugin, const juce::String& name)
    {
        auto* parameter = findParameter (plugin, name);
        return parameter != nullptr ? parameter->getValue() : -1.0f;
    }

    /** The text of a state saved by the plug-in itself with "Duck depth" at `duckDepth`. */
    juce::String savedTextWithDuckDepth (float duckDepth)
    {
        // The donor lives only for this call; the returned text is a separate string. If anything
        // fails the text is empty, which callers test before using it.
        auto donor = createInstance();

        if (donor == nullptr)
            return {};

        setNormalised (*donor, "Duck depth", duckDepth);
        const auto blob = splitBlob (pluginState (*donor));
        return blob.has_value() ? blob->text : juce::String();
    }

    // Renames the root and keeps its attributes and children, so the root name is the only thing a
    // case varies. The text must be well-formed XML, because the parsed result is used directly.
    juce::String withRootName (const juce::String& text, const juce::String& rootName)
    {
        auto xml = juce::parseXML (text);
        xml->setTagName (rootName);
        return xml->toString (juce::XmlElement::TextFormat().singleLine());
    }
}

TEST (HostedState, blobLayoutIsMagicLengthOneLineXmlAndZeroByte)
{
    auto plugin = createInstance();
    ASSERT_NE (plugin, nullptr);

    const auto bytes = pluginState (*plugin);
    const auto blob = splitBlob (bytes);
    ASSERT_TRUE (blob.has_value());

    EXPECT_EQ (blob->magic, stateMagic);
    // The 9 is the 8-byte header plus the closing zero, neither of which the length field counts.
    ASSERT_EQ ((size_t) blob->declaredLength, bytes.getSize() - 9);
    EXPECT_EQ (bytes[bytes.getSize() - 1], 0);
    // The split text ends at the first zero byte, so it would come out shorter than declared if
    // one lay inside.
    EXPECT_EQ ((size_t) blob->text.getNumBytesAsUTF8(), (size_t) blob->declaredLength) << "a zero byte inside the text";

    // The tag is left open in this prefix because the root may carry attributes.
    EXPECT_TRUE (blob->text.startsWith (xmlDeclaration + " <ArdixKey")) << blob->text;
    EXPECT_FALSE (blob->text.containsAnyOf ("\r\n")) << blob->text;

    const auto xml = juce::parseXML (blob->text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "ArdixKey");
    EXPECT_EQ (xml->getNumChildElements(), 8);
}

TEST (HostedState, parametersComeBackInAFreshInstance)
{
    struct Setting { const char* name; float normalised; };
    // Each value differs from the parameter's default, so a restore that did nothing would fail on
    // each line.
    const Setting settings[] = {
        { "Voice (Hz)", 0.75f }, { "Duck", 1.0f }, { "Duck depth", 0.25f }, { "Premaster", 1.0f },
        { "Premaster 808 tail", 0.4f }, { "Premaster tail length", 0.8f }, { "Premaster sparkle", 0.1f },
    };

    auto source = createInstance();
    ASSERT_NE (source, nullptr);

    for (const auto& s : settings)
        setNormalised (*source, s.name, s.normalised);

    // The host's whole saved state, as a project keeps it.
    juce::MemoryBlock project;
    // Uses the host's state as it is, without pluginState, so the wrapper's envelope and trailer
    // make the round trip as well.
    source->getStateInformation (project);

    auto restored = createInstance();
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (project.getData(), (int) project.getSize());

    for (const auto& s : settings)
        EXPECT_NEAR (valueOf (*restored, s.name), s.normalised, 1.0e-5) << s.name;

    EXPECT_EQ (findParameter (*restored, "Duck depth")->getCurrentValueAsText(), "25 %");

    // And the restored instance saves what the first one saved.
    EXPECT_EQ (pluginState (*restored), pluginState (*source));
}

TEST (HostedState, unknownAndKnownRootAttributesSurviveLoadAndSave)
{
    const auto text = savedTextWithDuckDepth (0.9f);
    ASSERT_TRUE (text.isNotEmpty());

    auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);

    // The link name holds non-ASCII characters: the length field counts bytes, not characters.
    const juce::String linkName = juce::CharPointer_UTF8 ("Basse \xc3\xa9lectrique \xc2\xb7 Key");
    xml->setAttribute ("link_name", linkName);
    // Attributes are compared as text after the round trip, so 1.25 has to come back in the same
    // spelling.
    xml->setAttribute ("uiZoom", "1.25");
    xml->setAttribute ("splash_done", "1");
    xml->setAttribute ("made_by_a_later_version", "keep me");

    auto plugin = createInstance();
    ASSERT_NE (plugin, nullptr);
    // The header is left out of the generated XML because the declaration is added by hand;
    // otherwise it would appear twice.
    loadPluginState (*plugin, makeBlob (xmlDeclaration + " " + xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())));

    // Shows that the blob was really loaded: an ignored one would leave the default of 0.6.
    EXPECT_NEAR (valueOf (*plugin, "Duck depth"), 0.9f, 1.0e-5);

    const auto bytes = pluginState (*plugin);
    const auto blob = splitBlob (bytes);
    ASSERT_TRUE (blob.has_value());
    EXPECT_EQ ((size_t) blob->declaredLength, bytes.getSize() - 9);

    const auto saved = juce::parseXML (blob->text);
    ASSERT_NE (saved, nullptr) << blob->text;
    EXPECT_EQ (saved->getStringAttribute ("link_name"), linkName);
    EXPECT_EQ (saved->getStringAttribute ("uiZoom"), "1.25");
    EXPECT_EQ (saved->getStringAttribute ("splash_done"), "1");
    EXPECT_EQ (saved->getStringAttribute ("made_by_a_later_version"), "keep me");
    // Loading must neither drop a PARAM nor add a second one beside it.
    EXPECT_EQ (saved->getNumChildElements(), 8);
}

TEST (HostedState, damagedOrForeignBlobsAreIgnoredOthersLoad)
{
    // A state the plug-in saved with "Duck depth" at 90 %; each case loads a variant of it into
    // an instance sitting at 25 %.
    const auto text = savedTextWithDuckDepth (0.9f);
    ASSERT_TRUE (text.isNotEmpty());

    const auto good = makeBlob (text);
    const auto length = (juce::uint32) text.getNumBytesAsUTF8();

    // `loads` tells whether the saved 0.9 must arrive or the instance must stay untouched; `what`
    // labels the case in a failure message.
    struct Case { const char* what; juce::MemoryBlock bytes; bool loads; };

    std::vector<Case> cases;
    cases.push_back ({ "the state as saved", good, true });
    // The header still declares the full text length, but no text follows it.
    cases.push_back ({ "header only", juce::MemoryBlock (good.getData(), 8), false });
    cases.push_back ({ "one byte short of a header", juce::MemoryBlock (good.getData(), 7), false });
    // Differs from the real magic only in its lowest byte, so the whole number has to match.
    cases.push_back ({ "another magic", makeBlob (text, std::nullopt, 0x21324357), false });
    // Swapped, the magic is 0x56433221, the value a writer with the opposite byte order would
    // leave.
    cases.push_back ({ "the magic byte-swapped", makeBlob (text, std::nullopt, juce::ByteOrder::swap (stateMagic)), false });
    // The text is present and valid here, yet the declared length of 0 has to win.
    cases.push_back ({ "declared length 0", makeBlob (text, 0u), false });
    cases.push_back ({ "text that is not XML", makeBlob ("duck_depth=0.9"), false });
    // The declared length is now too long as well, but the cases below show that this alone does
    // not stop a load; the unclosed XML does.
    cases.push_back ({ "XML cut in the middle", juce::MemoryBlock (good.getData(), good.getSize() / 2), false });
    // Starts with the right name, so comparing only a prefix would wrongly let it in.
    cases.push_back ({ "root of another name", makeBlob (withRootName (text, "ArdixKeyX")), false });
    cases.push_back ({ "root of another product", makeBlob (withRootName (text, "ArdixLoop")), false });
    // The root name is matched without regard to case.
    cases.push_back ({ "root in capitals", makeBlob (withRootName (text, "ARDIXKEY")), true });
    cases.push_back ({ "declared length beyond the data", makeBlob (text, length + 1000), true });
    // Read as a signed 32-bit number this length is -1, so the case also covers a reader that
    // mixes signed and unsigned sizes.
    cases.push_back ({ "declared length 0xffffffff", makeBlob (text, 0xffffffffu), true });
    // The text now ends exactly at the end of the block, so the reader has to stop by length and
    // not by looking for a zero.
    cases.push_back ({ "no closing zero byte", juce::MemoryBlock (good.getData(), good.getSize() - 1), true });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        auto plugin = createInstance();
        ASSERT_NE (plugin, nullptr);
        // 0.25 is neither the default 0.6 nor the saved 0.9, so the result tells apart an ignored
        // blob, a reset and a load.
        setNormalised (*plugin, "Duck depth", 0.25f);
        // Taken after the change to 0.25, so it is the exact state an ignored blob must leave
        // behind.
        const auto before = pluginState (*plugin);

        loadPluginState (*plugin, c.bytes);

        if (c.loads)
        {
            EXPECT_NEAR (valueOf (*plugin, "Duck depth"), 0.9f, 1.0e-5);
        }
        else
        {
            EXPECT_NEAR (valueOf (*plugin, "Duck depth"), 0.25f, 1.0e-5);
            EXPECT_EQ (pluginState (*plugin), before) << "an ignored blob changed the saved state";
        }
    }
}

TEST (HostedState, aStateFromAnOlderVersionGivesTheMissingParametersTheirDefaults)
{
    // Saved before the premaster existed: only the first four parameters.
    const juce::String older = xmlDeclaration + " <ArdixKey uiZoom=\"1.5\">"
                               "<PARAM id=\"voix_hz\" value=\"220.0\"/><PARAM id=\"bypass\" value=\"0.0\"/>"
                               "<PARAM id=\"duck\" value=\"1.0\"/><PARAM id=\"duck_depth\" value=\"0.9\"/></ArdixKey>";

    auto plugin = createInstance();
    ASSERT_NE (plugin, nullptr);
    // Both premaster values are moved away from their defaults of 0.0 and 0.3 first. Otherwise a
    // load that left missing parameters alone would look the same as one that reset them.
    setNormalised (*plugin, "Premaster", 1.0f);
    setNormalised (*plugin, "Premaster tail length", 0.7f);
    loadPluginState (*plugin, makeBlob (older));

    // The 220.0 in the XML is in Hz, so it shows unchanged and is not taken as a normalised
    // position.
    EXPECT_EQ (findParameter (*plugin, "Voice (Hz)")->getCurrentValueAsText(), "220.0 Hz");
    EXPECT_EQ (valueOf (*plugin, "Duck"), 1.0f);
    EXPECT_NEAR (valueOf (*plugin, "Duck depth"), 0.9f, 1.0e-5);
    EXPECT_EQ (valueOf (*plugin, "Premaster"), 0.0f);
    EXPECT_NEAR (valueOf (*plugin, "Premaster tail length"), 0.3f, 1.0e-5);

    // What it saves next brings the same values into a fresh instance.
    auto fresh = createInstance();
    ASSERT_NE (fresh, nullptr);
    // Starts away from the 0.9 to come, so the match below can only be due to the load.
    setNormalised (*fresh, "Duck depth", 0.1f);
    loadPluginState (*fresh, pluginState (*plugin));

    for (const auto* name : { "Voice (Hz)", "Duck", "Duck depth", "Premaster", "Premaster tail length" })
        EXPECT_EQ (valueOf (*fresh, name), valueOf (*plugin, name)) << name;
}

// Disabled until saving writes the value of every parameter: after a state that lacks some
// PARAM children (an older version's) has been loaded, the next save writes those children
// without a value, and voix_hz then follows the voice profile of whichever machine reloads it.
TEST (HostedState, everySavedParamHasAValueAfterLoadingAnOlderState)
{
    auto plugin = createInstance();
    ASSERT_NE (plugin, nullptr);
    loadPluginState (*plugin, makeBlob (xmlDeclaration + " <ArdixKey><PARAM id=\"duck_depth\" value=\"0.9\"/></ArdixKey>"));

    const auto xml = stateXml (*plugin);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getNumChildElements(), 8);

    // The child count cannot show this, since a PARAM with only an ID counts as well.
    for (auto* child : xml->getChildIterator())
        EXPECT_TRUE (child->hasAttribute ("value")) << "PARAM " << child->getStringAttribute ("id") << " has no value";
}

// Disabled until a state loaded with its root in capitals is saved again under "ArdixKey":
// the loaded tree currently replaces the root name too.
TEST (HostedState, aCapitalisedRootIsSavedAgainAsArdixKey)
{
    const auto text = savedTextWithDuckDepth (0.9f);
    ASSERT_TRUE (text.isNotEmpty());

    auto plugin = createInstance();
    ASSERT_NE (plugin, nullptr);
    loadPluginState (*plugin, makeBlob (withRootName (text, "ARDIXKEY")));
    // Confirms first that the capitalised root was accepted. An ignored blob would leave the
    // instance's own tree in place, and the check of the root name would then say nothing about
    // loading.
    ASSERT_NEAR (valueOf (*plugin, "Duck depth"), 0.9f, 1.0e-5);

    const auto blob = splitBlob (pluginState (*plugin));
    ASSERT_TRUE (blob.has_value());
    // Unlike the layout test, this prefix closes the tag, so it also expects a root without
    // attributes.
    EXPECT_TRUE (blob->text.startsWith (xmlDeclaration + " <ArdixKey>")) << blob->text;
}
