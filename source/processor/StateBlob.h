#pragma once

#include <juce_core/juce_core.h>

namespace merok::stateblob
{

/** The saved-state envelope: magic 0x21324356, the XML text length (blob size - 9), the XML
    text on one line, a zero byte; all little-endian. Hosts keep these bytes in projects. */
constexpr juce::uint32 magic = 0x21324356;

/** Replaces `dest` with the blob holding `xml`. */
void write (const juce::XmlElement& xml, juce::MemoryBlock& dest);

/** The XML held by a blob, or null for anything that is not one: too short, another magic,
    a declared length of 0, text that does not parse. A declared length beyond the data
    is read up to the end of the data. */
std::unique_ptr<juce::XmlElement> read (const void* data, int sizeInBytes);

} // namespace merok::stateblob
