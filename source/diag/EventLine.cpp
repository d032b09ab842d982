/*
 * Builds the log's text, the session header and one line per event, on the reader's side of the
 * queue, where allocating strings is acceptable.
 */
#include "EventLine.h"

#include <cstring>

namespace ardix::diag
{

namespace
{
    // JUCE's number texts ignore the host's locale: a French host still gets "0.50".
    std::string fixed (double value, int decimals)
    {
        return juce::String (value, decimals).toStdString();
    }

    template <std::size_t size>
    std::string field (const char (&bytes)[size])
    {
        // The bound keeps the read inside the array even if no NUL is found.
        return std::string (bytes, ::strnlen (bytes, size - 1));
    }
}

std::string openingHeader (const juce::Time& now)
{
    return "\r\n==== " + now.toString (true, true, true, true).toStdString()
         + " : mouchard Ardix allum\xc3\xa9\r\n";
}

std::string eventLine (const Ev& event, const juce::Time& writtenAt)
{
    // Masking first keeps the hex text to four digits at most: 0x13fa2 prints as 3fa2, and 0x1000f
    // as a plain f without leading zeros.
    const auto low16 = (unsigned int) (event.id & 0xffff);

    return writtenAt.formatted ("%H:%M:%S").toStdString()
         + "  t=" + fixed (event.time, 3) + "s  "
         + field (event.tag) + " #" + juce::String::toHexString ((int) low16).toStdString()
         + "  " + field (event.text)
         + "  " + fixed (event.x, 2)
         + "  " + fixed (event.y, 2)
         + "\r\n";
}

} // namespace ardix::diag
