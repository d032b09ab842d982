#include "StateBlob.h"

namespace merok::stateblob
{

namespace
{
    void writeLittleEndian (char* dest, juce::uint32 value) noexcept
    {
        for (int i = 0; i < 4; ++i)
            dest[i] = (char) ((value >> (8 * i)) & 0xff);
    }

    /** The length of the well-formed UTF-8 sequence that starts `bytes`, or 0. Overlong forms,
        surrogates and code points past U+10FFFF are not well-formed: JUCE decodes them into
        other characters (an overlong 'r' in a tag was saved as a control character), and a
        state must read back as it was saved. */
    size_t wellFormedLength (const unsigned char* bytes, size_t available) noexcept
    {
        const auto lead = bytes[0];
        if (lead < 0x80)
            return 1;

        const size_t length = lead >= 0xc2 && lead < 0xe0 ? 2 : lead >= 0xe0 && lead < 0xf0 ? 3 : lead >= 0xf0 && lead < 0xf5 ? 4 : 0;
        if (length == 0 || length > available)
            return 0;

        // After these leads the second byte's range narrows: that rules out the rest.
        const unsigned char low = lead == 0xe0 ? 0xa0 : lead == 0xf0 ? 0x90 : 0x80;
        const unsigned char high = lead == 0xed ? 0x9f : lead == 0xf4 ? 0x8f : 0xbf;
        if (bytes[1] < low || bytes[1] > high)
            return 0;

        for (size_t i = 2; i < length; ++i)
            if ((bytes[i] & 0xc0) != 0x80)
                return 0;

        return length;
    }

    /** The text up to its first zero byte, each byte that starts no well-formed UTF-8 sequence
        replaced by U+FFFD: JUCE's strings must hold well-formed UTF-8 (its XML parser reads past
        the end of one that does not), and the rest of a damaged state is still worth loading. */
    juce::String textFromBytes (const char* bytes, size_t size)
    {
        const auto* text = reinterpret_cast<const unsigned char*> (bytes);
        juce::MemoryOutputStream repaired (size + 16);

        for (size_t i = 0; i < size && text[i] != 0;)
        {
            if (const auto length = wellFormedLength (text + i, size - i); length > 0)
            {
                repaired.write (text + i, length);
                i += length;
            }
            else
            {
                repaired.write ("\xef\xbf\xbd", 3);
                ++i;
            }
        }
        return repaired.toUTF8();
    }
}

void write (const juce::XmlElement& xml, juce::MemoryBlock& dest)
{
    const auto text = xml.toString (juce::XmlElement::TextFormat().singleLine());
    const auto textBytes = text.getNumBytesAsUTF8();

    dest.setSize (8 + textBytes + 1, true);
    auto* bytes = static_cast<char*> (dest.getData());

    writeLittleEndian (bytes, magic);
    text.copyToUTF8 (bytes + 8, textBytes + 1);   // also writes the closing zero byte
    writeLittleEndian (bytes + 4, (juce::uint32) (dest.getSize() - 9));
}

std::unique_ptr<juce::XmlElement> read (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return nullptr;

    const auto* bytes = static_cast<const char*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != magic)
        return nullptr;

    const auto declared = (juce::uint64) juce::ByteOrder::littleEndianInt (bytes + 4);

    if (declared == 0)
        return nullptr;

    const auto available = (size_t) juce::jmin (declared, (juce::uint64) (sizeInBytes - 8));
    const auto text = textFromBytes (bytes + 8, available);   // stops at a zero byte

    return juce::parseXML (text);
}

} // namespace merok::stateblob
