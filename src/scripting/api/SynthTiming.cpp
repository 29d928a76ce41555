#include "core/processors/synths/ModulatorSynth.h"
#include "scripting/api/Synth.h"
#include "scripting/processors/JavascriptMidiProcessor.h"

// A MIDI processor's timer is one of the four slots of its sound generator, whose events reach it on the audio thread. While
// its callbacks are deferred, its own message-thread timer stands in, and the slot is given up.
namespace vexa::ScriptingApi
{
namespace
{
JavascriptMidiProcessor* findDeferred (const Synth& synth)
{
    auto* script = synth.getScriptProcessor<JavascriptMidiProcessor>();
    return script != nullptr && script->isDeferred() ? script : nullptr;
}

/** Gives up the slot, if the processor holds one, but keeps its number for the next time. */
void stopSlot (const Synth& synth, const MidiProcessor& processor)
{
    if (auto* owner = synth.getOwnerSynth())
        owner->stopSynthTimer (processor.getTimerIndex());
}

void startTimer (Synth& synth, double seconds)
{
    auto* processor = synth.getScriptProcessor<MidiProcessor>();
    auto* owner = synth.getOwnerSynth();

    if (processor == nullptr || owner == nullptr)
        return synth.reportSoftError ("Timers only work in MIDI processors!");

    if (auto* deferred = findDeferred (synth))
    {
        stopSlot (synth, *processor);
        deferred->startTimer (std::max (1, (int) (seconds * 1000.0)));
        processor->setTimerIndex (-1);
        return;
    }

    if (processor->getTimerIndex() < 0)
    {
        const auto slot = owner->getFreeTimerSlot();

        if (slot < 0)
            return synth.reportSoftError ("All 4 timers are used");

        processor->setTimerIndex (slot);
    }

    // One that is too short keeps the slot, but stays silent.
    owner->startSynthTimer (processor->getTimerIndex(), seconds, synth.getCurrentTimestamp());
}

void stopTimer (Synth& synth)
{
    auto* processor = synth.getScriptProcessor<MidiProcessor>();

    if (processor == nullptr)
        return;

    stopSlot (synth, *processor);

    if (auto* deferred = findDeferred (synth))
        deferred->stopTimer();
    else
        processor->setTimerIndex (-1);
}

bool isTimerRunning (Synth& synth)
{
    if (const auto* deferred = findDeferred (synth))
        return deferred->getTimerInterval() > 0;

    const auto* processor = synth.getScriptProcessor<MidiProcessor>();
    const auto* owner = synth.getOwnerSynth();
    return processor != nullptr && owner != nullptr && owner->getTimerInterval (processor->getTimerIndex()) != 0.0;
}

double getTimerInterval (Synth& synth)
{
    if (const auto* deferred = findDeferred (synth))
        return deferred->getTimerInterval() / 1000.0;

    const auto* processor = synth.getScriptProcessor<MidiProcessor>();
    const auto* owner = synth.getOwnerSynth();
    return processor != nullptr && owner != nullptr ? owner->getTimerInterval (processor->getTimerIndex()) : 0.0;
}

/** Either way a running timer stops, and has to be started again. */
void deferCallbacks (Synth& synth, bool shouldBeDeferred)
{
    if (auto* script = synth.getScriptProcessor<JavascriptMidiProcessor>())
        script->setDeferred (shouldBeDeferred);
}
} // namespace

void Synth::addTimerMethods()
{
    addMethod<&startTimer> ("startTimer");
    addMethod<&stopTimer> ("stopTimer");
    addMethod<&isTimerRunning> ("isTimerRunning");
    addMethod<&getTimerInterval> ("getTimerInterval");
    addMethod<&deferCallbacks> ("deferCallbacks");
}
} // namespace vexa::ScriptingApi
