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
    internalTimer.stopTimer();
    masterReference.clear();
}

void TimerObject::startTimer (int intervalInMilliSeconds)
{
    if (intervalInMilliSeconds <= 10)
        raiseScriptError ("Go easy on the timer");

    internalTimer.startTimer (intervalInMilliSeconds);
    resetCounter();
}

void TimerObject::setTimerCallback (const juce::var& function)
{
    const juce::ScopedLock guard (internalTimer.callbackLock);
    auto& callback = internalTimer.callback;
    callback = WeakCallbackHolder (getScriptHost(), this, function, 0);
    callback.holdCallableStrongly();
    callback.setSourceObject (this);
    callback.registerCallSource (this, "onTimerCallback");
}

juce::int64 TimerObject::getMilliSecondsSinceCounterReset() const noexcept
{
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

    if (callback)
        callback.callWithArgs (nullptr, 0);
    else
        stopTimer();
}
} // namespace vexa::ScriptingObjects
