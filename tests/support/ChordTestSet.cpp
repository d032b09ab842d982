/*
 * Composes a repeatable set of songs whose chords are known, for scoring a chord detector against
 * them. A song's index fixes its style, tempo and chord rhythm, while one seeded generator draws
 * the key, the progression and the melody. Writing a song yields two things from the same
 * progression: the notes of each part, timed in beats, and the chord spans that say what should be
 * heard, timed in seconds. The audio is then read from a folder or rendered from the parts.
 */
#include "ChordTestSet.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace ardix::test
{

// Spans are half-open, so a time exactly on a change belongs to the new chord. Gives -1 when no
// span holds the time, as at or after the end of the song.
int ChordSong::chordAt (double seconds) const
{
    for (const auto& span : chords)
        if (seconds >= span.start && seconds < span.end)
            return span.code;
    return -1;
}

namespace
{
    enum class Quality { major, minor, dominant7, major7, minor7, sus4, sus2 };

    std::vector<int> intervalsOf (Quality q)
    {
        switch (q)
        {
            case Quality::major:     return { 0, 4, 7 };
            case Quality::minor:     return { 0, 3, 7 };
            case Quality::dominant7: return { 0, 4, 7, 10 };
            case Quality::major7:    return { 0, 4, 7, 11 };
            case Quality::minor7:    return { 0, 3, 7, 10 };
            case Quality::sus4:      return { 0, 5, 7 };
            case Quality::sus2:      return { 0, 2, 7 };
        }
        // Reached only by a value outside the enum. With no default label, a compiler can warn
        // when a new quality lacks its case.
        return {};
    }

    /** The triad a chord is heard as: a seventh as its triad, a sus chord as none of the 24. */
    int heardAs (int root, Quality q)
    {
        switch (q)
        {
            case Quality::major: case Quality::dominant7: case Quality::major7: return root;
            // Codes 0..11 are the major triads by pitch class and 12..23 the minor ones: Dm7 has
            // root 2 and gives 14.
            case Quality::minor: case Quality::minor7: return root + 12;
            case Quality::sus4: case Quality::sus2: return ChordSpan::unscored;
        }
        return ChordSpan::unscored;
    }

    struct Chord
    {
        int root;         // pitch class
        Quality quality;
        int inversion;    // 0..2 of the upper voicing
        bool slashBass;   // the bass plays the voicing's lowest note rather than the root
        double beats;
    };

    // Diatonic triads as (semitones above the tonic, minor), and a borrowed one per mode.
    struct Degree { int semis; bool minor; };
    const std::vector<Degree> majorDegrees { { 0, false }, { 2, true }, { 4, true }, { 5, false }, { 7, false }, { 9, true }, { 10, false } };
    // Semitones 5 stands here twice, minor and then major, so the two can follow each other as a
    // change of mode on one root.
    const std::vector<Degree> minorDegrees { { 0, true }, { 5, true }, { 7, false }, { 8, false }, { 3, false }, { 10, false }, { 5, false } };

    enum class Texture { block, comp, arpeggio, strum, offbeat };
    enum class BassLine { roots, rootFifth, eighths };

    struct Style
    {
        const char* name;
        int chordProgram;
        Texture texture;
        int bassProgram;
        BassLine bassLine;
        bool drums;
        int melodyProgram;   // -1: none
    };

    const std::array<Style, 12> styles { {
        { "piano-ballad", 0, Texture::arpeggio, 32, BassLine::roots, false, 73 },
        { "rock-guitar", 29, Texture::strum, 34, BassLine::eighths, true, -1 },
        { "pop-epiano", 4, Texture::comp, 33, BassLine::rootFifth, true, 65 },
        { "folk-steel", 25, Texture::strum, 32, BassLine::rootFifth, true, -1 },
        { "strings-pad", 48, Texture::block, 42, BassLine::roots, false, 40 },
        { "organ-gospel", 16, Texture::comp, 33, BassLine::rootFifth, true, -1 },
        { "funk-clean", 27, Texture::offbeat, 36, BassLine::eighths, true, 56 },
        { "synth-pad", 89, Texture::block, 38, BassLine::eighths, true, -1 },
        { "nylon-waltzish", 24, Texture::arpeggio, 35, BassLine::roots, false, 71 },
        { "brass-band", 61, Texture::comp, 33, BassLine::rootFifth, true, -1 },
        { "vibes-jazz", 11, Texture::comp, 32, BassLine::rootFifth, true, 66 },
        { "accordion", 21, Texture::offbeat, 58, BassLine::roots, false, -1 },
    } };

    // One roll of 20: half are plain triads, 10..15 add a seventh, and 16..19 make a major degree
    // sus4 or sus2, two rolls each. A minor degree stays a triad there. The major degrees on 7 and
    // 10 semitones take the minor seventh, the others the major one.
    Quality pickQuality (const Degree& d, juce::Random& random)
    {
        const int roll = random.nextInt (20);
        if (roll < 10)
            return d.minor ? Quality::minor : Quality::major;
        if (roll < 16)
            return d.minor ? Quality::minor7 : (d.semis == 7 || d.semis == 10 ? Quality::dominant7 : Quality::major7);
        if (d.minor)
            return Quality::minor;
        return roll < 18 ? Quality::sus4 : Quality::sus2;
    }

    std::vector<Chord> writeProgression (int tonic, bool minorKey, double songBeats, int rhythm, juce::Random& random)
    {
        const auto& degrees = minorKey ? minorDegrees : majorDegrees;
        std::vector<Chord> chords;
        int last = -1;
        for (double beats = 0.0; beats < songBeats;)
        {
            int pick;
            // The first chord is the tonic, entry 0. After it, entries are redrawn until one
            // differs from the last, so no degree comes twice running.
            do
                pick = chords.empty() ? 0 : random.nextInt ((int) degrees.size());
            while (pick == last);
            last = pick;

            const auto& d = degrees[(size_t) pick];
            const double length = rhythm > 0 ? rhythm : (double) std::array<int, 3> { 2, 4, 8 }[(size_t) random.nextInt (3)];
            // One chord in four is inverted, evenly between first and second inversion.
            const int inversion = random.nextInt (4) == 0 ? 1 + random.nextInt (2) : 0;
            const auto quality = pickQuality (d, random);
            // A slash bass only under a triad: a seventh over its third is another chord (Gm7/Bb is Bb6).
            const bool triad = quality == Quality::major || quality == Quality::minor;
            // The last chord is cut to fit, so the lengths add up to exactly songBeats: with 2
            // beats left, a length of 8 becomes 2.
            chords.push_back ({ (tonic + d.semis) % 12, quality, inversion, triad && inversion > 0 && random.nextBool(),
                                std::min (length, songBeats - beats) });
            beats += length;
        }
        return chords;
    }

    /** The chord's notes from low to high, around G3..F#4, the lowest ones raised an octave
        per inversion. */
    std::vector<int> voicing (const Chord& c)
    {
        // Puts the root in 55..66: G (7) gives 55, C (0) gives 60 and F# (6) gives 66.
        int root = 55 + (c.root + 5) % 12;
        std::vector<int> notes;
        for (int i : intervalsOf (c.quality))
            notes.push_back (root + i);
        for (int i = 0; i < c.inversion; ++i)
        {
            // C major 60 64 67 becomes 64 67 72, then 67 72 76. The intervals span less than an
            // octave, so the raised note is the new highest and the front stays the lowest, which
            // a slash bass relies on.
            notes.push_back (notes.front() + 12);
            notes.erase (notes.begin());
        }
        return notes;
    }

    ChordSong writeSong (int index, juce::Random& random)
    {
        const auto& style = styles[(size_t) index % styles.size()];
        const int keyCode = random.nextInt (24);
        // 7 and 13 share no factor, so 13 songs in a row meet all 13 tempos, 10 bpm apart: 60,
        // 130, 70 and so on.
        const double bpm = 60.0 + 120.0 * (double) ((index * 7) % 13) / 12.0;   // 60..180 in turns
        // Rhythm repeats every 12 songs, as the styles do, so a style keeps its rhythm while its
        // tempo varies from one round to the next.
        const int rhythm = std::array<int, 4> { 2, 4, 8, 0 }[(size_t) (index / 3) % 4];  // 0: mixed
        const double beat = 60.0 / bpm;
        // At 120 bpm this is 28 beats, 14 s; at 60 bpm, 14 beats round up to 16.
        const double songBeats = std::max (16.0, std::round (14.0 / beat / 4.0) * 4.0);   // about 14 s, whole bars

        const auto progression = writeProgression (keyCode % 12, keyCode >= 12, songBeats, rhythm, random);

        Part chords { style.chordProgram, {} }, bass { style.bassProgram, {}, 1 }, melody { style.melodyProgram, {}, 2 };
        Part drums { 0, {}, 9 };
        ChordSong song;
        song.bpm = bpm;
        song.name = juce::String (index) + "-" + style.name + "-" + juce::String ((int) bpm) + "bpm";

        double at = 0.0;
        for (const auto& c : progression)
        {
            const auto notes = voicing (c);
            const int rootNote = 55 + (c.root + 5) % 12;
            int bassNote = (c.slashBass ? notes.front() : rootNote);
            // Octaves are taken off until the bass lies in 32..43: a root of 60 goes to 48, then
            // 36.
            while (bassNote > 43)
                bassNote -= 12;
            // Over a slash bass the "fifth" is the bass note itself, so the chord's lowest note
            // does not move.
            const int fifth = bassNote + ((c.slashBass ? 0 : 7));

            // Spans are stored in seconds and each begins where the one before ended. At 120 bpm,
            // a chord of 4 beats starting at beat 8 covers 4 s to 6 s.
            const int code = heardAs (c.root, c.quality);
            if (! song.chords.empty() && code >= 0 && song.chords.back().code == code)
                song.chords.back().end = (at + c.beats) * beat;
            else
                song.chords.push_back ({ at * beat, (at + c.beats) * beat, code });

            const int steps = (int) std::lround (c.beats * 2.0);   // eighth notes
            for (int s = 0; s < steps; ++s)
            {
                // Note times and lengths stay in beats; the tempo is applied when the parts are
                // rendered.
                const double t = at + 0.5 * s;
                const bool onBeat = s % 2 == 0;
                switch (style.texture)
                {
                    case Texture::block:
                        if (s == 0)
                            for (auto n : notes)
                                chords.notes.push_back ({ t, c.beats, n, 70 });
                        break;
                    case Texture::comp:
                        if (onBeat)
                            for (auto n : notes)
                                chords.notes.push_back ({ t, 0.8, n, s % 4 == 0 ? 72 : 60 });
                        break;
                    case Texture::arpeggio:
                        // Steps through the notes one per eighth, each fourth eighth an octave up:
                        // 60 64 67 gives 60 64 67 72, then 64 67 60 76.
                        chords.notes.push_back ({ t, 0.5, notes[(size_t) (s % (int) notes.size())] + (s % 4 == 3 ? 12 : 0), 64 });
                        break;
                    case Texture::strum:
                        // Skips the second eighth of every four. Each higher note starts 0.02
                        // beats later and is shorter by as much, so all of them end together.
                        if (s % 4 != 1)
                            for (size_t k = 0; k < notes.size(); ++k)
                                chords.notes.push_back ({ t + 0.02 * (double) k, 0.45 - 0.02 * (double) k, notes[k], 70 });
                        break;
                    case Texture::offbeat:
                        if (! onBeat)
                            for (auto n : notes)
                                chords.notes.push_back ({ t, 0.35, n, 70 });
                        break;
                }

                switch (style.bassLine)
                {
                    case BassLine::roots:
                        if (s == 0) bass.notes.push_back ({ t, c.beats, bassNote, 88 });
                        break;
                    case BassLine::rootFifth:
                        // A note every two beats, root and fifth in turn, counted from the chord's
                        // start: a 2-beat chord gets its root alone.
                        if (s % 4 == 0) bass.notes.push_back ({ t, 2.0, s % 8 == 4 ? fifth : bassNote, 88 });
                        break;
                    case BassLine::eighths:
                        bass.notes.push_back ({ t, 0.45, bassNote, s % 2 == 0 ? 90 : 75 });
                        break;
                }

                if (style.drums)
                {
                    // In General MIDI's percussion map 42 is the closed hi-hat, 36 the bass drum
                    // and 38 the snare: hat on every eighth, drum and snare on alternate beats.
                    drums.notes.push_back ({ t, 0.25, 42, 50 });
                    if (s % 4 == 0) drums.notes.push_back ({ t, 0.25, 36, 100 });
                    if (s % 4 == 2) drums.notes.push_back ({ t, 0.25, 38, 90 });
                }

                if (style.melodyProgram >= 0 && onBeat)
                {
                    // Chord tones on the beats, and now and then a passing note a step away.
                    int note = notes[(size_t) random.nextInt ((int) notes.size())] + 12;
                    // These draws come from the generator that also writes the later songs, so
                    // giving a style a melody, or taking it away, changes every song after it.
                    if (random.nextInt (4) == 0)
                        note += random.nextBool() ? 2 : -1;
                    melody.notes.push_back ({ t, 1.0, note, 92 });
                }
            }
            at += c.beats;
        }

        song.parts = { chords, bass };
        if (style.melodyProgram >= 0)
            song.parts.push_back (melody);
        if (style.drums)
            song.parts.push_back (drums);
        return song;
    }
}

// Songs are written in order from one generator, so with the same seed a shorter set is the
// beginning of a longer one.
std::vector<ChordSong> chordTestSet (int songs, int seed)
{
    juce::Random random (seed);
    std::vector<ChordSong> set;
    for (int i = 0; i < songs; ++i)
        set.push_back (writeSong (i, random));
    return set;
}

// CE_SEED picks another set without a rebuild; text that is not a number reads as seed 0.
std::vector<ChordSong> chordTestSetOfSeedVariable (int songs)
{
    const char* seed = std::getenv ("CE_SEED");
    return seed != nullptr ? chordTestSet (songs, std::atoi (seed)) : chordTestSet (songs);
}

// A WAV already there under the song's name is used without comparing it with the notes. The name
// holds index, style and tempo but not the seed, so a folder must serve one seed only, and be
// emptied when the way songs are written changes.
std::vector<float> songAudio (const ChordSong& song, const juce::File& folder)
{
    const auto wav = folder.getChildFile (song.name + ".wav");
    return wav.existsAsFile() ? readMono (wav) : renderMidi (song.parts, song.bpm, folder, song.name);
}

} // namespace ardix::test
