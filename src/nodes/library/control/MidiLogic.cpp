/*
 * Maps note events to control values by mode, and checks that the node sits where such events can
 * reach it.
 */
#include "nodes/library/control/MidiLogic.h"

#include "nodes/runtime/Error.h"
#include "nodes/runtime/properties/PropertyIds.h"

namespace nodalis::midi_logic
{
void dynamic::initialise (NodeContext& context)
{
    // Also kept for checkMidiChainParent(), which walks up from this node and checks nothing while
    // the pointer is null.
    node = &context;
    mode_property::initialise (context);
}

std::optional<double> dynamic::getMidiValue (const vexa::VexaEvent& event) const noexcept
{
    const auto currentMode = getMode();

    if (currentMode == 0 && (event.isNoteOn() || event.isNoteOff()))
        return event.isNoteOn() ? 1.0 : 0.0;

    // Gate has dealt with its note-offs above, so from here a note-off gives no value and the last
    // one sent stands.
    if (! event.isNoteOn())
        return std::nullopt;

    switch (currentMode)
    {
        case 1: return (double) ((float) event.getVelocity() / 127.0f);
        case 2: return (double) ((float) event.getNoteNumber() / 127.0f);
        // 440 Hz gives 0.022.
        case 3: return event.getFrequency() / 20000.0;
        case 4:
        {
            juce::Random generator;
            generator.setSeedRandomly();
            return (double) generator.nextFloat();
        }
        default: return std::nullopt;
    }
}

void dynamic::checkMidiChainParent (bool isPolyphonic) const
{
    if (node == nullptr || isPolyphonic)
        return;

    // The search starts at the parent and takes in every level above, so the container need not be
    // the direct parent.
    for (auto* parent = node->getParentContext(); parent != nullptr; parent = parent->getParentContext())
        if (parent->getValueTree()[PropertyIds::FactoryPath].toString().contains ("midichain"))
            return;

    throwNodeError (ErrorCode::ParentNotFound);
}
} // namespace nodalis::midi_logic
