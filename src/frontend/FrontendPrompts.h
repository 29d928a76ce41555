#pragma once

#include "ui/widgets/dialogs/WindowPrompts.h"

namespace vexa
{
class MainController;

/** Shows messages and questions inside the plug-in's window. While that is closed, it declines them: a dialog of its own
    on the desktop would come up over the host without the user having opened the plug-in, or nowhere in a host that
    runs without a screen. Message thread.
*/
class FrontendPrompts final : public WindowPrompts
{
public:
    /** Its dialogs take this controller's look. */
    explicit FrontendPrompts (MainController& owner) : controller (owner) {}

    void setWindow (juce::Component* newWindow) { window = newWindow; }

    void showMessage (const juce::String& title, const juce::String& text, Severity) override;
    void askQuestion (const juce::String& title, const juce::String& text, Severity, Reply<bool>) override;
    void askForText (const juce::String& title, const juce::String& text, const juce::String& suggestion,
                     Reply<std::optional<juce::String>>) override;

private:
    MainController& controller;
    juce::Component::SafePointer<juce::Component> window;
};
} // namespace vexa
