#include "AudioSource.h"

namespace ardix::analyse
{

namespace
{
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
}

std::unique_ptr<Source> openAudio (std::unique_ptr<juce::InputStream> stream)
{
    if (stream == nullptr)
        return nullptr;

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::move (stream)));

    if (reader == nullptr || reader->sampleRate < 8000.0 || reader->sampleRate > 768000.0 || reader->numChannels < 1)
        return nullptr;

    return std::make_unique<FileSource> (std::move (reader));
}

} // namespace ardix::analyse
