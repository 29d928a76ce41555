/*
 * Runs a master effect on the channels picked by its routing matrix, choosing between three paths
 * for each block. A bypassed effect leaves the buffer alone, an active one may be suspended once
 * it has gone quiet, and a fading one is mixed with a copy of its input. SoftBypass holds the
 * state that picks the path, and renderFade() advances it once per block. The silence counter and
 * the suspended flag are shared by the paths, and wakeUp() resets both whenever the bypass state
 * or the playback settings change.
 */
#include "core/processors/effects/MasterEffectProcessor.h"

#include "core/controller/MainController.h"
#include "core/processors/ModuleSymbols.h"
#include "dsp/Signal.h"

namespace vexa
{
namespace
{
bool isSilent (const juce::AudioSampleBuffer& buffer) noexcept
{
    return isMultiChannelBlockSilent ({ buffer.getArrayOfReadPointers(), (size_t) buffer.getNumChannels() }, buffer.getNumSamples());
}
} // namespace

MasterEffectProcessor::MasterEffectProcessor (MainController* controller, const juce::String& initialId)
    : EffectProcessor (controller, initialId, 1)
{
    // With this setting renderWholeBuffer() needs both sides connected; other settings also accept
    // a left channel alone.
    getMatrix().setNumAllowedConnections (MatrixData::stereoPair);
}

void MasterEffectProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    EffectProcessor::prepareToPlay (sampleRate, samplesPerBlock);

    // Guards the division below, and keeps the old ramp and buffer when the settings are not valid
    // yet.
    if (sampleRate > 0.0 && samplesPerBlock > 0)
    {
        // Counts blocks, rounded down: 48000 Hz with 512 samples gives 9.375, so 9 blocks or 96
        // ms. Very large blocks give 0, and the bypass then switches without a fade.
        softBypass.setRampLength ((int) (sampleRate / samplesPerBlock * 0.1));

        const auto numChannels = std::clamp (getMatrix().getNumAllowedConnections(), 2, MatrixData::maxNumChannels);
        // The sample count never shrinks, so a smaller block size keeps the longer buffer.
        dryBuffer.setSize (numChannels, std::max (samplesPerBlock, dryBuffer.getNumSamples()));
    }

    wakeUp();
}

void MasterEffectProcessor::setBypassed (bool shouldBeBypassed, juce::NotificationType notification)
{
    Processor::setBypassed (shouldBeBypassed, notification);
    setSoftBypass (shouldBeBypassed, getMainController()->shouldUseSoftBypassRamps());
}

void MasterEffectProcessor::setSoftBypass (bool shouldBeBypassed, bool useRamp)
{
    // A suspended effect has to process again, or a fade would start from a stale silence count.
    wakeUp();
    softBypass.set (shouldBeBypassed, useRamp);
}

void MasterEffectProcessor::wakeUp() noexcept
{
    // Clearing the flag alone would not be enough, because the next silent block would suspend the
    // effect again.
    silentBlockCount = 0;
    suspended = false;
}

//==============================================================================
void MasterEffectProcessor::renderAllChains (juce::AudioSampleBuffer&, int startSample, int numSamples)
{
    // Only modulation is rendered here; the audio is processed in renderWholeBuffer().
    renderModulationChains (startSample, numSamples);
}

void MasterEffectProcessor::renderWholeBuffer (juce::AudioSampleBuffer& buffer)
{
    auto& routing = getMatrix();
    const auto left = getLeftSourceChannel(), right = getRightSourceChannel();
    const auto numAvailable = std::min (routing.getNumDestinationChannels(), buffer.getNumChannels());
    const auto isConnected = left >= 0 && (right >= 0 || routing.getNumAllowedConnections() != MatrixData::stereoPair);

    // A fade-out still gets past this test, since the state becomes bypassed only with its last
    // step.
    if (isSoftBypassed() || ! isConnected || std::max (left, right) >= numAvailable)
        return;

    // An unconnected right side is -1, so it is raised to 0 to form a valid pointer, which the
    // one-channel buffer below then never uses.
    float* pointers[] { buffer.getWritePointer (left), buffer.getWritePointer (std::max (right, 0)) };
    juce::AudioSampleBuffer channels (pointers, right >= 0 ? 2 : 1, buffer.getNumSamples());
    renderChannels (channels);

    if (! suspended)
    {
        routing.setGainValuesFromBuffers (buffer, buffer, false);
    }
    else if (routing.isMeteringActive())
    {
        // The effect did not run, so zeros are sent for both directions to keep the meters from
        // holding their last values.
        constexpr std::array<float, MatrixData::maxNumChannels> silence {};
        routing.setGainValues (silence, true);
        routing.setGainValues (silence, false);
    }
}

void MasterEffectProcessor::renderChannels (juce::AudioSampleBuffer& channels)
{
    // The state is read once, so a change from another thread can't send the same block down both
    // paths.
    if (const auto state = softBypass.getState(); state == SoftBypass::State::fading)
        renderFade (channels);
    else if (state == SoftBypass::State::active)
        renderActive (channels);

    // Read again after rendering, so the block that completes a fade-out already reports a level
    // of zero.
    const auto isAudible = ! isSoftBypassed() && ! suspended;
    const auto level = [&] (int i)
    { return isAudible && i < channels.getNumChannels() ? channels.getMagnitude (i, 0, channels.getNumSamples()) : 0.0f; };
    setOutputLevels (level (0), level (1));
}

void MasterEffectProcessor::renderActive (juce::AudioSampleBuffer& channels)
{
    const auto maySuspend = isSuspendedOnSilence();
    // Needs enough silent output blocks before this one and silent input now. With a threshold of
    // 3, the fourth silent output makes the count 4, and the next silent input suspends. Sound at
    // the input clears the flag and is processed in the same block.
    suspended = maySuspend && silentBlockCount > silenceThresholdBlocks && isSilent (channels);

    if (suspended)
        return;

    applyEffect (channels, 0, channels.getNumSamples());

    // Measured on the output, so a tail that rings on after the input has stopped resets the count
    // and keeps the effect awake.
    tailActive = (maySuspend || hasTail()) && ! isSilent (channels);
    silentBlockCount = maySuspend && ! tailActive ? silentBlockCount + 1 : 0;
}

void MasterEffectProcessor::renderFade (juce::AudioSampleBuffer& channels)
{
    wakeUp();

    // Must run exactly once per block, as each call moves the fade on by one step.
    const auto step = softBypass.advance();
    const auto numSamples = channels.getNumSamples();

    // A stereo pair with one connection has the same channel on both sides, and that must be faded only once.
    const auto isDoubled = channels.getNumChannels() == 2 && channels.getReadPointer (0) == channels.getReadPointer (1);
    const auto numChannels = isDoubled ? 1 : channels.getNumChannels();

    // A send carries no dry signal.
    const auto numDry =
        isInSendContainer || numSamples > dryBuffer.getNumSamples() ? 0 : std::min (numChannels, dryBuffer.getNumChannels());

    // Copied before applyEffect() overwrites the channels. The dry gain mirrors the wet one: wet
    // 0.75 to 0.5 means dry 0.25 to 0.5, so they add up to 1 throughout.
    for (int i = 0; i < numDry; ++i)
        dryBuffer.copyFromWithRamp (i, 0, channels.getReadPointer (i), numSamples, 1.0f - step.startGain, 1.0f - step.endGain);

    applyEffect (channels, 0, numSamples);
    // Taken before the wet ramp, so the fade itself doesn't count as the end of the tail.
    tailActive = ! isSilent (channels);

    for (int i = 0; i < numChannels; ++i)
        channels.applyGainRamp (i, 0, numSamples, step.startGain, step.endGain);

    for (int i = 0; i < numDry; ++i)
        channels.addFrom (i, 0, dryBuffer, i, 0, numSamples);

    // Comes last, when the block's audio is complete and the effect is no longer heard.
    if (step.hasFadedOut)
        voicesKilled();
}

//==============================================================================
juce::Path MasterEffectProcessor::getSymbol() const { return createModuleSymbol (ModuleSymbol::masterEffect); }

juce::ValueTree MasterEffectProcessor::exportAsValueTree() const
{
    auto tree = Processor::exportAsValueTree();
    tree.appendChild (getMatrix().exportAsValueTree(), nullptr);
    return tree;
}

void MasterEffectProcessor::restoreFromValueTree (const juce::ValueTree& tree)
{
    Processor::restoreFromValueTree (tree);
    // A tree without this child yields an invalid tree, which is what the matrix then gets.
    getMatrix().restoreFromValueTree (tree.getChildWithName ("RoutingMatrix"));
}
} // namespace vexa
