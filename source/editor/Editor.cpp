#include "Editor.h"

namespace merok
{

KeyEditor::KeyEditor (ProcessorBase& p)
    : ui::ScaledEditor<KeyPanel> (p, designWidth, designHeight)
{
}

KeyEditor::~KeyEditor() = default;

} // namespace merok
