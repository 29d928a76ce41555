/*
 * Pitch wheel events set a target, shaped by the table and the inversion as the attributes ask,
 * and each block is filled with a smoothed path towards it. The object is registered with the
 * controller's MPE data from construction to destruction, and its MPE flag decides which channels
 * it listens to. Attributes and table points are saved and restored together.
 */
#include "modules/modulators/PitchwheelModulator.h"

#include "core/controller/MainController.h"
#include "core/controller/automation/MidiControllerAutomationHandler.h"
#include "modules/modulators/TableShaping.h"

namespace vexa
{
PitchwheelModulator::PitchwheelModulator (MainController* controller, const juce::String& initialId, Mode initialMode)
    : TimeVariantModulator (controller, initialId, initialMode), LookupTableProcessor (controller, 1)
{
    addParameterIds ({ "Inverted", "UseTable", "SmoothTime" });
    // The x axis is labelled as a wheel position around the centre: 0 reads -8192 and 0.5 reads 0.
    getLookupTable()->setXTextConverter ([] (float x) { return juce::String (juce::roundToInt (x * 16384.0f - 8192.0f)); });
    controller->getMidiAutomationHandler().getMPEData().addListener (this);
}

// Takes back the registration made in the constructor, so that the MPE data doesn't call an object
// that is gone.
PitchwheelModulator::~PitchwheelModulator() { getMainController()->getMidiAutomationHandler().getMPEData().removeListener (this); }

float PitchwheelModulator::getAttribute (int index) const
{
    switch (index)
    {
        case Inverted: return inverted ? 1.0f : 0.0f;
        case UseTable: return useTable ? 1.0f : 0.0f;
        case SmoothTime: return value.smoothingTime;
        default: return -1.0f;
    }
}

void PitchwheelModulator::setInternalAttribute (int index, float newValue)
{
    switch (index)
    {
        case Inverted: inverted = newValue != 0.0f; break;
        case UseTable: useTable = newValue != 0.0f; break;
        case SmoothTime: value.setSmoothingTime (newValue); break;
        default: break;
    }
}

void PitchwheelModulator::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    TimeVariantModulator::prepareToPlay (sampleRate, samplesPerBlock);
    value.prepareToPlay (sampleRate);
}

void PitchwheelModulator::handleVexaEvent (const VexaEvent& event)
{
    // With MPE on, the other channels carry the bends of single notes. This modulator gives one
    // value for all voices, so it then follows channel 1 alone.
    if (! event.isPitchWheel() || (mpeEnabled && event.getChannel() != 1))
        return;

    // Maps the 14-bit range 0 ... 16383 to 0 ... 1. The centre, 8192, gives about 0.50003,
    // slightly above one half.
    auto input = (float) event.getPitchWheelValue() / 16383.0f;
    lastInput = input;
    // Shaping is done once for each event, which leaves only the smoothing to calculateBlock.
    value.target = shapeThroughTable (*this, input, useTable, inverted);
}

void PitchwheelModulator::calculateBlock (int startSample, int numSamples)
{
    value.render (getCalculatedValues() + startSample, numSamples);
    setOutputValue (value.current);
    pushPlotterValues (getCalculatedValues(), startSample, numSamples);
}

juce::ValueTree PitchwheelModulator::exportAsValueTree() const
{
    auto tree = TimeVariantModulator::exportAsValueTree();

    // restoreFromValueTree has the same list; an attribute added to one must be added to the
    // other.
    for (const auto index : { UseTable, Inverted, SmoothTime })
        saveAttribute (tree, index);

    tree.setProperty ("PitchwheelTableData", const_cast<PitchwheelModulator*> (this)->getLookupTable()->exportPoints(), nullptr);
    return tree;
}

void PitchwheelModulator::restoreFromValueTree (const juce::ValueTree& tree)
{
    TimeVariantModulator::restoreFromValueTree (tree);

    for (const auto index : { UseTable, Inverted, SmoothTime })
        loadAttribute (tree, index);

    // Without this property the table keeps its present points.
    if (tree.hasProperty ("PitchwheelTableData"))
        getLookupTable()->restorePoints (tree["PitchwheelTableData"].toString());
}
} // namespace vexa
