#include "core/processors/synths/ModulatorSynth.h"
#include "scripting/api/Synth.h"
#include "scripting/processors/JavascriptMidiProcessor.h"

// A MIDI processor's timer is one of the four slots of its sound generator, whose events reach it on the audio thread. While
// its callbacks are deferred, its own message-thread timer stands in, and the slot is given up together with its number:
// another processor may take the free slot meanwhile, and the two must not share it.
namespace vexa::ScriptingApi
{
namespace
{
JavascriptMidiProcessor* findDeferred (const Synth& synth)
{
    auto* script = synth.getScriptProcessor<JavascriptMidiProcessor>();
    return script != nullptr && script->isDeferred() ? script : nullptr;
}

/** Gives up the slot, if the processor holds one. */
void releaseSlot (const Synth& synth, MidiProcessor& processor)
{
    if (auto* owner = synth.getOwnerSynth())
        owner->stopSynthTimer (processor.getTimerIndex());

    processor.setTimerIndex (-1);
}

void startTimer (Synth& synth, double seconds)
{
    auto* processor = synth.getScriptProcessor<MidiProcessor>();
    auto* owner = synth.getOwnerSynth();

    if (processor == nullptr || owner == nullptr)
        return synth.reportSoftError ("Timers only work in MIDI processors!");

    if (auto* deferred = findDeferred (synth))
    {
        releaseSlot (synth, *processor);
        deferred->startTimer (std::max (1, (int) (seconds * 1000.0)));
        return;
    }

    if (processor->getTimerIndex() < 0)
    {
        const auto slot = owner->getFreeTimerSlot();

        if (slot < 0)
            return synth.reportSoftError ("All 4 timers are used");

        processor->setTimerIndex (slot);
    }

    // One that is too short keeps a running slot, but silences it. A slot that never ran would look free to the others.
    owner->startSynthTimer (processor->getTimerIndex(), seconds, synth.getEventTimestamp());

    if (owner->getTimerInterval (processor->getTimerIndex()) == 0.0)
        processor->setTimerIndex (-1);
}

void stopTimer (Synth& synth)
{
    auto* processor = synth.getScriptProcessor<MidiProcessor>();

    if (processor == nullptr)
        return;

    releaseSlot (synth, *processor);

    if (auto* deferred = findDeferred (synth))
        deferred->stopTimer();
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

/** Either way a running timer stops, and has to be started again. Outside a scripted MIDI processor nothing happens. */
void deferCallbacks (Synth& synth, bool shouldBeDeferred)
{
    if (auto* script = synth.getScriptProcessor<JavascriptMidiProcessor>())
        script->setDeferred (shouldBeDeferred);
}

/** Either way the interface's update timer runs again, at the 30 ms that it starts with. */
void addToFront (Synth& synth, bool shouldBeFront)
{
    if (auto* script = synth.getScriptProcessor<JavascriptMidiProcessor>())
    {
        script->addToFront (shouldBeFront);

        if (auto* content = script->getScriptingContent())
            content->getUpdateDispatcher().startTimer (30);
    }
}

/** Ticks per whole note, as the clock's exponent of ticks per quarter. 0 turns the clock off. */
void setClockSpeed (Synth& synth, int ticksPerWholeNote)
{
    constexpr std::array<std::pair<int, int>, 7> speeds { { { 0, SynthClock::off }, { 1, -2 }, { 2, -1 }, { 4, 0 }, { 8, 1 }, { 16, 2 }, { 32, 3 } } };
    const auto speed = std::find_if (speeds.begin(), speeds.end(), [ticksPerWholeNote] (auto entry) { return entry.first == ticksPerWholeNote; });

    if (speed == speeds.end())
        return synth.reportSoftError ("Unknown clockspeed. Use 1,2,4,8,16 or 32");

    if (auto* owner = synth.getOwnerSynth())
        owner->setClockSpeed (speed->second);
}
} // namespace

void Synth::startTimer (double seconds) { ScriptingApi::startTimer (*this, seconds); }

void Synth::stopTimer() { ScriptingApi::stopTimer (*this); }

void Synth::addTimerMethods()
{
    addMethod<&ScriptingApi::startTimer> ("startTimer");
    addMethod<&ScriptingApi::stopTimer> ("stopTimer");
    addMethod<&isTimerRunning> ("isTimerRunning");
    addMethod<&getTimerInterval> ("getTimerInterval");
    addMethod<&deferCallbacks> ("deferCallbacks");
    addMethod<&addToFront> ("addToFront");
    addMethod<&setClockSpeed> ("setClockSpeed");
}
} // namespace vexa::ScriptingApi
