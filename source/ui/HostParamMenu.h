#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace merok::ui
{

/** A right click on a control that names a host parameter (component property "param") touches
    that parameter, so the host takes it as the last one changed, and opens the host's own menu
    for it; with no host menu, a short note on how to automate it. [message thread] */
class HostParamMenu : public juce::MouseListener
{
public:
    void attach (juce::AudioProcessorValueTreeState& parameters, juce::AudioProcessorEditor& editor);

    void mouseUp (const juce::MouseEvent& event) override;

    /** The parameter id named by the component or its nearest parent below the editor; empty
        when none names one. */
    static juce::String parameterIdAt (juce::Component* component, const juce::Component* editor);

private:
    juce::AudioProcessorValueTreeState* apvts = nullptr;
    juce::AudioProcessorEditor* editor = nullptr;
};

} // namespace merok::ui
