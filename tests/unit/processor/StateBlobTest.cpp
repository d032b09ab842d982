#include "processor/KeyProcessor.h"
#include "processor/StateBlob.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
    /** The blob as a host hands it back, with no bytes beyond the text's own. */
    std::vector<char> blobHolding (const std::string& text)
    {
        std::vector<char> blob (8 + text.size());
        const juce::uint32 header[2] { merok::stateblob::magic, (juce::uint32) text.size() };
        std::memcpy (blob.data(), header, 8);
        std::memcpy (blob.data() + 8, text.data(), text.size());
        return blob;
    }
}

TEST (StateBlob, malformedUtf8IsReadWithReplacementCharactersAndTheRestKept)
{
    struct Case { std::string text; juce::String name; };
    const Case cases[] {
        { "<ArdixKey uiZoom=\"1.5\" link_name=\"Bass \xff\xc3\"/>", juce::String::fromUTF8 ("Bass \xef\xbf\xbd\xef\xbf\xbd") },
        { "<ArdixKey uiZoom=\"1.5\" link_name=\"\xc3\xa9t\xc3\xa9 \xe2\x82\"/>", juce::String::fromUTF8 ("\xc3\xa9t\xc3\xa9 \xef\xbf\xbd\xef\xbf\xbd") },
        { "<ArdixKey uiZoom=\"1.5\" link_name=\"\xf0\x9f\x8e\xb9 \xf8\x88\x80\x80\x80\"/>", juce::String::fromUTF8 ("\xf0\x9f\x8e\xb9 \xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd") },
        // Overlong forms, a surrogate and a code point past U+10FFFF are not characters either.
        { "<ArdixKey uiZoom=\"1.5\" link_name=\"a\xc1\xb2\xe0\x80\xaf\xed\xa0\x80\xf4\x90\x80\x80\"/>",
          juce::String::fromUTF8 ("a\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd") },
    };
    for (const auto& c : cases)
    {
        const auto blob = blobHolding (c.text);

        const auto xml = merok::stateblob::read (blob.data(), (int) blob.size());
        ASSERT_NE (xml, nullptr) << c.text;
        EXPECT_EQ (xml->getStringAttribute (merok::ids::linkName), c.name) << c.text;
        EXPECT_EQ (xml->getStringAttribute (merok::ids::uiZoom), "1.5");
    }
}

TEST (StateBlob, aStateWithAnOverlongCharacterInATagIsSavedAsOneThatReadsBack)
{
    // Found by the state fuzzer: an overlong 'r' in a child's tag was decoded by the parser and
    // saved as a control character, so the saved state no longer parsed.
    const auto blob = blobHolding ("<ArdixKey uiZoom=\"1.5\"><PAR\xc1\xb2 id=\"voix_hz\" value=\"200\"/></ArdixKey>");

    merok::KeyProcessor processor;
    processor.setStateInformation (blob.data(), (int) blob.size());
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    EXPECT_NE (merok::stateblob::read (saved.getData(), (int) saved.getSize()), nullptr);
}
