#include "AudioSource.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace ardix::analyse
{

namespace
{
    constexpr unsigned int maxChannels = 256;

    struct FileSource final : Source
    {
        explicit FileSource (std::unique_ptr<juce::AudioFormatReader> r) : reader (std::move (r)) {}

        double sampleRate() const override { return reader->sampleRate; }
        double lengthSeconds() const override { return (double) reader->lengthInSamples / reader->sampleRate; }

        int read (juce::AudioBuffer<float>& block) override
        {
            const auto n = (int) juce::jmin ((juce::int64) block.getNumSamples(), reader->lengthInSamples - position);
            if (n <= 0)
                return 0;

            // A mono file is heard on both sides; beyond two channels the first two are the main input.
            reader->read (&block, 0, n, position, true, reader->numChannels > 1);
            position += n;
            return n;
        }

        std::unique_ptr<juce::AudioFormatReader> reader;
        juce::int64 position = 0;
    };

    /** An AIFF file as JUCE's reader is given it: every chunk but the sound's own (COMM, SSND,
        FVER) renamed so that the reader passes over it. JUCE 7.0.5 turns each comment and marker
        into entries of a map, and a few hundred bytes that declare 65535 of them, chunk after
        chunk, keep it busy for minutes; the analyser needs none of them. Other files pass as
        they are. */
    class AiffSoundOnly final : public juce::InputStream
    {
    public:
        explicit AiffSoundOnly (std::unique_ptr<juce::InputStream> s) : source (std::move (s))
        {
            char header[12];
            const bool aiff = source->read (header, 12) == 12 && std::memcmp (header, "FORM", 4) == 0
                           && (std::memcmp (header + 8, "AIFF", 4) == 0 || std::memcmp (header + 8, "AIFC", 4) == 0);

            for (juce::int64 position = 12; aiff && source->setPosition (position);)
            {
                char chunk[8];
                if (source->read (chunk, 8) != 8)
                    break;
                if (! isSound (chunk))
                    hidden.push_back (position);
                const auto length = (juce::int64) (juce::uint32) juce::ByteOrder::bigEndianInt (chunk + 4);
                position += 8 + length + (length & 1);
            }
            source->setPosition (0);
        }

        juce::int64 getTotalLength() override { return source->getTotalLength(); }
        bool isExhausted() override { return source->isExhausted(); }
        juce::int64 getPosition() override { return source->getPosition(); }
        bool setPosition (juce::int64 position) override { return source->setPosition (position); }

        int read (void* dest, int bytes) override
        {
            const auto start = source->getPosition();
            const int got = source->read (dest, bytes);

            // Chunk names are read on their own, but a read may cover any part of one.
            for (auto at = std::lower_bound (hidden.begin(), hidden.end(), start - 3); at != hidden.end() && *at < start + got; ++at)
                for (auto i = juce::jmax (*at, start); i < juce::jmin (*at + 4, start + (juce::int64) got); ++i)
                    static_cast<char*> (dest)[i - start] = ' ';
            return got;
        }

    private:
        static bool isSound (const char* id)
        {
            return std::memcmp (id, "COMM", 4) == 0 || std::memcmp (id, "SSND", 4) == 0 || std::memcmp (id, "FVER", 4) == 0;
        }

        std::unique_ptr<juce::InputStream> source;
        std::vector<juce::int64> hidden;   // positions of the chunk names renamed, rising
    };
}

std::unique_ptr<Source> openAudio (std::unique_ptr<juce::InputStream> stream)
{
    if (stream == nullptr)
        return nullptr;

    stream = std::make_unique<AiffSoundOnly> (std::move (stream));

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::move (stream)));

    // JUCE 7.0.5's WAV and AIFF readers never finish a read whose frame exceeds 5760 bytes, and
    // divide by a frame of 0 bytes: channels and sample sizes beyond any real file are refused.
    if (reader == nullptr || reader->sampleRate < 8000.0 || reader->sampleRate > 768000.0
        || reader->numChannels < 1 || reader->numChannels > maxChannels
        || reader->bitsPerSample < 8 || reader->bitsPerSample > 64)
        return nullptr;

    return std::make_unique<FileSource> (std::move (reader));
}

} // namespace ardix::analyse
