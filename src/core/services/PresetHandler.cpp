/*
 * Passes each request to the controller's prompts through SafeAsyncCall, with texts and reply
 * captured by value, so that they don't depend on the caller's references. The waiting variant
 * builds on the yes-no window and blocks on an event that the reply signals.
 */
#include "core/services/PresetHandler.h"

#include "base/async/SafeAsyncCall.h"
#include "core/controller/MainController.h"

namespace vexa::PresetHandler
{
void showMessageWindow (MainController& controller, const juce::String& title, const juce::String& message, IconType icon)
{
    SafeAsyncCall::call (controller, [=] (MainController& c) { c.getPrompts().showMessage (title, message, icon); });
}

void showYesNoWindow (MainController& controller, const juce::String& title, const juce::String& message, IconType icon,
                      Prompts::Reply<bool> reply)
{
    SafeAsyncCall::call (controller, [=] (MainController& c) { c.getPrompts().askQuestion (title, message, icon, reply); });
}

bool waitForYesNo (MainController& controller, const juce::String& title, const juce::String& message, IconType icon)
{
    // The answer comes on the message thread, which can't give it while it waits here.
    jassert (! juce::MessageManager::existsAndIsLockedByCurrentThread());

    struct Answer
    {
        juce::WaitableEvent given;
        bool yes = false;
    };

    // Shared with the reply: the wait may give up first, and a late answer still needs somewhere
    // to go.
    const auto answer = std::make_shared<Answer>();

    showYesNoWindow (controller, title, message, icon,
                     [answer] (bool yes)
                     {
                         // Set before the signal, so that the woken thread reads the answer.
                         answer->yes = yes;
                         answer->given.signal();
                     });

    // Wakes every 20 ms to see whether it should give up.
    while (! answer->given.wait (20))
        if (juce::Thread::currentThreadShouldExit() || controller.isShuttingDown())
            return false;

    return answer->yes;
}

void getCustomName (MainController& controller, const juce::String& typeName, const juce::String& message,
                    Prompts::Reply<juce::String> reply)
{
    // For the type "Preset" the title is "Enter name for Preset" without a message, and "Enter
    // Preset" with one.
    const auto title = (message.isEmpty() ? "Enter name for " : "Enter ") + typeName;
    const auto text = message.isEmpty() ? "Enter the unique Name for the " + typeName + ".\nCamelCase is recommended." : message;
    const auto takeName = [reply] (std::optional<juce::String> name) { reply (name.value_or (juce::String())); };

    SafeAsyncCall::call (controller, [=] (MainController& c) { c.getPrompts().askForText (title, text, typeName, takeName); });
}
} // namespace vexa::PresetHandler
