#pragma once

#include "core/controller/OverlayMessageBroadcaster.h"
#include "scripting/language/objects/ScriptingObject.h"
#include "scripting/language/objects/WeakCallbackHolder.h"

#include <bitset>
#include <mutex>

namespace vexa
{
class MainController;
}

namespace vexa::ScriptingObjects
{
/** The script object "ErrorHandler": takes over how the error and information states of the overlay broadcaster are
    shown. It keeps the active states, lets the script replace their texts, and calls one function with the most
    important active state (the lowest value) whenever a state arrives or one is cleared while others remain.

    States arrive on the message thread, the script reads and changes them on its own thread: a short lock guards both,
    and another the function.
*/
class ScriptErrorHandler final : public ConstScriptingObject, private OverlayMessageBroadcaster::Listener
{
public:
    static constexpr int numStates = 14;

    ScriptErrorHandler (ScriptHost*, MainController&);
    ~ScriptErrorHandler() override;

    juce::Identifier getObjectName() const override { return "ErrorHandler"; }

private:
    void overlayMessageSent (int state, const juce::String& message) override;

    void setErrorCallback (const juce::var& function);
    void setCustomMessageToShow (int state, const juce::String& message);
    void clearErrorLevel (int state);
    void clearAllErrors();
    juce::String getErrorMessage() const;
    int getNumActiveErrors() const;
    int getCurrentErrorLevel() const;
    void simulateErrorEvent (int state);

    /** Calls the function with the current state and its text, later on the scripting thread. */
    void notifyCurrentError();

    int getCurrentLevelLocked() const noexcept;
    juce::String getMessageLocked (int state) const;

    MainController& controller;

    /** The script replaces the function on its own thread while states arrive on the message thread. */
    std::mutex callbackLock;
    WeakCallbackHolder callback;

    mutable std::mutex stateLock;
    std::bitset<numStates> activeStates;
    std::array<juce::String, numStates> customMessages;
};
} // namespace vexa::ScriptingObjects
