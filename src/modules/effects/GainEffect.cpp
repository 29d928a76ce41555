/*
 * Applies polarity, delay, gain, width and balance, in this order, to a stereo block. Attributes
 * arrive in the units of the interface and are kept in atomics, from which applyEffect takes its
 * targets on each call. Every chain is read once for each call, at the start sample; ramps, delay
 * fades and a smoother soften the steps that result. A buffer with fewer than two channels gets at
 * most the polarity change.
 */
#include "modules/effects/GainEffect.h"

#include "dsp/Signal.h"
#include "dsp/StereoWidth.h"
#include "modules/effects/ChainValueText.h"

namespace vexa
{
GainEffect::GainEffect (MainController* controller, const juce::String& initialId) : MasterEffectProcessor (controller, initialId)
{
    // The chains are added in the order of the Chains enum, because modChains is indexed by it
    // here and in applyEffect.
    modChains.add ({ this, "Gain Modulation" });
    modChains.add ({ this, "Delay Modulation" });
    modChains.add ({ this, "Width Modulation" });
    modChains.add ({ this, "Pan Modulation", ModChainEntry::Type::Normal, ModulationMode::PanMode });
    finaliseModChains();

    addParameterIds ({ "Gain", "Delay", "Width", "Balance", "InvertPolarity" });
    addEditorStates ({ "GainChainShown", "DelayChainShown", "WidthChainShown", "BalanceChainShown" });

    // The texts read the attributes when they are called, so they follow later changes of gain,
    // delay, width or balance.
    const auto setText = [this] (int chain, auto&& text)
    { modChains[chain].getChain()->setTableValueConverter (makeChainValueText (*this, text)); };

    // With a gain of 0.5 and a chain value of 0.5 the factor is 0.25, shown as -12.0 dB.
    setText (GainChain,
             [] (GainEffect& e, float x) { return juce::String (juce::Decibels::gainToDecibels (e.gain * x, -100.0f), 1) + " dB"; });
    setText (DelayChain, [] (GainEffect& e, float x) { return juce::String (juce::roundToInt (e.delayMs * x)) + " ms"; });
    // Scales the distance from 100%, as applyEffect does: a width of 2 with a chain value of 0.5
    // shows 150%.
    setText (WidthChain,
             [] (GainEffect& e, float x) { return juce::String (juce::roundToInt (((e.width - 1.0f) * x + 1.0f) * 100.0f)) + "%"; });
    setText (BalanceChain, [] (GainEffect& e, float x) { return panValueToText (juce::roundToInt (e.balance * x)); });
}

float GainEffect::getAttribute (int index) const
{
    switch (index)
    {
        // Stored as a factor; a gain of 0 reads as -100 dB instead of minus infinity.
        case Gain: return juce::Decibels::gainToDecibels (gain.load(), -100.0f);
        case Delay: return delayMs;
        case Width: return width * 100.0f;
        case Balance: return balance;
        case InvertPolarity: return invertPolarity ? 1.0f : 0.0f;
        default: return 1.0f;
    }
}

void GainEffect::setInternalAttribute (int index, float value)
{
    switch (index)
    {
        case Gain: gain = limitedDecibelsToGain (value); break;
        // Sets the lines at once, without modulation; the next applyEffect sets them again if the
        // chain calls for another time.
        case Delay:
            delayMs = value;
            setDelayLines (value / 1000.0);
            break;
        case Width:
            // What is no finite number would reach every sample of both channels.
            if (std::isfinite (value))
                width = value / 100.0f;

            break;
        case Balance: balance = value; break;
        case InvertPolarity: invertPolarity = value != 0.0f; break;
        default: break;
    }
}

// Keeps the time in seconds, so that applyEffect can tell whether it has changed and prepareToPlay
// can set it again.
void GainEffect::setDelayLines (double seconds) noexcept
{
    delaySecondsInUse = seconds;
    leftDelay.setDelayTimeSeconds (seconds);
    rightDelay.setDelayTimeSeconds (seconds);
}

void GainEffect::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    MasterEffectProcessor::prepareToPlay (sampleRate, samplesPerBlock);

    if (sampleRate <= 0.0)
        return;

    for (auto* line : { &leftDelay, &rightDelay })
    {
        line->prepare (sampleRate);
        line->setFadeTimeSamples (samplesPerBlock);
    }

    // Comes after prepare, so that the lines get the time last in use when they already know the
    // new rate.
    setDelayLines (delaySecondsInUse);

    for (auto* ramp : { &leftRamp, &rightRamp })
    {
        // A gain change takes 50 ms, which is 2205 samples at 44100. The jump starts playback at
        // the set gain, not with a fade towards it.
        ramp->setRampLength ((int) std::floor (sampleRate * 0.05));
        ramp->jumpTo (gain);
    }

    // The smoother advances once for each applyEffect call, so its rate is in blocks: 48000 with
    // 512 samples gives 93.75 a second. A block size of 0 gives 0 and avoids the division.
    balanceSmoother.prepareToPlay (samplesPerBlock > 0 ? sampleRate / samplesPerBlock : 0.0);
    balanceSmoother.setSmoothingTime (1000.0f);
}

void GainEffect::applyEffect (juce::AudioSampleBuffer& buffer, int startSample, int numSamples)
{
    if (invertPolarity && ! buffer.hasBeenCleared())
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            juce::FloatVectorOperations::negate (buffer.getWritePointer (channel), buffer.getReadPointer (channel), buffer.getNumSamples());

    if (buffer.getNumChannels() < 2)
        return;

    auto* left = buffer.getWritePointer (0, startSample);
    auto* right = buffer.getWritePointer (1, startSample);

    // The attribute times the chain value: a gain of 1 with a chain at 0.5 heads for 0.5.
    const auto gainTarget = gain * modChains[GainChain].getValueAt (startSample);
    leftRamp.setTarget (gainTarget);
    rightRamp.setTarget (gainTarget);

    const auto delay = (double) delayMs;

    // Following the modulation back to 1 as well, so that the delay returns to the attribute's.
    if (const auto seconds = modChains[DelayChain].getValueAt (startSample) * delay / 1000.0; seconds != delaySecondsInUse)
        setDelayLines (seconds);

    // Tests the attribute, not the modulated time. At 20 ms with a chain value of 0 the lines
    // still run, set to 0 seconds; at 0 ms they are left out.
    if (delay != 0.0)
    {
        leftDelay.processBlock ({ left, (size_t) numSamples });
        rightDelay.processBlock ({ right, (size_t) numSamples });
    }

    leftRamp.applyGainAfterEachStep (std::span (&left, 1), numSamples);
    rightRamp.applyGainAfterEachStep (std::span (&right, 1), numSamples);

    // A width of 1 is left alone by any chain value, so the step is skipped. A width of 2 with a
    // chain value of 0.25 gives 1.25.
    if (const float w = width; w != 1.0f)
        applyStereoWidth (left, right, numSamples, (w - 1.0f) * modChains[WidthChain].getValueAt (startSample) + 1.0f);

    // Only the attribute is smoothed; the chain value is multiplied in afterwards and takes effect
    // at once.
    auto b = balanceSmoother.smoothValue (balance);

    if (modChains[BalanceChain].getChain()->hasActiveModulators())
        b *= modChains[BalanceChain].getValueAt (startSample);

    if (const auto leftGain = balanceToGain (b, true), rightGain = balanceToGain (b, false); leftGain != rightGain)
    {
        juce::FloatVectorOperations::multiply (left, leftGain, numSamples);
        juce::FloatVectorOperations::multiply (right, rightGain, numSamples);
    }

    // The base sets the output levels from the rendered channels.
}

juce::ValueTree GainEffect::exportAsValueTree() const
{
    auto tree = MasterEffectProcessor::exportAsValueTree();

    // Relies on the Parameters enum being consecutive from Gain to InvertPolarity.
    for (int i = Gain; i <= InvertPolarity; ++i)
        saveAttribute (tree, i);

    return tree;
}

void GainEffect::restoreFromValueTree (const juce::ValueTree& tree)
{
    MasterEffectProcessor::restoreFromValueTree (tree);

    for (int i = Gain; i <= Balance; ++i)
        loadAttribute (tree, i);

    // Loaded apart from the others because it passes its default along: 0, which means not
    // inverted.
    loadAttribute (tree, InvertPolarity, getDefaultValue (InvertPolarity));
}
} // namespace vexa
