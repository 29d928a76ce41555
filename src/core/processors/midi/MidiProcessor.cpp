/*
 * Passes event requests on to the chain of the owning synth, and drops them while there is no
 * owner. MidiProcessorChain overrides both calls, which ends the forwarding.
 */
#include "core/processors/midi/MidiProcessor.h"

#include "core/processors/ModuleSymbols.h"
#include "core/processors/synths/ModulatorSynth.h"

namespace vexa
{
MidiProcessor::MidiProcessor (MainController* controller, const juce::String& initialId) : Processor (controller, initialId, 1) {}

// The cast holds because setOwnerSynth() is the only writer and takes a ModulatorSynth. The weak
// reference turns null when the synth is deleted.
ModulatorSynth* MidiProcessor::getOwnerSynth() const noexcept { return static_cast<ModulatorSynth*> (ownerSynth.get()); }
void MidiProcessor::setOwnerSynth (ModulatorSynth* synth) { ownerSynth = synth; }

void MidiProcessor::addEventToBuffer (const VexaEvent& event)
{
    if (ownerSynth != nullptr)
        getOwnerSynth()->getMidiProcessorChain().addEventToBuffer (event);
}

bool MidiProcessor::setFutureEventTimestamp (std::uint16_t eventId, int timestamp)
{
    return ownerSynth != nullptr && getOwnerSynth()->getMidiProcessorChain().setFutureEventTimestamp (eventId, timestamp);
}

juce::Path MidiProcessor::getSymbol() const { return createModuleSymbol (ModuleSymbol::midiProcessor); }
} // namespace vexa
