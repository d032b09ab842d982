/*
 * Builds a saved-state blob by hand, a header of magic and text length followed by XML text, and
 * reads it back through merok::stateblob::read. The link name holds broken UTF-8; the text must
 * still parse, with each undecodable byte turned into U+FFFD and the neighbouring attribute
 * intact.
 */
#include "processor/KeyProcessor.h"
#include "processor/StateBlob.h"

#include <gtest/gtest.h>

#include <string>

TEST (StateBlob, malformedUtf8IsReadWithReplacementCharactersAndTheRestKept)
{
    struct Case { std::string text; juce::String name; };
    // The cut-off sequence e2 82 gives two replacement characters, not one: bytes are replaced
    // singly, as are the five of f8 88 80 80 80.
    const Case cases[] {
        { "<ArdixKey uiZoom=\"1.5\" link_name=\"Bass \xff\xc3\"/>", juce::String::fromUTF8 ("Bass \xef\xbf\xbd\xef\xbf\xbd") },
        { "<ArdixKey uiZoom=\"1.5\" link_name=\"\xc3\xa9t\xc3\xa9 \xe2\x82\"/>", juce::String::fromUTF8 ("\xc3\xa9t\xc3\xa9 \xef\xbf\xbd\xef\xbf\xbd") },
        { "<ArdixKey uiZoom=\"1.5\" link_name=\"\xf0\x9f\x8e\xb9 \xf8\x88\x80\x80\x80\"/>", juce::String::fromUTF8 ("\xf0\x9f\x8e\xb9 \xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd") },
    };
    for (const auto& c : cases)
    {
        // The blob as a host hands it back, with no bytes beyond the text's own.
        std::vector<char> blob (8 + c.text.size());
        const juce::uint32 header[2] { merok::stateblob::magic, (juce::uint32) c.text.size() };
        std::memcpy (blob.data(), header, 8);
        std::memcpy (blob.data() + 8, c.text.data(), c.text.size());

        const auto xml = merok::stateblob::read (blob.data(), (int) blob.size());
        ASSERT_NE (xml, nullptr) << c.text;
        EXPECT_EQ (xml->getStringAttribute (merok::ids::linkName), c.name) << c.text;
        EXPECT_EQ (xml->getStringAttribute (merok::ids::uiZoom), "1.5");
    }
}
