/*
 * Makes the mono float signals the tests listen to, either computed sample by sample or rendered
 * from written notes. The synthetic generators work purely in memory. The rendering path writes a
 * MIDI file, has the external fluidsynth program turn it into a WAV file in the same folder, and
 * mixes that down through readMono. Failures on that path come back as an empty vector, so callers
 * check for emptiness. TempFolder can supply the work folder and must outlive the rendering.
 */
#include "TestAudio.h"
#include "UniqueFolder.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
#include <cmath>
#include <cstdlib>

namespace ardix::test
{

// The partials are summed without normalising, so amplitudes adding up to more than 1 give samples
// beyond full scale.
std::vector<float> tones (std::initializer_list<std::pair<double, float>> partials, double seconds, double sampleRate)
{
    std::vector<float> out ((size_t) (seconds * sampleRate), 0.0f);

    for (const auto& [frequency, amplitude] : partials)
    {
        const double step = juce::MathConstants<double>::twoPi * frequency / sampleRate;
        // The phase is computed from the sample index rather than accumulated, so rounding errors
        // don't build up over long signals.
        for (size_t i = 0; i < out.size(); ++i)
            out[i] += amplitude * (float) std::sin (step * (double) i);
    }

    return out;
}

std::vector<float> triadTones (int chordCode, double seconds, double sampleRate)
{
    const auto noteHz = [] (int midi) { return 440.0 * std::pow (2.0, (midi - 69) / 12.0); };
    // Codes 0..11 are major and 12..23 minor, with the root's pitch class in the remainder. Code
    // 14 gives root 50, minor third 53, fifth 57 and the bass at 38.
    const int root = 48 + chordCode % 12;
    const int third = root + (chordCode < 12 ? 4 : 3);
    std::vector<float> out ((size_t) (seconds * sampleRate), 0.0f);
    for (int midi : { root - 12, root, third, root + 7 })
        for (int harmonic = 1; harmonic <= 3; ++harmonic)
        {
            const double step = juce::MathConstants<double>::twoPi * noteHz (midi) * harmonic / sampleRate;
            // Four notes with harmonics at 0.1, 0.05 and 0.033 sum to at most about 0.73, so the
            // chord stays below full scale.
            for (size_t i = 0; i < out.size(); ++i)
                out[i] += 0.1f / (float) harmonic * (float) std::sin (step * (double) i);
        }
    return out;
}

std::vector<float> noise (bool pink, double seconds, float rms, int seed, double sampleRate)
{
    // One random number is drawn per sample in either colour, so a seed gives pink noise filtered
    // from the same white sequence.
    juce::Random random (seed);
    std::vector<float> out ((size_t) (seconds * sampleRate));
    std::array<double, 7> b {};

    for (auto& x : out)
    {
        const double white = random.nextDouble() * 2.0 - 1.0;
        if (! pink)
        {
            x = (float) white;
            continue;
        }
        b[0] = 0.99886 * b[0] + white * 0.0555179;
        b[1] = 0.99332 * b[1] + white * 0.0750759;
        b[2] = 0.96900 * b[2] + white * 0.1538520;
        b[3] = 0.86650 * b[3] + white * 0.3104856;
        b[4] = 0.55000 * b[4] + white * 0.5329522;
        b[5] = -0.7616 * b[5] - white * 0.0168980;
        x = (float) (b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + white * 0.5362);
        // Set after the output is formed, so this term enters the sum one sample late; moving it
        // up would change the filter.
        b[6] = white * 0.115926;
    }

    double sumSquares = 0.0;
    for (auto x : out)
        sumSquares += (double) x * x;
    // The gain comes from the measured RMS of this very signal, so short signals hit the requested
    // level too. The tiny term avoids dividing by zero when every sample is zero.
    const auto gain = (float) (rms / std::sqrt (sumSquares / (double) out.size() + 1e-30));
    for (auto& x : out)
        x *= gain;

    return out;
}

std::vector<float> renderMidi (const std::vector<Part>& parts, double bpm, const juce::File& workFolder,
                               const juce::String& name, double sampleRate)
{
    constexpr int ticksPerBeat = 480;
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (ticksPerBeat);

    juce::MidiMessageSequence tempo;
    // MIDI tempo is in microseconds per quarter note: 120 BPM becomes 500000.
    tempo.addEvent (juce::MidiMessage::tempoMetaEvent ((int) std::lround (60'000'000.0 / bpm)), 0.0);
    midi.addTrack (tempo);

    for (const auto& part : parts)
    {
        juce::MidiMessageSequence track;
        // Parts count channels from 0 and JUCE from 1, so drum channel 9 becomes 10.
        const int channel = part.channel + 1;

        if (part.channel != 9)
            track.addEvent (juce::MidiMessage::programChange (channel, part.program), 0.0);

        for (const auto& note : part.notes)
        {
            const double on = note.startBeat * ticksPerBeat;
            // Ends one tick early so that a repeated pitch is released before it starts again: a
            // one-beat note from beat 0 stops at tick 479, and the next starts at 480.
            const double off = (note.startBeat + note.beats) * ticksPerBeat - 1.0;
            track.addEvent (juce::MidiMessage::noteOn (channel, note.pitch, (juce::uint8) note.velocity), on);
            track.addEvent (juce::MidiMessage::noteOff (channel, note.pitch), off);
        }

        track.updateMatchedPairs();
        midi.addTrack (track);
    }

    const auto midiFile = workFolder.getChildFile (name + ".mid");
    const auto wavFile = workFolder.getChildFile (name + ".wav");
    // JUCE's output stream appends to an existing file, so an old MIDI file has to go first.
    // Removing the old WAV keeps an earlier render from being taken for this one.
    midiFile.deleteFile();
    wavFile.deleteFile();

    {
        // The inner scope closes the stream, flushing the file to disk before fluidsynth opens it.
        juce::FileOutputStream stream (midiFile);
        if (! stream.openedOk() || ! midi.writeTo (stream))
            return {};
    }

    // ARDIX_SOUNDFONT renders with another soundfont: other instruments, to check a change
    // beyond the sounds it was tuned on.
    const char* other = std::getenv ("ARDIX_SOUNDFONT");
    const juce::String soundfont (other != nullptr ? other : "/usr/share/sounds/sf2/FluidR3_GM.sf2");
    // Reverb and chorus are off, leaving the notes without added tails or modulation.
    const auto command = juce::String ("fluidsynth -ni -q -F '") + wavFile.getFullPathName() + "' -r "
        + juce::String ((int) sampleRate) + " -R 0 -C 0 -g 0.6 '" + soundfont + "' '"
        + midiFile.getFullPathName() + "' > /dev/null 2>&1";
    if (std::system (command.toRawUTF8()) != 0)
        return {};

    return readMono (wavFile);
}

std::vector<float> readMono (const juce::File& audioFile)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (audioFile));
    if (reader == nullptr)
        return {};

    juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);

    std::vector<float> mono ((size_t) audio.getNumSamples());
    // Averaging the channels, rather than summing them, keeps the mix within the range of the
    // source.
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            mono[(size_t) i] += audio.getSample (ch, i) / (float) audio.getNumChannels();

    return mono;
}

TempFolder::TempFolder()
    : folder (makeUniqueFolder ("ardix-test"))
{
}

TempFolder::~TempFolder()
{
    folder.deleteRecursively();
}

} // namespace ardix::test
