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
    const auto text = juce::String::fromUTF8 (bytes + 8, (int) available);   // stops at a zero byte

    return juce::parseXML (text);
}

} // namespace merok::stateblob
