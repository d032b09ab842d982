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

    /** The text up to its first zero byte, each byte that starts no well-formed UTF-8 sequence
        replaced by U+FFFD: JUCE's strings must hold well-formed UTF-8 (its XML parser reads past
        the end of one that does not), and the rest of a damaged state is still worth loading. */
    juce::String textFromBytes (const char* bytes, size_t size)
    {
        if (juce::CharPointer_UTF8::isValidString (bytes, (int) size))
            return juce::String::fromUTF8 (bytes, (int) size);

        juce::MemoryOutputStream repaired (size + 16);
        for (size_t i = 0; i < size && bytes[i] != 0;)
        {
            const auto lead = (unsigned char) bytes[i];
            const size_t length = lead < 0x80 ? 1 : lead >= 0xc2 && lead < 0xe0 ? 2 : lead >= 0xe0 && lead < 0xf0 ? 3 : lead >= 0xf0 && lead < 0xf5 ? 4 : 0;

            if (length > 0 && i + length <= size && juce::CharPointer_UTF8::isValidString (bytes + i, (int) length))
            {
                repaired.write (bytes + i, length);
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
