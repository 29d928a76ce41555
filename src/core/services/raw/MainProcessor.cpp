/*
 * Runs the parameters and the event forwarding of a natively coded interface. A parameter is
 * reached by index as an attribute or by id in the preset tree, and either way a write ends in
 * setValue, which tells the listeners. Events pass through onVexaEvent on the audio thread and
 * then through a queue to the listeners on the message thread.
 */
#include "core/services/raw/MainProcessor.h"

namespace vexa::raw
{
MainProcessor::ParameterBase::ParameterBase (MainController& controller, const juce::Identifier& name, float initialValue)
    : LambdaStorage (
        name, [this] { return getValue(); }, [this] (float newValue) { setValue (newValue); }),
      value (initialValue)
{
    asyncListeners.enableLockFreeUpdate (controller.getGlobalUIUpdater());
}

void MainProcessor::ParameterBase::setValue (float newValue)
{
    // The exchange makes check and write one step, so when two threads set the same new value at
    // once, one of them notifies. With 0.5 stored, setting 0.5 returns here and setting 0.7 goes
    // on.
    if (value.exchange (newValue) == newValue)
        return;

    syncListeners.sendMessage (juce::sendNotificationSync, newValue);
    asyncListeners.sendMessage (juce::sendNotificationAsync, newValue);
}

MainProcessor::AsyncVexaEventListener::~AsyncVexaEventListener()
{
    if (processor != nullptr)
        processor->removeAsyncListener (*this);
}

void MainProcessor::AsyncMessageHandler::handleAsyncUpdate()
{
    for (VexaEvent event; events.pop (event);)
        owner.asyncListeners.call ([&] (AsyncVexaEventListener& listener) { listener.handleAsyncVexaEvent (event); });
}

MainProcessor::MainProcessor (MainController* controller, const juce::String& processorId) : MidiProcessor (controller, processorId) {}

MainProcessor::ParameterBase& MainProcessor::addParameter (const juce::Identifier& parameterId, float initialValue)
{
    parameterIds.add (parameterId);
    updateParameterSlots();
    return *parameters.add (std::make_unique<ParameterBase> (*getMainController(), parameterId, initialValue));
}

float MainProcessor::getAttribute (int index) const
{
    // OwnedArray gives null for an index out of range, which then reads as 0.
    const auto* parameter = parameters[index];
    return parameter != nullptr ? parameter->getValue() : 0.0f;
}

void MainProcessor::setInternalAttribute (int index, float value)
{
    if (auto* parameter = parameters[index])
        parameter->setValue (value);
}

juce::ValueTree MainProcessor::exportAsValueTree() const
{
    juce::ValueTree preset ("Preset");

    for (const auto* parameter : parameters)
        preset.setProperty (parameter->id, parameter->load(), nullptr);

    return preset;
}

void MainProcessor::restoreFromValueTree (const juce::ValueTree& preset)
{
    for (auto* parameter : parameters)
        parameter->store (preset[parameter->id]);
}

void MainProcessor::processVexaEvent (VexaEvent& event)
{
    onVexaEvent (event);

    // Queued after onVexaEvent, so the listeners get the event as that left it. An event that the
    // queue refuses triggers no update.
    if (! asyncListeners.isEmpty() && asyncHandler.events.push (event))
        asyncHandler.triggerAsyncUpdate();
}

void MainProcessor::addAsyncListener (AsyncVexaEventListener& listener)
{
    listener.processor = this;
    asyncListeners.add (&listener);
}
} // namespace vexa::raw
