#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vexa
{
class MainController;

/** The code editor that last had the keyboard focus, which the pool tables insert references into. A service of the
    controller: it follows the desktop's focus from when it is made, and takes any full editor that gains it, unless
    the editor lies in a tile of another controller. Message thread.
*/
class LastActiveCodeEditor final : private juce::FocusChangeListener
{
public:
    explicit LastActiveCodeEditor (MainController*);
    ~LastActiveCodeEditor() override;

    /** Null until an editor has had the focus, and again once it is deleted. */
    juce::Component* getEditor() const noexcept { return editor.getComponent(); }

private:
    void globalFocusChanged (juce::Component* focused) override;

    MainController* controller;
    juce::Component::SafePointer<juce::Component> editor;
};
} // namespace vexa
