/*
 * Keeps the overlay's states as a set of bits and passes the lowest one set, with its text, to a
 * script function. A message enters through overlayMessageSent, which records it and then has
 * notifyCurrentError read the set afresh, so the state reported need not be the one that has just
 * come in. The bits and texts are guarded by stateLock and the function by callbackLock; the two
 * are never held together, and the function is called with neither held.
 */
#include "scripting/objects/ScriptErrorHandler.h"

#include "core/controller/MainController.h"

namespace vexa::ScriptingObjects
{
namespace
{
/** The states that bring their text with them. */
bool carriesItsText (int state) { return state == 8 || state == 12 || state == 13; }
} // namespace

ScriptErrorHandler::ScriptErrorHandler (ScriptHost* host, MainController& mainController) : ConstScriptingObject (host), controller (mainController)
{
    using Self = ScriptErrorHandler;

    addConstant ("AppDataDirectoryNotFound", 0);
    addConstant ("CriticalCustomErrorMessage", 8);
    addConstant ("SamplesNotInstalled", 9);
    addConstant ("SamplesNotFound", 10);
    addConstant ("IllegalBufferSize", 11);
    addConstant ("CustomErrorMessage", 12);
    addConstant ("CustomInformation", 13);

    addMethod<&Self::setErrorCallback> ("setErrorCallback");
    addMethod<&Self::setCustomMessageToShow> ("setCustomMessageToShow");
    addMethod<&Self::clearErrorLevel> ("clearErrorLevel");
    addMethod<&Self::clearAllErrors> ("clearAllErrors");
    addMethod<&Self::getErrorMessage> ("getErrorMessage");
    addMethod<&Self::getNumActiveErrors> ("getNumActiveErrors");
    addMethod<&Self::getCurrentErrorLevel> ("getCurrentErrorLevel");
    addMethod<&Self::simulateErrorEvent> ("simulateErrorEvent");

    controller.addOverlayListener (this);
    controller.disableDefaultOverlay();
}

ScriptErrorHandler::~ScriptErrorHandler() { controller.removeOverlayListener (this); }

void ScriptErrorHandler::overlayMessageSent (int state, const juce::String& message)
{
    // Only 0 to 13 pass, because the number indexes both the bit set and the array of texts.
    if (! juce::isPositiveAndBelow (state, numStates))
        return;

    {
        const std::lock_guard lock (stateLock);
        activeStates.set ((size_t) state);

        // For the other states the incoming message is dropped, so a text set with
        // setCustomMessageToShow survives their arrival.
        if (carriesItsText (state))
            customMessages[(size_t) state] = message;
    }

    notifyCurrentError();
}

void ScriptErrorHandler::setErrorCallback (const juce::var& function)
{
    WeakCallbackHolder newCallback (getScriptHost(), this, function, 2);

    // A holder that tests false leaves the earlier function in place.
    if (! newCallback)
        return;

    const std::lock_guard lock (callbackLock);
    callback = newCallback;
    callback.holdCallableStrongly();
    callback.setSourceObject (this);
    callback.registerCallSource (this, "onErrorCallback");
    callback.setHighPriority();
}

void ScriptErrorHandler::setCustomMessageToShow (int state, const juce::String& message)
{
    if (juce::isPositiveAndBelow (state, numStates))
    {
        const std::lock_guard lock (stateLock);
        customMessages[(size_t) state] = message;
    }
}

void ScriptErrorHandler::clearErrorLevel (int state)
{
    bool othersRemain = false;

    {
        const std::lock_guard lock (stateLock);

        // A number out of range clears nothing, but the states that remain are still reported.
        if (juce::isPositiveAndBelow (state, numStates))
            activeStates.reset ((size_t) state);

        othersRemain = activeStates.any();
    }

    // With 9 and 12 active, clearing 9 reports 12; clearing 12 as well makes no call, so the
    // script is not told that the last one has gone.
    if (othersRemain)
        notifyCurrentError();
}

void ScriptErrorHandler::clearAllErrors()
{
    // The custom texts stay, and the function is not called.
    const std::lock_guard lock (stateLock);
    activeStates.reset();
}

// The caller must hold stateLock, here and for getMessageLocked: one thread cannot lock a
// std::mutex twice.
int ScriptErrorHandler::getCurrentLevelLocked() const noexcept
{
    for (int state = 0; state < numStates; ++state)
        if (activeStates[(size_t) state])
            return state;

    return -1;
}

juce::String ScriptErrorHandler::getMessageLocked (int state) const
{
    if (state == -1)
        return {};

    const auto& custom = customMessages[(size_t) state];
    // Setting an empty text brings the default message back.
    return custom.isNotEmpty() ? custom : OverlayMessageBroadcaster::getDefaultMessage (state);
}

juce::String ScriptErrorHandler::getErrorMessage() const
{
    const std::lock_guard lock (stateLock);
    return getMessageLocked (getCurrentLevelLocked());
}

int ScriptErrorHandler::getNumActiveErrors() const
{
    const std::lock_guard lock (stateLock);
    return (int) activeStates.count();
}

int ScriptErrorHandler::getCurrentErrorLevel() const
{
    const std::lock_guard lock (stateLock);
    return getCurrentLevelLocked();
}

void ScriptErrorHandler::simulateErrorEvent (int state) { controller.sendOverlayMessage (state); }

void ScriptErrorHandler::notifyCurrentError()
{
    juce::var arguments[2];

    {
        // Number and text are read under one lock, so that they belong together. If the last state
        // was cleared just before, the function gets -1 and an empty text.
        const std::lock_guard lock (stateLock);
        const auto level = getCurrentLevelLocked();
        arguments[0] = level;
        arguments[1] = getMessageLocked (level);
    }

    // Queued from a copy: the queue may run the call at once, under the script's lock, which a replacement holds while
    // it waits for this one. An empty holder queues nothing; whether its function still lives is asked where it runs.
    WeakCallbackHolder current;

    {
        const std::lock_guard lock (callbackLock);
        current = callback;
    }

    current.callWithArgs (arguments, 2);
}
} // namespace vexa::ScriptingObjects
