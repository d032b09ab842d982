/*
 * Answers a right click in two stages: mouseUp() finds the parameter behind the clicked control,
 * then a posted callback touches it and shows a menu. Until attach() has supplied both pointers,
 * clicks are ignored; neither object is owned here.
 */
#include "HostParamMenu.h"

#include "settings/Settings.h"

namespace merok::ui
{

void HostParamMenu::attach (juce::AudioProcessorValueTreeState& parameters, juce::AudioProcessorEditor& ed)
{
    apvts = &parameters;
    editor = &ed;
}

juce::String HostParamMenu::parameterIdAt (juce::Component* component, const juce::Component* stopAt)
{
    // The nearest "param" ends the walk even if its value is empty, so a child can mask the id of
    // its parent.
    for (auto* c = component; c != nullptr && c != stopAt; c = c->getParentComponent())
        if (c->getProperties().contains ("param"))
            return c->getProperties()["param"].toString();

    return {};
}

void HostParamMenu::mouseUp (const juce::MouseEvent& event)
{
    if (! event.mods.isPopupMenu() || event.mouseWasDraggedSinceMouseDown() || apvts == nullptr || editor == nullptr)
        return;

    // originalComponent is the control that was really clicked; eventComponent could be a parent
    // the listener is registered on.
    const auto id = parameterIdAt (event.originalComponent, editor);

    if (id.isEmpty())
        return;

    auto* parameter = apvts->getParameter (id);

    if (parameter == nullptr)
        return;

    // Taken now, since the event must not be used once mouseUp() has returned.
    const auto position = event.getEventRelativeTo (editor).getPosition();
    const bool french = Settings::french();

    // The editor can be closed before the callback runs, hence the SafePointer. The parameter is a
    // raw pointer and relies on the processor outliving its editor.
    juce::MessageManager::callAsync ([safeEditor = juce::Component::SafePointer<juce::AudioProcessorEditor> (editor),
                                      parameter, position, french]
    {
        auto* ed = safeEditor.getComponent();

        if (ed == nullptr)
            return;

        // Writes the current value back inside a full gesture, so the host sees a change while the
        // sound stays the same.
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (parameter->getValue());
        parameter->endChangeGesture();

        if (auto* context = ed->getHostContext())
        {
            if (auto hostMenu = context->getContextMenuForParameter (parameter))
            {
                hostMenu->showNativeMenu (position);
                return;
            }
        }

        juce::PopupMenu menu;
        menu.addSectionHeader (parameter->getName (48));
        menu.addItem (1, french ? juce::String (juce::CharPointer_UTF8 ("Pour l'automatiser : dans FL, menu Tools \xe2\x86\x92 Last tweaked \xe2\x86\x92 Create automation clip"))
                                : juce::String (juce::CharPointer_UTF8 ("To automate it: in FL, Tools menu \xe2\x86\x92 Last tweaked \xe2\x86\x92 Create automation clip")),
                      false);
        menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (ed).withMousePosition());
    });
}

} // namespace merok::ui
