/*
 * Runs a script function at an interval and measures the time since a reset. A tick locks the
 * callback, checks that there is something to call and queues a task of low priority; the task
 * finds the timer again through a weak reference, copies the callback and calls it. The lock is
 * thus held for short reads and writes of the callback, not for the script call itself.
 */
#include "scripting/objects/TimerObject.h"

#include "scripting/language/debug/DebugEntries.h"

namespace vexa::ScriptingObjects
{
// The counter starts with the object, so that a fresh timer already reads a defined time.
TimerObject::TimerObject (ScriptHost* owner, MainController* controller)
    : ConstScriptingObject (owner), ControlledObject (controller, true), counterStart (juce::Time::getMillisecondCounter())
{
    addMethod<&TimerObject::isTimerRunning> ("isTimerRunning");
    addMethod<&TimerObject::stopTimer> ("stopTimer");
    addMethod<&TimerObject::resetCounter> ("resetCounter");
    addMethod<&TimerObject::getMilliSecondsSinceCounterReset> ("getMilliSecondsSinceCounterReset");
    addMethod<&TimerObject::startTimer> ("startTimer");
    addMethod<&TimerObject::setTimerCallback> ("setTimerCallback");
}

TimerObject::~TimerObject()
{
    // Ticks end before the weak references are cleared; from then on a task that is still queued
    // finds no timer and returns.
    internalTimer.stopTimer();
    masterReference.clear();
}

void TimerObject::startTimer (int intervalInMilliSeconds)
{
    // The error leaves the function before the timer is touched, so a timer that already runs
    // keeps its interval. 10 is refused, 11 is accepted.
    if (intervalInMilliSeconds <= 10)
        raiseScriptError ("Go easy on the timer");

    internalTimer.startTimer (intervalInMilliSeconds);
    resetCounter();
}

void TimerObject::setTimerCallback (const juce::var& function)
{
    // Held until the callback is fully set up, so that a tick can't find it half configured.
    const juce::ScopedLock guard (internalTimer.callbackLock);
    auto& callback = internalTimer.callback;
    callback = WeakCallbackHolder (getScriptHost(), this, function, 0);
    callback.holdCallableStrongly();
    callback.setSourceObject (this);
    callback.registerCallSource (this, "onTimerCallback");
}

juce::int64 TimerObject::getMilliSecondsSinceCounterReset() const noexcept
{
    // The subtraction is unsigned and so survives the wrap of the 32 bit counter: a start of
    // 4294967290 and a present value of 4 give 10.
    return (juce::int64) (juce::uint32) (juce::Time::getMillisecondCounter() - counterStart.load());
}

int TimerObject::getChildCount() const
{
    const juce::ScopedLock guard (internalTimer.callbackLock);
    return internalTimer.callback ? 2 : 1;
}

DebugInformationBase::Ptr TimerObject::getChildElement (int index)
{
    if (index == 0)
    {
        // The debug entry may outlive the timer, and then reads 0.
        auto read = [weak = juce::WeakReference<TimerObject> (this)]
        { return weak != nullptr ? juce::var (weak->getMilliSecondsSinceCounterReset()) : juce::var (0); };

        return new LambdaValueInformation (read, "%PARENT%.durationSinceReset", {}, DebugInformation::Variables);
    }

    const juce::ScopedLock guard (internalTimer.callbackLock);
    return index == 1 && internalTimer.callback ? internalTimer.callback.createDebugEntry ("timerCallback") : nullptr;
}

void TimerObject::InternalTimer::timerCallback()
{
    const juce::ScopedLock guard (callbackLock);
    auto* host = owner.getScriptHost();

    if (host == nullptr || ! callback.wasMadeWithFunction())
    {
        stopTimer();
        return;
    }

    // Whether the function and its engine still live is asked where the call runs: a compilation ends the engine on the
    // scripting side, and this thread would race it. The call takes the function that is set by then.
    const auto task = [weakTimer = juce::WeakReference<TimerObject> (&owner)]
    {
        auto* timer = weakTimer.get();

        if (timer == nullptr)
            return juce::Result::ok();

        auto& internal = timer->internalTimer;
        WeakCallbackHolder current;

        {
            const juce::ScopedLock guard (internal.callbackLock);
            // Calling a copy outside the lock leaves the function free to run long without
            // blocking the message thread's next tick.
            current = internal.callback;
        }

        if (! current)
        {
            internal.stopTimer();
            return juce::Result::ok();
        }

        // Holds a reference during the call, in case the function drops the script's last one to
        // this timer.
        const juce::var keptAlive (timer);
        return current.callSynchronously (nullptr, 0);
    };

    host->enqueueCallback (task, ScriptHost::Priority::Low);
}
} // namespace vexa::ScriptingObjects
