/*
 * Renders a chain's modulation into blocks, and reduces it to one number where a block isn't
 * needed. The monophonic modulators go first, into monoValues; a voice then starts from its
 * voice-start value, passes through the polyphonic envelopes and takes in the monophonic block
 * last. All voices share current and constant, so these describe the voice rendered last and must
 * be read before the next one is rendered. The arrays indexed by voice carry values from block to
 * block, as the origin of ramps and the reference for simplifying.
 */
#include "core/processors/modulators/ModChainEntry.h"

namespace vexa
{
namespace
{
/** A range is constant if it hardly moves and the reference lies within it. The reference then becomes its first value. */
bool isRangeNonConstant (const float* values, int numSamples, float& reference) noexcept
{
    const auto range = juce::FloatVectorOperations::findMinAndMax (values, numSamples);

    // With a reference of 0.5, values from 0.4996 to 0.5004 are constant, and the reference
    // becomes values[0]. A block that stays at 0.6 still counts as moving, since 0.5 lies outside
    // it. An empty block returns here too, before values[0] is read.
    if (numSamples <= 0 || reference < range.getStart() || reference > range.getEnd() || range.getLength() >= 0.001f)
        return true;

    reference = values[0];
    return false;
}
} // namespace

ModChainEntry::ModChainEntry (const ConstructionData& data)
    : chain (
        std::make_unique<ModulatorChain> (data.parent->getMainController(), data.id, data.parent->getVoiceAmount(), data.mode, data.parent))
{
    // The arrays have no initialisers, so this gives them a defined start: 0 in pan mode, 1 in the
    // others.
    constant = lastConstant = lastMonoConstant = chain->getInitialValue();
    lastVoiceValues.fill (constant);
    voiceStartSnapshot.fill (constant);

    if (data.type == Type::VoiceStartOnly)
        chain->setIsVoiceStartChain();
}

void ModChainEntry::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    chain->prepareToPlay (sampleRate, samplesPerBlock);

    // The buffers grow but never shrink, and a voice-start chain gets none. That is why the render
    // methods return early for such a chain.
    if (chain->isVoiceStartChain() || samplesPerBlock <= (int) scratch.size())
        return;

    // The assignments below may move the storage that current points into.
    current = nullptr;

    for (auto* block : { &voiceValues, &monoValues, &scratch })
        block->assign ((size_t) samplesPerBlock, 0.0f);
}

void ModChainEntry::startVoice (int voiceIndex)
{
    const auto mode = chain->getMode();
    auto start = 1.0f;

    if (includeMonophonicValues && chain->hasMonophonicActivity())
        Modulation::applyModeCombination (mode, start, lastMonoConstant);

    if (chain->isActiveForVoices())
        Modulation::applyModeCombination (mode, start, chain->startVoice (voiceIndex));

    Modulation::applyModeCombination (mode, start, chain->getMonophonicStartValue());

    // This also sets the origin of the voice's next ramp, so a new note doesn't glide from the
    // value that the previous note left in this voice.
    setConstantVoiceValue (voiceIndex, chain->getConstantVoiceValue (voiceIndex));
    setVoiceStartSnapshot (voiceIndex, start);
}

void ModChainEntry::stopVoice (int voiceIndex)
{
    if (chain->isActiveForVoices())
        chain->stopVoice (voiceIndex);
}

void ModChainEntry::resetVoice (int voiceIndex)
{
    if (! chain->hasActiveEnvelopes())
        return;

    chain->reset (voiceIndex);
    // Against a reference of 0, simplifyVoiceValues() can reduce a block of zeros to a constant 0.
    setVoiceStartSnapshot (voiceIndex, 0.0f);
    lastMonoConstant = chain->getInitialValue();
}

void ModChainEntry::handleVexaEvent (const VexaEvent& event)
{
    if (chain->hasActiveModulators())
        chain->handleVexaEvent (event);
}

//==============================================================================
void ModChainEntry::renderMonophonicValues (int startSample, int numSamples)
{
    if (chain->isVoiceStartChain() || ! chain->hasMonophonicActivity() || numSamples <= 0)
        return;

    jassert (startSample + numSamples <= (int) scratch.size());

    const auto& active = chain->getActiveModulators();
    auto* values = monoValues.data();
    // The modulators work on what is already in the block, so it has to begin at the value that
    // changes nothing.
    std::fill_n (values + startSample, numSamples, chain->getInitialValue());

    for (int i = 0; i < active.timeVariant.size(); ++i)
    {
        auto* modulator = active.timeVariant[i];
        modulator->render (values, scratch.data(), startSample, numSamples);
        modulator->setLastValue (values[startSample]);
    }

    for (int i = 0; i < active.monoEnvelopes.size(); ++i)
    {
        auto* envelope = active.monoEnvelopes[i];
        // Voice 0 stands in for all voices here: in monophonic mode getState() ignores the index
        // and returns the shared state.
        envelope->setCurrentVoice (0);
        envelope->render (values, scratch.data(), startSample, numSamples);
        envelope->setCurrentVoice (-1);
    }

    monophonicDisplayValue.store (values[startSample], std::memory_order_relaxed);
}

void ModChainEntry::renderVoiceValues (int voiceIndex, int startSample, int numSamples)
{
    if (chain->isVoiceStartChain() || numSamples <= 0)
        return;

    jassert (startSample + numSamples <= (int) scratch.size());

    const auto withMonophonic = includeMonophonicValues && chain->hasMonophonicActivity();
    chain->setCurrentVoice (voiceIndex);

    if (chain->hasActiveVoiceValues())
    {
        renderVoiceModulators (voiceIndex, startSample, numSamples, withMonophonic);
    }
    else
    {
        setConstantVoiceValue (voiceIndex, chain->getInitialValue());
        // Without voice values, the result is the constant, the monophonic block itself or a copy
        // of it. Pointing at the block saves the copy, but a write through getWritePointer() would
        // then change what the other voices read.
        current = ! withMonophonic ? nullptr : monoValuesByReference ? monoValues.data() : voiceValues.data();

        if (current == voiceValues.data())
            std::copy_n (monoValues.data() + startSample, numSamples, current + startSample);
    }

    // Voices are rendered in turn, so without this check each would overwrite the display value of
    // the one before.
    if (voiceIndex == chain->getLastStartedVoice())
        updateDisplay (startSample, numSamples);

    chain->setCurrentVoice (-1);
}

void ModChainEntry::renderVoiceModulators (int voiceIndex, int startSample, int numSamples, bool withMonophonic)
{
    const auto& envelopes = chain->getActiveModulators().polyEnvelopes;
    // The old value must be read before the next line overwrites it with the target.
    const auto from = lastVoiceValues[(size_t) voiceIndex], target = chain->getConstantVoiceValue (voiceIndex);
    setConstantVoiceValue (voiceIndex, target);

    // Voice-start values alone need no block, as the constant just set says it all.
    current = withMonophonic || ! envelopes.isEmpty() ? voiceValues.data() : nullptr;

    if (current == nullptr)
        return;

    auto* values = current + startSample;

    // From 0.2 to 0.6 over 4 samples this writes 0.2, 0.3, 0.4 and 0.5, and the next block begins
    // at 0.6. A step of 0.01 or less is taken at once.
    if (std::abs (from - target) > 0.01f)
        for (int i = 0; i < numSamples; ++i)
            values[i] = from + (float) i * (target - from) / (float) numSamples;
    else
        std::fill_n (values, numSamples, target);

    for (int i = 0; i < envelopes.size(); ++i)
    {
        auto* envelope = envelopes[i];
        envelope->setCurrentVoice (voiceIndex);
        // Takes the start of the block and the offset separately, unlike values, which already
        // includes the offset.
        envelope->render (current, scratch.data(), startSample, numSamples);
        envelope->setCurrentVoice (-1);

        // The next envelope reuses scratch, so the callback has to take what it needs before it
        // returns.
        if (envelopeCallback != nullptr)
            envelopeCallback (voiceIndex, envelope, scratch.data(), startSample, numSamples);
    }

    // Relies on renderMonophonicValues() having filled the same range beforehand.
    if (withMonophonic)
        applyMonophonicValues (values, monoValues.data() + startSample, numSamples);
}

void ModChainEntry::updateDisplay (int startSample, int numSamples)
{
    const auto value = getValueAt (startSample);
    // Pan runs from -1 to 1 and is shown from 0 to 1, so -0.5 becomes 0.25.
    setDisplayValue (chain->getMode() == ModulationMode::PanMode ? value * 0.5f + 0.5f : value);

    if (current != nullptr)
        chain->pushPlotterValues (current, startSample, numSamples);
}

void ModChainEntry::renderAndSimplifyVoiceValues (int voiceIndex, int startSample, int numSamples)
{
    renderVoiceValues (voiceIndex, startSample, numSamples);

    if (autoSimplifyVoiceValues)
        simplifyVoiceValues (voiceIndex, startSample, numSamples);
}

void ModChainEntry::renderSingleVoice (int startSample, int numSamples)
{
    if (! chain->hasActiveModulators())
        return resetToNeutral();

    renderMonophonicValues (startSample, numSamples);
    renderAndSimplifyVoiceValues (0, startSample, numSamples);
}

void ModChainEntry::simplifyMonophonicValues (int startSample, int numSamples) noexcept
{
    // The block is flattened in place, so getMonophonicValues() goes on returning a pointer. The
    // reference, lastMonoConstant, is also what startVoice() takes as the monophonic part of a new
    // voice's start value.
    if (auto* values = getMonophonicValues (startSample); values != nullptr && ! isRangeNonConstant (values, numSamples, lastMonoConstant))
        std::fill_n (monoValues.data() + startSample, numSamples, lastMonoConstant);
}

void ModChainEntry::simplifyVoiceValues (int voiceIndex, int startSample, int numSamples) noexcept
{
    if (current == nullptr)
        return;

    // A reference into the array, so each constant block moves the voice's snapshot to its own
    // first value. A slow drift can thus be followed: from 0.5, a block between 0.4998 and 0.5005
    // leaves both snapshot and constant at its first value.
    auto& reference = voiceStartSnapshot[(size_t) voiceIndex];

    if (isRangeNonConstant (current + startSample, numSamples, reference))
    {
        // The block now holds the whole modulation, so an owner that multiplies by the constant as
        // well applies it only once.
        constant = 1.0f;
    }
    else
    {
        constant = reference;
        current = nullptr;
    }
}

//==============================================================================
const float* ModChainEntry::getMonophonicValues (int startSample) const noexcept
{
    return chain->hasMonophonicActivity() && ! monoValues.empty() ? monoValues.data() + startSample : nullptr;
}

void ModChainEntry::resetToNeutral() noexcept
{
    current = nullptr;
    constant = chain->getInitialValue();
}

void ModChainEntry::setVoiceStartSnapshot (int voiceIndex, float value) noexcept
{
    if (juce::isPositiveAndBelow (voiceIndex, maxNumVoices))
        voiceStartSnapshot[(size_t) voiceIndex] = value;
}

void ModChainEntry::setConstantVoiceValue (int voiceIndex, float value) noexcept
{
    // Unlike setVoiceStartSnapshot(), this doesn't check the index, which must lie between 0 and
    // maxNumVoices - 1.
    constant = lastConstant = lastVoiceValues[(size_t) voiceIndex] = value;
}

void ModChainEntry::applyMonophonicValues (float* values, const float* monophonic, int numSamples) const noexcept
{
    // The same choice as in Modulation::applyModeCombination(), made for a whole block.
    if (chain->getMode() == ModulationMode::PanMode)
        juce::FloatVectorOperations::add (values, monophonic, numSamples);
    else
        juce::FloatVectorOperations::multiply (values, monophonic, numSamples);
}
} // namespace vexa
