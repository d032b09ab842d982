/*
 * Turns one analysed file into lines of text: a detailed timeline, a table row, JSON objects or a
 * CSV row. The timeline and the JSON stream both merge two lists, key publications and chord
 * changes, by walking them side by side, which relies on each being in time order. Chord names are
 * spelt in the file's summary key throughout. Nothing is printed or kept between calls; the caller
 * gets the finished lines, and the headers come from separate functions whose columns must match
 * the rows.
 */
#include "Reports.h"

#include "JsonLine.h"
#include "KeyNames.h"
#include "analysis/Pitch.h"
#include "ui/TextHelpers.h"

#include <algorithm>

namespace ardix::analyse::reports
{

namespace
{
    using merok::ui::utf8;

    // Text longer than the width is returned whole, so a long name pushes the later columns right
    // instead of being cut.
    juce::String padRight (const juce::String& s, int width)
    {
        return s + juce::String::repeatedString (" ", juce::jmax (0, width - s.length()));
    }

    juce::String seconds (double t, int width) { return juce::String (t, 2).paddedLeft (' ', width); }

    // Only the plus sign is added by hand, since a negative number brings its own: 3.24 gives
    // "+3.2 c".
    juce::String cents (double c) { return (c >= 0.0 ? "+" : "") + juce::String (c, 1) + " c"; }

    juce::String keyInNotation (int keyCode, const Options& options)
    {
        // Without a key there is no code to convert, so the display name serves for each notation.
        if (keyCode < 0)
            return keyDisplayName (keyCode, options.french);
        switch (options.notation)
        {
            case Notation::camelot: return camelotName (keyCode);
            case Notation::openKey: return openKeyName (keyCode);
            case Notation::musical: break;
        }
        return keyDisplayName (keyCode, options.french);
    }

    /** A name on one line of the table: control characters (a newline in a file name) as C escapes. */
    juce::String onOneLine (const juce::String& name)
    {
        if (! name.containsAnyOf ("\x01\x02\x03\x04\x05\x06\x07\x08\t\n\x0b\x0c\r\x0e\x0f\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1a\x1b\x1c\x1d\x1e\x1f\x7f"))
            return name;
        juce::String shown;
        // Newline, tab and return are tested before the range below 0x20, which holds them too and
        // would give them the hexadecimal form. Another control character such as 0x1b comes out
        // as \x1b.
        for (auto c : name)
            shown << (c == '\n' ? juce::String ("\\n") : c == '\t' ? juce::String ("\\t") : c == '\r' ? juce::String ("\\r")
                      : c < 0x20 || c == 0x7f ? "\\x" + juce::String::toHexString ((int) c).paddedLeft ('0', 2)
                      : juce::String::charToString (c));
        return shown;
    }

    // Each share is rounded by itself, so a list need not add up to 100: three equal thirds read
    // 33 % each.
    juce::String percent (double fraction) { return juce::String (juce::roundToInt (100.0 * fraction)) + " %"; }

    const KeySummary& summaryOf (const FileResult& r) { return r.analysis.summary; }

    /** The key segments in a few words: "0.00-245.00 G major, 245.00-327.00 E major". */
    juce::String segmentsText (const FileResult& r, const Options& options, const juce::String& separator)
    {
        juce::StringArray parts;
        for (const auto& s : summaryOf (r).segments)
            parts.add (juce::String (s.start, 2) + "-" + juce::String (s.end, 2) + " " + keyInNotation (s.keyCode, options));
        return parts.joinIntoString (separator);
    }

    // Shared by the timeline and the table, for headers and rows alike, so a change here keeps
    // them aligned.
    constexpr int timeWidth = 8, keyWidth = 18, confidenceWidth = 10, tuningWidth = 10;
}

juce::StringArray detailedText (const FileResult& r, const Options& options)
{
    const bool fr = options.french;
    const auto& a = r.analysis;
    const auto& summary = a.summary;
    juce::StringArray lines;

    lines.add ((fr ? "Ardix Key, analyse de " : "Ardix Key, analysing ") + onOneLine (r.source) + " ("
               + juce::String (summary.duration, 2) + " s, " + juce::String ((int) a.sampleRate) + " Hz, "
               + juce::String (r.fileChannels) + (fr ? " canaux)" : (r.fileChannels == 1 ? " channel)" : " channels)")));
    // The four spaces after the time heading stand over the " s  " that follows the time in each
    // row.
    lines.add (juce::String (fr ? "temps" : "time").paddedLeft (' ', timeWidth) + "    "
               + padRight (fr ? utf8 ("tonalit\xc3\xa9") : juce::String ("key"), keyWidth)
               + padRight (fr ? "confiance" : "confidence", confidenceWidth + 2)
               + padRight (fr ? "accordage" : "tuning", tuningWidth + 2)
               + (fr ? "accord" : "chord"));

    // Readings when the key changes and every five seconds; each chord change on its own line.
    // Chords are spelt in the file's key, not in the reading of the moment.
    constexpr double reportEvery = 5.0;
    // No key is a negative code, -1 by default, so -2 differs from it and the first reading is
    // printed even when no key was found yet.
    int lastKey = -2;
    double lastTime = -reportEvery;
    // Index of the next chord change to print; it only moves forward, through the loop below and
    // the one after it.
    size_t c = 0;
    const auto chordLine = [&] (const ChordChange& change)
    {
        // The blanks cover the key, confidence and tuning columns, 18 + 12 + 12 = 42, so the chord
        // falls under its heading.
        lines.add (seconds (change.time, timeWidth) + " s  "
                   + juce::String::repeatedString (" ", keyWidth + confidenceWidth + 2 + tuningWidth + 2)
                   + chordDisplayName (change.chordCode, summary.keyCode, fr));
    };

    for (const auto& p : a.publications)
    {
        // The comparison is strict: a change with the same time as a publication is printed after
        // that reading, not before it.
        for (; c < a.chords.size() && a.chords[c].time < p.time; ++c)
            chordLine (a.chords[c]);

        // After a reading printed at 2.5 s, the same key is printed again at the first publication
        // from 7.5 s on, but a different key at once.
        if (p.keyCode != lastKey || p.time - lastTime >= reportEvery)
        {
            lines.add (seconds (p.time, timeWidth) + " s  " + padRight (keyInNotation (p.keyCode, options), keyWidth)
                       + padRight (juce::String (p.confidence, 2).paddedLeft (' ', 4), confidenceWidth + 2)
                       + padRight (cents (p.tuningCents), tuningWidth + 2)
                       + chordDisplayName (p.chordCode, summary.keyCode, fr));
            // Both are updated only when a line is printed, so a key change also restarts the five
            // seconds.
            lastKey = p.keyCode;
            lastTime = p.time;
        }
    }
    // What remains are the changes at or after the last publication, or all of them if nothing was
    // published.
    for (; c < a.chords.size(); ++c)
        chordLine (a.chords[c]);

    lines.add (fr ? utf8 ("Tonalit\xc3\xa9s par passage :") : juce::String ("Key segments:"));
    for (const auto& s : summary.segments)
        lines.add (seconds (s.start, timeWidth) + " s  -" + seconds (s.end, timeWidth) + " s  " + keyInNotation (s.keyCode, options));

    juce::StringArray shares;
    for (const auto& s : summary.shares)
        shares.add (keyInNotation (s.keyCode, options) + " " + percent (s.fraction));
    lines.add ((fr ? utf8 ("Part du temps o\xc3\xb9 chaque tonalit\xc3\xa9 est affich\xc3\xa9" "e : ") : juce::String ("Share of the time each key was shown: "))
               + (shares.isEmpty() ? juce::String ("-") : shares.joinIntoString (", ")));

    // The first share is the one quoted beside the summary key, so this relies on the analysis
    // putting that key's share in front.
    const auto keyShare = summary.shares.empty() ? 0.0 : summary.shares.front().fraction;
    auto last = (fr ? utf8 ("R\xc3\xa9sum\xc3\xa9 : ") : juce::String ("Summary: ")) + keyDisplayName (summary.keyCode, fr);
    // Without a key the line ends after the name, as the codes, confidence and tuning would
    // describe nothing.
    if (summary.keyCode >= 0)
        last << " (" << camelotName (summary.keyCode) << ", " << openKeyName (summary.keyCode) << ")"
             << (fr ? ", confiance " : ", confidence ") << juce::String (summary.confidence, 2)
             << (fr ? ", accordage " : ", tuning ") << cents (summary.tuningCents)
             << " (A = " << juce::String (merok::concertPitchHz (summary.tuningCents), 1) << " Hz)"
             << (fr ? utf8 (" ; affich\xc3\xa9\x65 ") : juce::String ("; shown ")) // \x65: the "e" after the escape
             << percent (keyShare) << (fr ? " de " : " of ") << juce::String (summary.duration, 2) << " s";
    lines.add (last);
    return lines;
}

juce::String tableHeader (const Options& options)
{
    const bool fr = options.french;
    // The widths, including the literal 12 and 13, must stay equal to those in tableLine().
    return padRight (fr ? utf8 ("tonalit\xc3\xa9") : juce::String ("key"), keyWidth)
         + padRight (fr ? "confiance" : "confidence", confidenceWidth + 2)
         + padRight (fr ? "accordage" : "tuning", tuningWidth + 2)
         + padRight (fr ? utf8 ("dur\xc3\xa9" "e") : juce::String ("length"), 12)
         + padRight (fr ? "changements" : "key changes", 13)
         + (fr ? "fichier" : "file");
}

juce::String tableLine (const FileResult& r, const Options& options)
{
    const auto& s = summaryOf (r);
    // Key changes are the segments less one: three segments make two changes. The file name comes
    // last because its length is unbounded and it is not padded.
    return padRight (keyInNotation (s.keyCode, options), keyWidth)
         + padRight (juce::String (s.confidence, 2).paddedLeft (' ', 4), confidenceWidth + 2)
         + padRight (cents (s.tuningCents), tuningWidth + 2)
         + padRight (juce::String (s.duration, 2).paddedLeft (' ', 8) + " s", 12)
         + padRight (juce::String ((int) s.segments.size() - 1).paddedLeft (' ', 4), 13)
         + onOneLine (r.source);
}

juce::StringArray json (const FileResult& r, const Options& options)
{
    const bool fr = options.french;
    const auto& a = r.analysis;
    const auto& s = a.summary;
    juce::StringArray lines;

    if (options.stream)
    {
        // The same merge as in detailedText(), with the same strict comparison, so events with
        // equal times put the key before the chord.
        size_t c = 0;
        const auto chordEvent = [&] (const ChordChange& change)
        {
            // The name goes in raw so that a missing chord is a bare null; a real name is
            // therefore quoted here first. The numeric code is written either way.
            lines.add (JsonLine().text ("event", "chord").text ("source", r.source).number ("time", change.time, 3)
                           .integer ("chord_code", change.chordCode)
                           .raw ("chord", change.chordCode < 0 ? "null" : JsonLine::quoted (chordDisplayName (change.chordCode, s.keyCode, fr)))
                           .toString());
        };
        for (const auto& p : a.publications)
        {
            for (; c < a.chords.size() && a.chords[c].time < p.time; ++c)
                chordEvent (a.chords[c]);
            // Each publication becomes an event, without the five-second thinning of the text
            // timeline.
            lines.add (JsonLine().text ("event", "key").text ("source", r.source).number ("time", p.time, 3)
                           .integer ("key_code", p.keyCode)
                           .raw ("key", p.keyCode < 0 ? "null" : JsonLine::quoted (keyDisplayName (p.keyCode, fr)))
                           .number ("confidence", p.confidence, 3).number ("tuning_cents", p.tuningCents, 2)
                           .integer ("chord_code", p.chordCode)
                           .raw ("chord", p.chordCode < 0 ? "null" : JsonLine::quoted (chordDisplayName (p.chordCode, s.keyCode, fr)))
                           .toString());
        }
        for (; c < a.chords.size(); ++c)
            chordEvent (a.chords[c]);
    }

    // Shared by the segments, the shares and the file's object, so a key is described by the same
    // fields in all three. The notation option plays no part, as both code systems are always
    // included.
    const auto keyFields = [fr] (JsonLine& line, int keyCode)
    {
        line.integer ("key_code", keyCode)
            .raw ("key", keyCode < 0 ? "null" : JsonLine::quoted (keyDisplayName (keyCode, fr)))
            .textOrNull ("tonic", keyTonicName (keyCode, fr))
            .textOrNull ("mode", keyModeName (keyCode, fr))
            .textOrNull ("camelot", camelotName (keyCode))
            .textOrNull ("open_key", openKeyName (keyCode));
    };

    // The inner objects are finished as strings first, then set into the file's object as arrays.
    juce::StringArray segments, shares, chords;
    for (const auto& seg : s.segments)
    {
        JsonLine line;
        line.number ("start", seg.start, 3).number ("end", seg.end, 3);
        keyFields (line, seg.keyCode);
        segments.add (line.toString());
    }
    for (const auto& share : s.shares)
    {
        JsonLine line;
        keyFields (line, share.keyCode);
        shares.add (line.number ("share", share.fraction, 3).toString());
    }
    // The chord changes are listed here even when streaming has already sent them as events, so
    // the summary object is complete by itself.
    for (const auto& change : a.chords)
        chords.add (JsonLine().number ("time", change.time, 3).integer ("chord_code", change.chordCode)
                        .raw ("chord", change.chordCode < 0 ? "null" : JsonLine::quoted (chordDisplayName (change.chordCode, s.keyCode, fr)))
                        .toString());

    JsonLine file;
    // Marks the last line of a stream, which a reader could otherwise not tell by its event field
    // from the key and chord lines.
    if (options.stream)
        file.text ("event", "summary");
    file.text ("source", r.source).number ("duration", s.duration, 3).integer ("sample_rate", (int) a.sampleRate)
        .integer ("channels", r.fileChannels);
    keyFields (file, s.keyCode);
    file.number ("confidence", s.confidence, 3)
        .number ("tuning_cents", s.tuningCents, 2)
        .number ("concert_a_hz", merok::concertPitchHz (s.tuningCents), 2)
        .number ("key_share", s.shares.empty() ? 0.0 : s.shares.front().fraction, 3)
        .raw ("segments", JsonLine::array (segments))
        .raw ("shares", JsonLine::array (shares))
        .raw ("chords", JsonLine::array (chords));
    // Added after the events, so a reader that sees this object has received everything about the
    // file.
    lines.add (file.toString());
    return lines;
}

juce::String csvHeader()
{
    // These 13 names must keep the order of the array in csvLine(), which nothing else ties to
    // them.
    return "file,key,key_code,tonic,mode,camelot,open_key,confidence,tuning_cents,concert_a_hz,duration,key_share,segments";
}

juce::String csvLine (const FileResult& r, const Options& options)
{
    const auto field = [] (const juce::String& s)
    {
        // A field holding a comma, quote or line break is wrapped in quotes and its own quotes are
        // doubled: a "b", c becomes "a ""b"", c".
        return s.containsAnyOf (",\"\n\r") ? "\"" + s.replace ("\"", "\"\"") + "\"" : s;
    };
    const auto& s = summaryOf (r);
    const bool fr = options.french;
    // The segments are spelt with musical names whatever notation was asked for, in line with the
    // key column, which ignores the option too.
    Options musical = options;
    musical.notation = Notation::musical;

    // Without a key its name is left empty while key_code still holds the negative code. The
    // segments are joined by semicolons, so that the separator itself does not call for quoting.
    return juce::StringArray { field (r.source),
                               s.keyCode < 0 ? juce::String() : field (keyDisplayName (s.keyCode, fr)),
                               juce::String (s.keyCode),
                               field (keyTonicName (s.keyCode, fr)), field (keyModeName (s.keyCode, fr)),
                               camelotName (s.keyCode), openKeyName (s.keyCode),
                               juce::String (s.confidence, 3), juce::String (s.tuningCents, 2),
                               juce::String (merok::concertPitchHz (s.tuningCents), 2), juce::String (s.duration, 3),
                               juce::String (s.shares.empty() ? 0.0 : s.shares.front().fraction, 3),
                               field (segmentsText (r, musical, "; ")) }
        .joinIntoString (",");
}

} // namespace ardix::analyse::reports
