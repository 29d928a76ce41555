/*
 * Lets scripts send, hear and route the values of a cable. The cable carries normalised values,
 * and each reference converts them with its own range, which is read and replaced under a lock.
 * Values go out through broadcastValue and arrive at sendValue of the targets defined here: script
 * callbacks, macros and module parameters, the last with optional smoothing. Callbacks and the
 * dummy target belong to the reference and leave the cable with it, while macro and parameter
 * targets are handed over to the cable. The last method tells whether a cable drives a given
 * parameter.
 */
#include "scripting/objects/GlobalCableReference.h"
#include "scripting/objects/GlobalCableValueReceiver.h"

#include "core/controller/automation/MacroControlBroadcaster.h"
#include "core/controller/automation/MacroManager.h"
#include "core/processors/ProcessorHelpers.h"
#include "core/processors/synths/ModulatorSynthChain.h"
#include "modules/modulators/GlobalModulatorContainer.h"
#include "scripting/broadcaster/ParameterTargetData.h"
#include "scripting/language/objects/ApiHelpers.h"

namespace vexa::ScriptingObjects
{
namespace
{
using Self = GlobalCableReference;

// ProcessorParameterTarget divides this by the length of an audio block to find how many ramp
// steps a tick stands for. If it differed from the real interval, ramps finished by the ticks
// would run too fast or too slow.
constexpr double tickMilliseconds = 30.0; // the pooled updater's

/** Scripts and their references: a speech bubble. */
juce::Path makeScriptIcon()
{
    juce::Path path;
    path.addRoundedRectangle (0.0f, 0.0f, 1.0f, 0.7f, 0.15f);
    path.addTriangle (0.2f, 0.7f, 0.45f, 0.7f, 0.2f, 0.95f);
    return path;
}

/** Modules and their macros: a knob. */
juce::Path makeModuleIcon()
{
    // The bar lies within the disc, so even-odd filling cuts it out as a gap instead of painting
    // over it.
    juce::Path path;
    path.addEllipse (0.0f, 0.0f, 1.0f, 1.0f);
    path.addRectangle (0.45f, 0.05f, 0.1f, 0.45f);
    path.setUsingNonZeroWinding (false);
    return path;
}

juce::String getScriptId (const ScriptingObject& object)
{
    const auto* processor = object.getScriptProcessor<Processor>();
    return processor != nullptr ? processor->getId() : juce::String();
}
} // namespace

//==============================================================================
/** A script function that hears the cable: at once on the sending thread, or the latest value on the scripting thread. */
class GlobalCableReference::Callback final : public CableTarget, private PooledUIUpdater::SimpleTimer
{
public:
    Callback (GlobalCableReference& reference, const juce::var& function, bool isSynchronous)
        : SimpleTimer (reference.controller->getGlobalUIUpdater(), false),
          owner (reference),
          holder (reference.getScriptHost(), &reference, function, 1),
          synchronous (isSynchronous)
    {
        // The name has to be complete before the target is connected, as the cable's users may ask
        // for it from then on.
        name = getScriptId (reference) + "." + (holder.getCallable() != nullptr ? holder.getCallable()->getCallableName() : juce::String());

        // A function that is not safe on the audio thread is kept, and never connected.
        if (synchronous && (holder.getCallable() == nullptr || ! holder.getCallable()->isRealtimeSafe()))
            return;

        holder.holdCallableStrongly();
        holder.setHighPriority();
        // Set only past the early return, so that the destructor doesn't disconnect a target that
        // was never on the cable.
        connected = true;
        owner.cable->connectTarget (this);

        if (! synchronous)
            startOrStop (true);
    }

    ~Callback() override
    {
        // The timer stops and the target leaves the cable while the members that both use still
        // exist.
        startOrStop (false);

        if (connected)
            owner.cable->disconnectTarget (this);
    }

    void sendValue (double normalised) override
    {
        // The range is read anew for each value, so a range set after the callback was registered
        // applies from the next value on.
        const auto value = owner.getRange().fromNormalised (normalised, false);

        if (synchronous)
        {
            // The function runs on whichever thread sends the value, which is why the constructor
            // connects only realtime-safe functions in this mode.
            const juce::var argument (value);
            holder.callSynchronously (&argument, 1);
            return;
        }

        // The value is stored before the flag is raised, and the timer clears the flag before it
        // reads the value. A value that arrives in between raises the flag again, so the latest
        // one isn't lost; at worst the function hears it twice. If 0.2, 0.5 and 0.7 arrive between
        // two ticks, the function is called once, with 0.7.
        if (const auto single = (float) value; lastValue.exchange (single) != single)
            pending = true;
    }

    void selectCallback (juce::Component*) override {}
    juce::String getTargetId() const override { return name; }
    juce::Path getTargetIcon() const override { return makeScriptIcon(); }

private:
    void timerCallback() override
    {
        if (pending.exchange (false))
            holder.callWithOneArg ((double) lastValue.load());
    }

    GlobalCableReference& owner;
    WeakCallbackHolder holder;
    const bool synchronous;
    bool connected = false;
    juce::String name;
    std::atomic<bool> pending { false };
    std::atomic<float> lastValue { 0.0f };
};

/** Lists the script among the cable's targets, and hears nothing. */
class GlobalCableReference::DummyTarget final : public CableTarget
{
public:
    explicit DummyTarget (GlobalCableReference& reference)
        : name (getScriptId (reference) + "." + reference.getExpressionName().toString() + " (Script Reference)")
    {
    }

    void sendValue (double) override {}
    void selectCallback (juce::Component*) override {}
    juce::String getTargetId() const override { return name; }
    juce::Path getTargetIcon() const override { return makeScriptIcon(); }

private:
    const juce::String name;
};

//==============================================================================
MacroCableTarget::MacroCableTarget (MainController* controller, int index, bool filterRepetitions)
    : ControlledObject (controller), macroIndex (index), filtersRepetitions (filterRepetitions)
{
}

void MacroCableTarget::sendValue (double normalised)
{
    // Values outside 0 to 1 are held at the ends before scaling, so 0.5 becomes 63.5 and 1.2
    // becomes 127. The filter below compares the scaled values, so 1.2 after 1.0 counts as a
    // repetition.
    const auto value = (float) (std::clamp (normalised, 0.0, 1.0) * 127.0);

    if (filtersRepetitions && value == lastValue.load())
        return;

    auto* macros = getMainController()->getMacroManager().getMacroChain();

    if (auto* macro = macros != nullptr ? macros->getMacroControlData (macroIndex) : nullptr)
    {
        // Remembered only if a macro is there to receive it; otherwise the same value, sent again
        // once the macro exists, would be filtered out.
        lastValue = value;
        macro->setValue (value);
    }
}

juce::Path MacroCableTarget::getTargetIcon() const { return makeModuleIcon(); }

//==============================================================================
ProcessorParameterTarget::ProcessorParameterTarget (Processor& module, int index, const ParameterRange& targetRange,
                                                    double smoothingMilliseconds)
    : ControlledObject (module.getMainController()),
      SimpleTimer (module.getMainController()->getGlobalUIUpdater(), false),
      processor (&module),
      parameterIndex (index),
      range (targetRange)
{
    // One ramp step stands for one audio block. With blocks of 512 samples at 48000 Hz a block
    // lasts about 10.67 ms, so 200 ms of smoothing gives 19 steps, and a tick of 30 ms stands for
    // 3 of them.
    const auto blockSize = module.getLargestBlockSize();
    const auto controlRate = blockSize > 0 ? module.getSampleRate() / blockSize : 0.0;

    if (controlRate > 0.0)
    {
        const auto blockMilliseconds = 1000.0 / controlRate;
        numSteps = juce::roundToInt (smoothingMilliseconds / blockMilliseconds);
        // A block longer than 60 ms would round to no steps at all, and the ticks would never
        // finish the ramp, hence the minimum of 1.
        stepsPerTick = std::max (1, juce::roundToInt (tickMilliseconds / blockMilliseconds));
    }

    if (numSteps > 0)
    {
        stepFactor = 1.0 / numSteps;
        startOrStop (true);
    }
}

ProcessorParameterTarget::~ProcessorParameterTarget() { startOrStop (false); }

juce::String ProcessorParameterTarget::getTargetId() const
{
    const auto* module = processor.get();
    return module != nullptr ? module->getId() + "::" + module->getIdentifierForParameterIndex (parameterIndex).toString() : juce::String();
}

juce::Path ProcessorParameterTarget::getTargetIcon() const { return makeModuleIcon(); }

void ProcessorParameterTarget::sendValue (double normalised)
{
    if (numSteps <= 0)
        return apply (normalised);

    double value;

    {
        // Values and ticks can come from different threads, so the ramp's state changes as a whole
        // under the lock. The value is applied after the lock is released, so that no module code
        // runs while it is held.
        const std::scoped_lock guard (rampLock);
        target = normalised;
        // The position reached so far is applied, and the new step waits for the next call. From 0
        // towards 1 in 4 steps, this applies 0, moves current to 0.25 and leaves 3 steps. If 1 is
        // sent again, it applies 0.25 and takes a new delta of 0.1875 from the remaining distance.
        delta = (normalised - current) * stepFactor;
        value = current;
        stepsLeft = numSteps - 1;
        current += delta;
        currentIsApplied = false;
        sentSinceTick = true;
    }

    apply (value);
}

// A value that no other follows would stop its ramp a step from where it set out, so the ticks finish it. While values
// keep coming they move the ramp themselves, and a tick that stepped as well would shorten it.
void ProcessorParameterTarget::timerCallback()
{
    double value;

    {
        const std::scoped_lock guard (rampLock);

        // The exchange has to stay first, so that each tick clears the mark; a tick that finds it
        // set leaves the ramp alone. The second test also asks whether the last position was
        // applied: with a single step, sendValue leaves no steps but has applied only the old
        // position, so one more tick has to set the target.
        if (std::exchange (sentSinceTick, false) || (stepsLeft <= 0 && currentIsApplied))
            return;

        // The last tick takes the target itself, so rounding errors in the sum don't remain. In
        // the example of 4 steps, with 2 per tick, 0.25 becomes 0.75 with 1 step left, and the
        // next tick gives 1.
        const auto steps = std::min (stepsPerTick, stepsLeft);
        stepsLeft -= steps;
        current = stepsLeft > 0 ? current + delta * steps : target;
        currentIsApplied = true;
        value = current;
    }

    apply (value);
}

void ProcessorParameterTarget::apply (double normalised)
{
    if (auto* module = processor.get())
    {
        // The ramp works on values as they were sent, so they are held to 0 to 1 only here, before
        // the range converts them.
        const auto position = (double) (float) std::clamp (normalised, 0.0, 1.0);
        module->setAttribute (parameterIndex, (float) range.fromNormalised (position), juce::sendNotification);
    }
}

//==============================================================================
GlobalCableReference::GlobalCableReference (ScriptHost* owner, MainController* mainController, Cable::Ptr target)
    : ConstScriptingObject (owner), controller (mainController), cable (std::move (target))
{
    range.updateIdentityFlag();

    addMethod<&Self::getValue> ("getValue");
    addMethod<&Self::getValueNormalised> ("getValueNormalised");
    addMethod<&Self::setValue> ("setValue");
    addMethod<&Self::setValueNormalised> ("setValueNormalised");
    addMethod<&Self::setRange> ("setRange");
    addMethod<&Self::setRangeWithSkew> ("setRangeWithSkew");
    addMethod<&Self::setRangeWithStep> ("setRangeWithStep");
    addMethod<&Self::registerCallback> ("registerCallback");
    addMethod<&Self::connectToMacroControl> ("connectToMacroControl");
    addMethod<&Self::connectToGlobalModulator> ("connectToGlobalModulator");
    addMethod<&Self::connectToModuleParameter> ("connectToModuleParameter");

    if (cable != nullptr)
    {
        dummyTarget = std::make_unique<DummyTarget> (*this);
        cable->connectTarget (dummyTarget.get());
    }
}

GlobalCableReference::~GlobalCableReference()
{
    // Each callback takes itself off the cable through this reference, so the callbacks have to go
    // while the cable is still held.
    callbacks.clear();

    if (cable != nullptr)
        cable->disconnectTarget (dummyTarget.get());
}

ParameterRange GlobalCableReference::getRange() const
{
    // The caller gets a copy, so a conversion works with one consistent set of limits even if the
    // range is replaced meanwhile.
    const std::scoped_lock guard (rangeLock);
    return range;
}

void GlobalCableReference::setRangeTo (ParameterRange newRange)
{
    // The new range is finished before the lock is taken, so the lock covers just the assignment.
    newRange.inverted = false;
    newRange.updateIdentityFlag();
    const std::scoped_lock guard (rangeLock);
    range = newRange;
}

double GlobalCableReference::getValue() const noexcept { return getRange().fromNormalised (getValueNormalised()); }

void GlobalCableReference::setValue (double inputWithinRange)
{
    // With a linear range from 0 to 10, 2.5 goes out as 0.25, which a reference with a linear
    // range from 100 to 200 hears as 125.
    if (cable != nullptr)
        cable->broadcastValue (nullptr, getRange().toNormalised (inputWithinRange));
}

void GlobalCableReference::setValueNormalised (double normalised)
{
    if (cable != nullptr)
        cable->broadcastValue (nullptr, normalised);
}

void GlobalCableReference::setRange (double min, double max) { setRangeTo ({ .start = min, .end = max }); }

void GlobalCableReference::setRangeWithSkew (double min, double max, double midPoint)
{
    ParameterRange skewed { .start = min, .end = max };
    skewed.skewAroundCentre (midPoint);
    setRangeTo (skewed);
}

void GlobalCableReference::setRangeWithStep (double min, double max, double stepSize)
{
    setRangeTo ({ .start = min, .end = max, .interval = stepSize });
}

void GlobalCableReference::registerCallback (const juce::var& function, const juce::var& synchronous)
{
    if (cable == nullptr || ! isCallableObject (function))
        return;

    // Every dispatch type but sync and send leads to the timer. Each call adds a callback and
    // leaves the earlier ones in place, even for the same function.
    const auto dispatch = ApiHelpers::getDispatchTypeFromVar (synchronous, false);
    const auto isSynchronous = dispatch == dispatch::DispatchType::sync || dispatch == dispatch::DispatchType::send;
    callbacks.push_back (std::make_unique<Callback> (*this, function, isSynchronous));
}

void GlobalCableReference::connectToMacroControl (int macroIndex, bool macroIsTarget, bool filterRepetitions)
{
    if (cable == nullptr || ! macroIsTarget)
        return;

    // Targets for this macro go first, so connecting it again replaces the old connection instead
    // of doubling it. An index of -1 matches every macro target on the cable, and none is added
    // afterwards.
    cable->removeTargetsIf (
        [macroIndex] (CableTarget* target)
        {
            const auto* macro = dynamic_cast<MacroCableTarget*> (target);
            return macro != nullptr && (macroIndex == -1 || macro->getMacroIndex() == macroIndex);
        });

    if (macroIndex != -1)
        cable->connectOwnedTarget (std::make_unique<MacroCableTarget> (controller, macroIndex, filterRepetitions));
}

void GlobalCableReference::connectToGlobalModulator (const juce::String& modulatorId, bool addToMod)
{
    auto* module = ProcessorHelpers::findProcessorWithId (controller->getMainSynthChain(), modulatorId);
    auto* modulator = dynamic_cast<Modulator*> (module);

    if (modulator == nullptr || cable == nullptr)
        return;

    // The modulator's direct parent need not be a synth. If it isn't, the search goes on from that
    // parent to find the container.
    auto* parent = ProcessorHelpers::findParentProcessor (module, false);
    auto* container = dynamic_cast<GlobalModulatorContainer*> (dynamic_cast<ModulatorSynth*> (parent) != nullptr
                                                                   ? parent
                                                                   : ProcessorHelpers::findParentProcessor (parent, true));

    if (container == nullptr)
        return;

    // The container sends to a ValueReceiver, which a cable itself is not.
    if (modulatorReceiver.isVoid())
        modulatorReceiver = juce::var (new GlobalCableValueReceiver (cable));

    container->setModulatorCallback (modulator, modulatorReceiver, addToMod);
}

void GlobalCableReference::connectToModuleParameter (const juce::String& processorId, const juce::var& parameterIndexOrId,
                                                    const juce::var& targetObject)
{
    if (cable == nullptr)
        return;

    const auto removeTargets = [this] (const std::function<bool (const ProcessorParameterTarget&)>& matches)
    {
        cable->removeTargetsIf (
            [&] (CableTarget* target)
            {
                const auto* parameter = dynamic_cast<ProcessorParameterTarget*> (target);
                return parameter != nullptr && matches (*parameter);
            });
    };

    // The check for text comes first because "-1" would convert to the number -1; a text counts
    // only as a parameter's name. The number -1 with an empty ID removes the parameter targets of
    // all modules.
    if (processorId.isEmpty() && ! parameterIndexOrId.isString() && (int) parameterIndexOrId == -1)
        return removeTargets ([] (const auto&) { return true; });

    auto* module = ProcessorHelpers::findProcessorWithId (controller->getMainSynthChain(), processorId);

    if (module == nullptr)
        return;

    auto index = -1;

    if (parameterIndexOrId.isString())
    {
        for (int i = 0; i < module->getNumParameters(); ++i)
            if (module->getIdentifierForParameterIndex (i).toString() == parameterIndexOrId.toString())
                index = i;
    }
    else
    {
        index = (int) parameterIndexOrId;
    }

    // Removing comes before connecting, so a second call for the same parameter replaces its range
    // and smoothing. The number -1 removes all targets for this module's parameters, and the
    // return below then adds none.
    removeTargets ([&] (const auto& target) { return target.getProcessor() == module && (index == -1 || target.getParameterIndex() == index); });

    if (index == -1)
        return;

    const auto targetRange = ParameterRange::fromDynamicObject (targetObject, ParameterRange::Scheme::Node);
    const auto smoothing = (double) targetObject.getProperty ("SmoothingTime", 0.0);
    cable->connectOwnedTarget (std::make_unique<ProcessorParameterTarget> (*module, index, targetRange, smoothing));
}
} // namespace vexa::ScriptingObjects

namespace vexa
{
bool GlobalCableValueReceiver::drivesAttribute (const Processor* target, int attributeIndex) const
{
    using ScriptingObjects::ProcessorParameterTarget;
    using Connection = ScriptingObjects::ScriptModulationMatrix::ParameterTargetData::ParameterTargetCable;

    if (cable == nullptr)
        return false;

    for (const auto& weak : cable->getTargets())
    {
        // A target may be gone by now; a dynamic_cast of null gives null, so both tests pass it
        // over. Macros and script callbacks match neither type and are passed over too.
        const auto* cableTarget = weak.get();

        if (const auto* parameter = dynamic_cast<const ProcessorParameterTarget*> (cableTarget))
        {
            if (parameter->getProcessor() == target && parameter->getParameterIndex() == attributeIndex)
                return true;
        }
        else if (const auto* connection = dynamic_cast<const Connection*> (cableTarget))
        {
            if (const auto& data = connection->getTarget(); data.module.get() == target && data.index == attributeIndex)
                return true;
        }
    }

    return false;
}
} // namespace vexa
