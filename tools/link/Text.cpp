/*
 * Turns raw names, codes, cell numbers and tokens into short text for the tool's output. Values
 * outside their range become a mark such as "invalid", "-" or "?" rather than an error, so one bad
 * field does not stop a listing.
 */
#include "Text.h"

#include "KeyNames.h"
#include "analysis/NoteNames.h"

#include <cstdio>

namespace ardix::linktool
{

namespace
{
    /** Length of the well-formed UTF-8 sequence at p (end excluded), 0 when there is none. */
    std::size_t sequenceLength (const unsigned char* p, const unsigned char* end)
    {
        const unsigned char lead = *p;
        // The lead byte's top bits give the length: 0xe2 >> 4 is 0xe, hence 3. A stray
        // continuation byte such as 0x80 matches no case and gives 0.
        const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xe ? 3 : (lead >> 3) == 0x1e ? 4 : 0;
        if (length == 0 || (std::size_t) (end - p) < length)
            return 0;

        for (std::size_t i = 1; i < length; ++i)
            if ((p[i] & 0xc0) != 0x80)
                return 0;
        return length;
    }
}

std::string printableName (const char* bytes, std::size_t size)
{
    const auto* p = reinterpret_cast<const unsigned char*> (bytes);
    const auto* end = p;
    while ((std::size_t) (end - p) < size && *end != 0)
        ++end;

    std::string text;
    while (p < end)
    {
        const auto length = sequenceLength (p, end);
        if (length == 0 || (length == 1 && (*p < 0x20 || *p == 0x7f)))
        {
            text += '?';
            // Only one byte is skipped, so a valid character right after a broken one is still
            // found.
            ++p;
            continue;
        }
        text.append (reinterpret_cast<const char*> (p), length);
        p += length;
    }
    return text;
}

std::string chordName (int chordCode)
{
    if (chordCode == -1)
        return "none";
    if (chordCode < 0 || chordCode > 23)
        return "invalid";

    // Codes 0..11 are major and 12..23 minor: 15 gives root 15 % 12 = 3 and the suffix "m".
    const auto root = merok::noteName (chordCode % 12, merok::keyUsesFlats (chordCode), false);
    return root.toStdString() + (chordCode >= 12 ? "m" : "");
}

std::string keyName (int keyCode)
{
    if (keyCode < -1 || keyCode > 23)
        return "invalid";
    return ardix::analyse::keyDisplayName (keyCode, false).toStdString();
}

std::string format (const char* pattern, double value)
{
    // Longer results are cut to 63 characters.
    char text[64];
    std::snprintf (text, sizeof (text), pattern, value);
    return text;
}

std::string positionText (std::int64_t cell, int cellSamples)
{
    std::int64_t position = 0;
    return __builtin_mul_overflow (cell, (std::int64_t) cellSamples, &position) ? "-" : std::to_string (position);
}

std::string tokenText (long long token)
{
    if (token == 0)
        return "none";

    char text[32];
    // The cast shows a negative token as its bit pattern: -1 becomes sixteen f digits.
    std::snprintf (text, sizeof (text), "0x%016llx", (unsigned long long) token);
    return text;
}

} // namespace ardix::linktool
