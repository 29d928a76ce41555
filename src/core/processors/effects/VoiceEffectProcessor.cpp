/*
 * Renders modulation and effect voice by voice, and tracks silence for each voice so that quiet
 * ones can be skipped. A subclass tests its input with isVoiceSuspended() and its output with
 * checkVoiceTail(), which keeps the count that the first one reads.
 */
#include "core/processors/effects/VoiceEffectProcessor.h"

#include "core/processors/ModuleSymbols.h"
#include "dsp/Signal.h"

namespace vexa
{
void VoiceEffectProcessor::preRenderCallback (int startSample, int numSamples)
{
    modChains.renderMonophonicValues (startSample, numSamples);

    if (renderVoiceChainsInPreRender)
        for (auto& entry : modChains)
            entry.renderVoiceValues (0, startSample, numSamples);
}

void VoiceEffectProcessor::renderVoice (int voiceIndex, juce::AudioSampleBuffer& buffer, int startSample, int numSamples)
{
    modChains.renderAndSimplifyVoiceValues (voiceIndex, startSample, numSamples);
    forEachSlice (startSample, numSamples, [&] (int start, int num) { applyEffect (voiceIndex, buffer, start, num); });
}

void VoiceEffectProcessor::startVoice (int voiceIndex, const VexaEvent&)
{
    modChains.startVoice (voiceIndex);

    // A reused voice index must not inherit the silence of the note before.
    auto& state = voiceStates[(size_t) voiceIndex];
    state.silentBlocks = 0;
    state.suspended = false;
    state.active = true;
}

void VoiceEffectProcessor::reset (int voiceIndex)
{
    modChains.resetVoice (voiceIndex);
    // Cleared here and not in stopVoice(), so a released voice still counts while it rings out.
    voiceStates[(size_t) voiceIndex].active = false;
}

bool VoiceEffectProcessor::isCurrentlySuspended() const
{
    // Also true when no voice is active.
    return isSuspendedOnSilence()
           && std::none_of (voiceStates.begin(), voiceStates.end(), [] (const auto& state) { return state.active && ! state.suspended; });
}

bool VoiceEffectProcessor::isVoiceSuspended (int voiceIndex, std::span<const float* const> channels, int numSamples)
{
    auto& state = voiceStates[(size_t) voiceIndex];
    return state.suspended =
               isSuspendedOnSilence() && state.silentBlocks > silenceThresholdBlocks && isMultiChannelBlockSilent (channels, numSamples);
}

bool VoiceEffectProcessor::checkVoiceTail (int voiceIndex, std::span<const float* const> channels, int numSamples)
{
    // An effect that watches neither tail nor silence skips the measurement and leaves the count
    // alone.
    if (! hasTail() && ! isSuspendedOnSilence())
        return false;

    const auto isSounding = ! isMultiChannelBlockSilent (channels, numSamples);
    auto& silentBlocks = voiceStates[(size_t) voiceIndex].silentBlocks;
    // Stops one above the threshold, which is enough for the test in isVoiceSuspended() and can't
    // overflow: a threshold of 3 counts 1, 2, 3, 4, 4.
    silentBlocks = isSounding ? 0 : std::min (silentBlocks, silenceThresholdBlocks) + 1;
    tailActive = isSounding;
    return isSounding;
}

juce::Path VoiceEffectProcessor::getSymbol() const { return createModuleSymbol (ModuleSymbol::voiceEffect); }
} // namespace vexa
