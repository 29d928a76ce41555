#include "scripting/processors/HardcodedScriptProcessor.h"

#include "core/controller/MainController.h"
#include "core/processors/registry/ModuleRegistry.h"
#include "core/processors/synths/ModulatorSynth.h"
#include "modules/sampler/ModulatorSampler.h"
#include "scripting/objects/ComplexDataReferences.h"
#include "scripting/processors/Arpeggiator.h"

#include <algorithm>
#include <cmath>

namespace vexa
{
HardcodedScriptProcessor::HardcodedScriptProcessor (MainController* controller, const juce::String& initialId)
    : ScriptBaseMidiProcessor (controller, initialId), ProcessorWithDynamicExternalData (controller)
{
    createContent (this);
    Message = new ScriptingApi::Message (this, *controller);
    Console = new ScriptingApi::Console (this);
    Engine = new ScriptingApi::Engine (this, *controller);
    setOwnerSynth (nullptr);
}

HardcodedScriptProcessor::~HardcodedScriptProcessor()
{
    releaseContent();
    Sampler = nullptr;
    Engine = nullptr;
    Console = nullptr;
    Synth = nullptr;
    Message = nullptr;
}

void HardcodedScriptProcessor::setOwnerSynth (ModulatorSynth* synth)
{
    ScriptBaseMidiProcessor::setOwnerSynth (synth);
    Synth = new ScriptingApi::Synth (this, synth);
    Synth->setMessage (Message.get());
    Sampler = new ScriptingApi::Sampler (this, dynamic_cast<ModulatorSampler*> (synth));
}

juce::var HardcodedScriptProcessor::createDataReference (plyx::ExternalData::DataType type, int index)
{
    return ScriptingObjects::createComplexDataReference (this, type, index);
}

int HardcodedScriptProcessor::toWholeNumber (const juce::var& value) noexcept
{
    const auto number = (double) value;
    return std::isfinite (number) ? (int) std::clamp (number, -1.0e6, 1.0e6) : 0;
}

VexaEvent& HardcodedScriptProcessor::getEvent() noexcept
{
    if (auto* event = Message->getWritableEvent())
        return *event;

    emptyEvent = {};
    return emptyEvent;
}

double HardcodedScriptProcessor::getControlValue (const juce::Identifier& name) const
{
    const auto component = content().getComponentByName (name);
    return component != nullptr ? (double) component->getValue() : 0.0;
}

void HardcodedScriptProcessor::processVexaEvent (VexaEvent& event)
{
    const auto isOwnTimer = event.isTimerEvent() && event.getChannel() == getTimerIndex();

    Message->setCurrentEvent (event, true);
    Message->ignoreEvent (false);
    Synth->trackEvent (event);

    try
    {
        if (event.isNoteOn())
            onNoteOn();
        else if (event.isNoteOff())
            onNoteOff();
        else if (event.isController() || event.isPitchWheel() || event.isAftertouch())
            onController();
        else if (event.isAllNotesOff())
            onAllNotesOff();
        else if (isOwnTimer)
            onTimer (event.getTimestamp());
    }
    catch (const juce::String&)
    {
        // A kind's misuse is dropped like a script's soft error; the event keeps what was done to it.
    }

    event = Message->finishEvent();
    Synth->eventFinished();

    if (isOwnTimer)
        event.ignoreEvent (true);
}

void HardcodedScriptProcessor::controlCallback (ScriptComponent* component, const juce::var& value)
{
    // What the kinds do with a control may allocate or change the interface: automation on the audio thread has it done on
    // the message thread.
    if (component != nullptr && getMainController()->getKillStateHandler().getCurrentThread() == TargetThread::AudioThread)
        return component->deferControlCallback();

    try
    {
        onControl (component, value);
    }
    catch (const juce::String&)
    {
    }
}

void HardcodedScriptProcessor::restoreFromValueTree (const juce::ValueTree& state)
{
    MidiProcessor::restoreFromValueTree (state);
    onInit();
    restoreContent (state);

    for (int i = 0; i < content().getNumComponents(); ++i)
        if (const auto component = content().getComponentAt (i))
            controlCallback (component.get(), component->getValue());
}

//==============================================================================
namespace
{
template <typename Kind>
void addKind (ModuleRegistry& registry)
{
    registry.add (Kind::typeId,
                  [] (const ModuleRegistry::Arguments& a) -> std::unique_ptr<Processor>
                  {
                      auto kind = std::make_unique<Kind> (a.controller, a.id);
                      kind->updateParameterSlots();

                      // The arpeggiator registers itself as it is made.
                      if constexpr (std::is_base_of_v<MpeFollower, Kind> && ! std::is_same_v<Kind, Arpeggiator>)
                          a.controller->getMidiAutomationHandler().getMPEData().addListener (kind.get());

                      return kind;
                  });
}
} // namespace

void registerHardcodedScriptProcessors (MainController& controller)
{
    auto& registry = controller.getModuleRegistry();
    addKind<LegatoProcessor> (registry);
    addKind<CCSwapper> (registry);
    addKind<ReleaseTriggerScriptProcessor> (registry);
    addKind<CCToNoteProcessor> (registry);
    addKind<ChannelFilterScriptProcessor> (registry);
    addKind<ChannelSetterScriptProcessor> (registry);
    addKind<MuteAllScriptProcessor> (registry);
    addKind<Arpeggiator> (registry);
}
} // namespace vexa
