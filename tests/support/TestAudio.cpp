#include "TestAudio.h"
#include "UniqueFolder.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdlib>

namespace ardix::test
{

std::vector<float> tones (std::initializer_list<std::pair<double, float>> partials, double seconds, double sampleRate)
{
    std::vector<float> out ((size_t) (seconds * sampleRate), 0.0f);

    for (const auto& [frequency, amplitude] : partials)
    {
        const double step = juce::MathConstants<double>::twoPi * frequency / sampleRate;
        for (size_t i = 0; i < out.size(); ++i)
            out[i] += amplitude * (float) std::sin (step * (double) i);
    }

    return out;
}

std::vector<float> renderMidi (const std::vector<Part>& parts, double bpm, const juce::File& workFolder,
                               const juce::String& name, double sampleRate)
{
    constexpr int ticksPerBeat = 480;
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (ticksPerBeat);

    juce::MidiMessageSequence tempo;
    tempo.addEvent (juce::MidiMessage::tempoMetaEvent ((int) std::lround (60'000'000.0 / bpm)), 0.0);
    midi.addTrack (tempo);

    for (const auto& part : parts)
    {
        juce::MidiMessageSequence track;
        const int channel = part.channel + 1;

        if (part.channel != 9)
            track.addEvent (juce::MidiMessage::programChange (channel, part.program), 0.0);

        for (const auto& note : part.notes)
        {
            const double on = note.startBeat * ticksPerBeat;
            const double off = (note.startBeat + note.beats) * ticksPerBeat - 1.0;
            track.addEvent (juce::MidiMessage::noteOn (channel, note.pitch, (juce::uint8) note.velocity), on);
            track.addEvent (juce::MidiMessage::noteOff (channel, note.pitch), off);
        }

        track.updateMatchedPairs();
        midi.addTrack (track);
    }

    const auto midiFile = workFolder.getChildFile (name + ".mid");
    const auto wavFile = workFolder.getChildFile (name + ".wav");
    midiFile.deleteFile();
    wavFile.deleteFile();

    {
        juce::FileOutputStream stream (midiFile);
        if (! stream.openedOk() || ! midi.writeTo (stream))
            return {};
    }

    const auto command = juce::String ("fluidsynth -ni -q -F '") + wavFile.getFullPathName() + "' -r "
                       + juce::String ((int) sampleRate) + " -R 0 -C 0 -g 0.6 /usr/share/sounds/sf2/FluidR3_GM.sf2 '"
                       + midiFile.getFullPathName() + "' > /dev/null 2>&1";
    if (std::system (command.toRawUTF8()) != 0)
        return {};

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (wavFile));
    if (reader == nullptr)
        return {};

    juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);

    std::vector<float> mono ((size_t) audio.getNumSamples());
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
