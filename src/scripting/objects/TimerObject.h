#pragma once

#include "core/controller/ControlledObject.h"
#include "scripting/language/objects/WeakCallbackHolder.h"

namespace vexa::ScriptingObjects
{
/** Calls a script function at a fixed interval, on the scripting thread, and keeps a millisecond counter.

    The ticks come on the message thread, which only queues the call. A tick before any function was set stops the timer,
    and so does the queued call that finds the function or its engine gone. The script methods run on the thread of the calling script.
*/
class TimerObject final : public ConstScriptingObject, public ControlledObject
{
public:
    TimerObject (ScriptHost*, MainController*);
    ~TimerObject() override;

    juce::Identifier getObjectName() const override { return "Timer"; }

    bool isTimerRunning() const { return internalTimer.isTimerRunning(); }

    /** Throws below 11 ms. */
    void startTimer (int intervalInMilliSeconds);
    void stopTimer() { internalTimer.stopTimer(); }
    void setTimerCallback (const juce::var& function);

    void resetCounter() noexcept { counterStart = juce::Time::getMillisecondCounter(); }
    juce::int64 getMilliSecondsSinceCounterReset() const noexcept;

    void mainControllerShuttingDown() override { stopTimer(); }

    /** The time since the last reset, and the function while there is one. */
    int getChildCount() const override;
    DebugInformationBase::Ptr getChildElement (int index) override;

private:
    struct InternalTimer final : juce::Timer
    {
        explicit InternalTimer (TimerObject& timerObject) : owner (timerObject) {}

        void timerCallback() override;

        TimerObject& owner;

        juce::CriticalSection callbackLock; // the script's thread replaces the callback while the message thread ticks
        WeakCallbackHolder callback;
    };

    InternalTimer internalTimer { *this };
    std::atomic<juce::uint32> counterStart;

    JUCE_DECLARE_WEAK_REFERENCEABLE (TimerObject)
};
} // namespace vexa::ScriptingObjects
