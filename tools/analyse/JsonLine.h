/*
 * Assembles a JSON object as text, field by field in the order of the calls. The typed methods
 * turn their value into JSON and hand it to raw(), which appends it to the body and returns the
 * object so that calls can be chained. toString() adds the braces and leaves the body as it is.
 * Names are not checked for repeats.
 */
#pragma once

#include <juce_core/juce_core.h>

namespace ardix::analyse
{

/** Builds one JSON object on one line; numbers are written with the decimals they mean
    ("0.936", not "0.9360000000000001"). */
class JsonLine
{
public:
    JsonLine& text (const char* name, const juce::String& value) { return raw (name, quoted (value)); }
    JsonLine& textOrNull (const char* name, const juce::String& value) { return raw (name, value.isEmpty() ? "null" : quoted (value)); }
    JsonLine& integer (const char* name, juce::int64 value) { return raw (name, juce::String (value)); }
    JsonLine& number (const char* name, double value, int decimals)
    {
        // JSON has no NaN or infinity, so these become null.
        return raw (name, std::isfinite (value) ? trimmed (juce::String (value, decimals)) : juce::String ("null"));
    }
    JsonLine& boolean (const char* name, bool value) { return raw (name, value ? "true" : "false"); }

    /** A value already in JSON (an array or object). */
    JsonLine& raw (const char* name, const juce::String& json)
    {
        body << (body.isEmpty() ? "" : ",") << quoted (name) << ":" << json;
        return *this;
    }

    juce::String toString() const { return "{" + body + "}"; }

    /** A JSON string: every character past ASCII as \uXXXX (a file name's escaped byte U+DCFF
        as "\udcff"), control characters escaped. */
    static juce::String quoted (const juce::String& s)
    {
        juce::String out ("\"");
        for (auto t = s.getCharPointer(); ! t.isEmpty();)
        {
            const auto c = (juce::uint32) t.getAndAdvance();
            if (c == '"' || c == '\\')
                out << "\\" << juce::String::charToString ((juce::juce_wchar) c);
            else if (c == '\n') out << "\\n";
            else if (c == '\r') out << "\\r";
            else if (c == '\t') out << "\\t";
            else if (c >= 0x20 && c < 0x7f)
                out << juce::String::charToString ((juce::juce_wchar) c);
            else if (c < 0x10000)
                out << unicodeEscape (c);
            else
                out << unicodeEscape (0xd800 + ((c - 0x10000) >> 10)) << unicodeEscape (0xdc00 + ((c - 0x10000) & 0x3ff));
        }
        return out + "\"";
    }

    // The items must already be JSON, texts among them passed through quoted().
    static juce::String array (const juce::StringArray& items) { return "[" + items.joinIntoString (",") + "]"; }

private:
    static juce::String unicodeEscape (juce::uint32 unit) { return "\\u" + juce::String::toHexString ((int) unit).paddedLeft ('0', 4); }

    static juce::String trimmed (juce::String s)
    {
        // Without a point the zeros count: "100" must not become "1". "2.500" gives "2.5" and
        // "3.00" gives "3".
        if (s.containsChar ('.'))
            s = s.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
        // A small negative value can round to zero: -0.001 with two decimals is "-0.00", trimmed
        // to "-0".
        return s == "-0" ? juce::String ("0") : s;
    }

    juce::String body;
};

} // namespace ardix::analyse
