/*
 * Turns incoming MIDI events into a smoothed modulation signal. handleVexaEvent filters the
 * events, scales the matching one to 0..1, shapes it through the table and inversion, and stores
 * it as the target; calculateBlock moves towards that target. Setting the default value takes the
 * same path with a made-up event, so the controller number, table and inversion have to be in
 * place before it. Learning replaces the number that the filter compares with.
 */
#include "modules/modulators/ControlModulator.h"

#include "core/controller/MainController.h"
#include "core/controller/automation/MidiControllerAutomationHandler.h"
#include "dsp/Signal.h"
#include "modules/modulators/TableShaping.h"

namespace vexa
{
ControlModulator::ControlModulator (MainController* controller, const juce::String& initialId, Mode initialMode)
    : TimeVariantModulator (controller, initialId, initialMode), LookupTableProcessor (controller, 1)
{
    addParameterIds ({ "Inverted", "UseTable", "ControllerNumber", "SmoothTime", "DefaultValue" });

    auto* table = getLookupTable();
    // The table works in 0..1; these texts show 0.25 as 25% on the output axis and 1 as controller
    // value 127 on the input axis.
    table->setYTextConverter ([] (float x) { return juce::String (juce::roundToInt (x * 100.0f)) + "%"; });
    table->setXTextConverter ([] (float x) { return juce::String (juce::roundToInt (x * 127.0f)); });

    // The handler keeps a pointer to this module from here on, so the destructor has to remove it.
    controller->getMidiAutomationHandler().getMPEData().addListener (this);
}

ControlModulator::~ControlModulator() { getMainController()->getMidiAutomationHandler().getMPEData().removeListener (this); }

float ControlModulator::getAttribute (int index) const
{
    switch (index)
    {
        case Inverted: return inverted ? 1.0f : 0.0f;
        case UseTable: return useTable ? 1.0f : 0.0f;
        case ControllerNumber: return (float) controllerNumber;
        case SmoothTime: return value.smoothingTime;
        case DefaultValue: return defaultValue;
        default: return -1.0f;
    }
}

void ControlModulator::setInternalAttribute (int index, float newValue)
{
    switch (index)
    {
        case Inverted: inverted = newValue != 0.0f; break;
        case UseTable: useTable = newValue != 0.0f; break;
        case ControllerNumber: controllerNumber = attributeToInt (newValue); break;
        case SmoothTime: value.setSmoothingTime (newValue); break;
        case DefaultValue:
        {
            // As if that value had arrived from the controller on channel 1.
            defaultValue = newValue;
            // The attribute itself keeps the unclamped value; only the event is limited to the
            // MIDI range. Channel 1 gets it past the MPE check in handleVexaEvent.
            VexaEvent event (VexaEvent::Type::Controller, controllerNumber, std::clamp (attributeToInt (newValue), 0, 127), 1);
            handleVexaEvent (event);
            break;
        }
        default: break;
    }
}

void ControlModulator::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    TimeVariantModulator::prepareToPlay (sampleRate, samplesPerBlock);
    value.prepareToPlay (sampleRate);
}

void ControlModulator::handleVexaEvent (const VexaEvent& event)
{
    // With MPE on, the other channels carry the expression of single notes, which must not move
    // this shared value.
    if (mpeEnabled && event.getChannel() != 1)
        return;

    // The event that teaches the number isn't used up: it goes on below and sets the target too.
    // Controller 74, for instance, becomes the number and then matches it.
    if (learnMode && (event.isController() || event.isAftertouch() || event.isPitchWheel()))
    {
        controllerNumber = event.isController() ? event.getControllerNumber() : event.isAftertouch() ? channelPressureNumber : pitchWheelNumber;
        learnMode = false;
        sendOtherChangeMessage (0);
    }

    float input;

    if (controllerNumber == channelPressureNumber)
    {
        if (! event.isAftertouch())
            return;

        input = (float) event.getControllerValue() / 127.0f;
    }
    else if (controllerNumber == pitchWheelNumber)
    {
        if (! event.isPitchWheel())
            return;

        // The pitch wheel has 14 bits, so its centre of 8192 lands at about 0.5.
        input = (float) event.getPitchWheelValue() / 16383.0f;
    }
    else
    {
        if (! event.isController() || event.getControllerNumber() != controllerNumber)
            return;

        input = (float) event.getControllerValue() / 127.0f;
    }

    input = std::clamp (input, 0.0f, 1.0f);
    lastInput = input;
    // Only the target changes here. The output follows in calculateBlock, which keeps controller
    // steps from being heard as jumps.
    value.target = shapeThroughTable (*this, input, useTable, inverted);
}

void ControlModulator::calculateBlock (int startSample, int numSamples)
{
    value.render (getCalculatedValues() + startSample, numSamples);
    // Read after rendering, so it shows the value at the end of the block.
    setOutputValue (value.current);
    pushPlotterValues (getCalculatedValues(), startSample, numSamples);
}

juce::ValueTree ControlModulator::exportAsValueTree() const
{
    auto tree = TimeVariantModulator::exportAsValueTree();

    for (const auto index : { UseTable, Inverted, ControllerNumber, SmoothTime, DefaultValue })
        saveAttribute (tree, index);

    // The points are saved only while the table is in use; a tree saved without them leaves the
    // present table untouched on restoring.
    if (useTable)
        tree.setProperty ("ControllerTableData", const_cast<ControlModulator*> (this)->getLookupTable()->exportPoints(), nullptr);

    return tree;
}

void ControlModulator::restoreFromValueTree (const juce::ValueTree& tree)
{
    TimeVariantModulator::restoreFromValueTree (tree);

    // DefaultValue is left out on purpose: setting it builds an event from the controller number
    // and shapes it with the inversion, so both have to be restored first.
    for (const auto index : { UseTable, Inverted, ControllerNumber, SmoothTime })
        loadAttribute (tree, index);

    // The table comes before the default value, which sets the target through it: the other way round, the restored
    // target would go through the table that the module had before.
    if (useTable && tree.hasProperty ("ControllerTableData"))
        getLookupTable()->restorePoints (tree["ControllerTableData"].toString());

    loadAttribute (tree, DefaultValue);
}
} // namespace vexa
