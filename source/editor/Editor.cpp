#include "Editor.h"

#include "processor/KeyProcessor.h"
#include "settings/ThemeState.h"

namespace merok
{

namespace
{
    /** In this plug-in the suite's themes are always on: switched on before the shell reads the
        flag and its look-and-feel applies the palette. */
    KeyProcessor& withSuiteThemes (KeyProcessor& p)
    {
        ui::softTheme() = true;
        return p;
    }
}

KeyEditor::KeyEditor (KeyProcessor& p)
    : ui::ScaledEditor<KeyPanel> (withSuiteThemes (p), designWidth, designHeight)
{
}

KeyEditor::~KeyEditor() = default;

} // namespace merok
