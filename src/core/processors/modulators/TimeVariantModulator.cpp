/*
 * Prepares, saves and restores a modulator whose single stream serves all voices. Both intensity
 * and polarity are stored on top of the processor's own state.
 */
#include "core/processors/modulators/TimeVariantModulator.h"

#include "core/controller/MainController.h"
#include "core/processors/registry/ModuleRegistry.h"

namespace vexa
{
// One voice is enough for a shared stream. The last value starts at the mode's initial value, so
// displays have something to read before the first block.
TimeVariantModulator::TimeVariantModulator (MainController* controller, const juce::String& initialId, Mode initialMode)
    : Modulator (controller, initialId, 1, initialMode), lastValue (getInitialValue())
{
}

void TimeVariantModulator::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    Processor::prepareToPlay (sampleRate, samplesPerBlock);
    // Needs the new sample rate to turn the intensity's ramp time into samples.
    prepareToModulate (sampleRate);
}

juce::Path TimeVariantModulator::getSymbol() const
{
    return getMainController()->getModuleRegistry().createIcon ("time-variant-modulator", ModuleSymbol::timeVariantModulator);
}

juce::ValueTree TimeVariantModulator::exportAsValueTree() const
{
    auto tree = Processor::exportAsValueTree();
    saveIntensity (tree);
    saveBipolar (tree);
    return tree;
}

void TimeVariantModulator::restoreFromValueTree (const juce::ValueTree& tree)
{
    Processor::restoreFromValueTree (tree);
    loadIntensity (tree);
    loadBipolar (tree);
}
} // namespace vexa
