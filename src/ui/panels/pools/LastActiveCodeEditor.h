#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vexa
{
/** The code editor that last had the keyboard focus, which the pool tables insert references into. A service of the
    controller; whoever shows an editor sets it from the editor's onFocusGained. Message thread.
*/
struct LastActiveCodeEditor
{
    juce::Component::SafePointer<juce::Component> editor;
};
} // namespace vexa
