/*
 * Renders the single-voice modulation of a range, then runs the effect over it in slices.
 */
#include "core/processors/effects/MonophonicEffectProcessor.h"

#include "core/processors/ModuleSymbols.h"

namespace vexa
{
void MonophonicEffectProcessor::renderAllChains (juce::AudioSampleBuffer& buffer, int startSample, int numSamples)
{
    // Comes first, so the modulation is ready before applyEffect() handles any slice.
    renderModulationChains (startSample, numSamples);
    forEachSlice (startSample, numSamples, [&] (int start, int num) { applyEffect (buffer, start, num); });
}

juce::Path MonophonicEffectProcessor::getSymbol() const { return createModuleSymbol (ModuleSymbol::monophonicEffect); }
} // namespace vexa
