/*
 * Prepares what effects have in common: their modulation chains, the length of silence after which
 * they may be skipped, and whether they sit in a send container.
 */
#include "core/processors/effects/EffectProcessor.h"

#include "core/processors/ProcessorHelpers.h"
#include "core/processors/synths/SendContainer.h"

namespace vexa
{
EffectProcessor::EffectProcessor (MainController* controller, const juce::String& initialId, int numVoices)
    : Processor (controller, initialId, numVoices)
{
}

void EffectProcessor::finaliseModChains()
{
    updateParameterSlots();
    setParentProcessor (getParentProcessor());
}

void EffectProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    Processor::prepareToPlay (sampleRate, samplesPerBlock);

    // At 44100 Hz, 512 samples last 11.6 ms, which gives 43 blocks. Blocks shorter than 1 ms count
    // as 1 ms, so 500 is the most. Without a sample rate the old value stays.
    if (sampleRate > 0.0)
        silenceThresholdBlocks = juce::roundToInt (500.0 / std::max (1.0, samplesPerBlock / sampleRate * 1000.0));

    // Searches the parents, so the effect needs its parent before it is prepared.
    isInSendContainer = dynamic_cast<SendContainer*> (ProcessorHelpers::findParentProcessor (this, true)) != nullptr;
    modChains.prepareToPlay (sampleRate, samplesPerBlock);
}
} // namespace vexa
