#pragma once

#include "KeyPanel.h"
#include "ScaledEditor.h"

namespace merok
{

class KeyProcessor;

/** The editor of Ardix Key: the key panel in the suite's zoomable shell. [message thread] */
class KeyEditor : public ui::ScaledEditor<KeyPanel>
{
public:
    static constexpr int designWidth = 760;
    static constexpr int designHeight = 480;

    explicit KeyEditor (KeyProcessor& processor);
    ~KeyEditor() override;
};

} // namespace merok
