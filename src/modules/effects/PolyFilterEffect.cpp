/*
 * Runs one of two filter banks, chosen by whether a modulation chain holds values that differ
 * between voices. Changes in the chains arrive through processorChanged, which settles that choice
 * and refreshes the banks. In the polyphonic case applyEffect renders polyBank for a voice;
 * otherwise it only keeps the tail countdown full, and renderAllChains filters the sum with
 * monoBank. Both paths meet in render, which reads the modulation once for its slice and records
 * what the display shows. Parameters are atomics, handed to the banks as they change.
 */
#include "modules/effects/PolyFilterEffect.h"

#include "core/processors/ProcessorHelpers.h"
#include "core/processors/synths/ModulatorSynth.h"
#include "core/processors/synths/ModulatorSynthVoice.h"
#include "dsp/Signal.h"
#include "modules/effects/ChainValueText.h"

namespace vexa
{
namespace
{
constexpr int monoTailBlocks = 32, gridLength = 64;

// Maps 20 Hz to 0 and 20000 Hz to 1 in a straight line, without clamping; the function below is
// its inverse.
double toNormalisedFrequency (double hertz) noexcept { return (hertz - 20.0) / 19980.0; }
double fromNormalisedFrequency (double normalised) noexcept { return normalised * 19980.0 + 20.0; }
} // namespace

PolyFilterEffect::PolyFilterEffect (MainController* controller, const juce::String& initialId, int numVoices)
    : VoiceEffectProcessor (controller, initialId, numVoices), polyBank (numVoices)
{
    modChains.add ({ this, "Frequency Modulation" });
    modChains.add ({ this, "Gain Modulation" });
    modChains.add ({ this, "Bipolar Freq Modulation", ModChainEntry::Type::Normal, ModulationMode::PanMode });
    modChains.add ({ this, "Q Modulation" });
    finaliseModChains();

    for (auto& entry : modChains)
        entry.getChain()->getHandler()->addPostEventListener (this);

    addEditorStates ({ "FrequencyChainShown", "GainChainShown", "BipolarFreqChainShown" });

    const auto frequencyText = [] (PolyFilterEffect& e, float x) { return frequencyToText ((e.frequency - 20.0f) * x + 20.0f); };
    const auto gainText = [] (PolyFilterEffect& e, float x) { return juce::String ((x - 0.5f) * 2.0f * e.gainDecibels, 1) + " dB"; };
    modChains[FrequencyChain].getChain()->setTableValueConverter (makeChainValueText (*this, frequencyText));
    modChains[GainChain].getChain()->setTableValueConverter (makeChainValueText (*this, gainText));
    modChains[BipolarFrequencyChain].getChain()->setTableValueConverter (makeChainValueText (*this, frequencyText));
    addParameterIds ({ "Gain", "Frequency", "Q", "Mode", "Quality", "BipolarIntensity" });

    for (auto* bank : { &polyBank, &monoBank })
    {
        bank->setFrequency (frequency);
        bank->setQ (q);
        bank->setGain (1.0);
    }

    monoBank.displayFrequency = frequency.load();
}

PolyFilterEffect::~PolyFilterEffect()
{
    // modChains is inherited, so the chains outlive this class's part of the object; a listener
    // left behind would point to a half-destroyed effect.
    for (auto& entry : modChains)
        entry.getChain()->getHandler()->removePostEventListener (this);
}

float PolyFilterEffect::getAttribute (int index) const
{
    switch (index)
    {
        case Gain: return gainDecibels;
        case Frequency: return frequency;
        case Q: return q;
        case Mode: return (float) mode;
        case Quality: return (float) quality;
        case BipolarIntensity: return bipolarIntensity;
        default: return 1.0f;
    }
}

float PolyFilterEffect::getDefaultValue (int index) const
{
    switch (index)
    {
        case Gain:
        case BipolarIntensity: return 0.0f;
        case Frequency: return 20000.0f;
        case Q: return 1.0f;
        case Mode: return 6.0f;
        case Quality: return 256.0f;
        default: return 1.0f;
    }
}

void PolyFilterEffect::setInternalAttribute (int index, float value)
{
    // The voices' bank needs the values only while it is in use; it gets them again when it comes into use.
    const auto forBanks = [this] (auto&& function)
    {
        function (monoBank);

        if (polyphonic)
            function (polyBank);
    };

    switch (index)
    {
        case Gain:
        {
            gainDecibels = value;
            // The bank takes a linear factor: 0 dB gives 1, and -100 dB or less gives 0.
            const auto factor = juce::Decibels::decibelsToGain ((double) value, -100.0);
            forBanks ([=] (FilterBank& bank) { bank.setGain (factor); });
            break;
        }
        case Frequency:
            frequency = value;
            forBanks ([=] (FilterBank& bank) { bank.setFrequency (value); });

            // The block pass shows the frequency while the summed voices' filter is idle, but only once audio runs; until
            // then, and whenever the host stops calling, the display would go on showing what it showed before.
            if (polyphonic || ! monoActive)
                monoBank.displayFrequency = value;

            break;
        case Q:
            q = value;
            forBanks ([=] (FilterBank& bank) { bank.setQ (value); });
            break;
        case Mode:
            // When defer takes the change on, this call leaves both the stored mode and the banks
            // as they were.
            if (deferred.defer (index, value))
                return;

            mode = attributeToInt (value);
            forBanks ([=] (FilterBank& bank) { bank.setMode (attributeToInt (value)); });
            break;
        case Quality:
            // Only positive powers of two are accepted; 100, for example, leaves the former value
            // in place.
            if (const auto v = attributeToInt (value); v > 0 && juce::isPowerOfTwo (v))
                quality = v;

            break;
        case BipolarIntensity:
            // The value is stored before the flag is raised, so the audio thread, on seeing the
            // flag, reads the new intensity and not the old one.
            bipolarIntensity = std::clamp (value, -1.0f, 1.0f);
            bipolarChanged = true;
            break;
        default: break;
    }
}

void PolyFilterEffect::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    VoiceEffectProcessor::prepareToPlay (sampleRate, samplesPerBlock);

    // The ramp moves one step per getModulation call, not per sample, so its 50 ms are counted in
    // slices of 64: at 48000 Hz, 750 slices a second give 37.5, rounded down to 37.
    bipolarRamp.setRampLength ((int) std::floor (sampleRate / gridLength * 0.05));
    bipolarRamp.jumpTo (bipolarIntensity);

    polyBank.setSampleRate (sampleRate);
    monoBank.setSampleRate (sampleRate);
}

void PolyFilterEffect::processorChanged (EventType, Processor*) { updatePolyphonicFlag(); }

void PolyFilterEffect::updatePolyphonicFlag()
{
    const auto isNowPolyphonic =
        std::any_of (modChains.begin(), modChains.end(), [] (const auto& entry) { return entry.getChain()->hasActiveVoiceValues(); });

    // The exchange stores the new flag before the loop runs. That order matters: forBanks reaches
    // polyBank only while the flag is set, so this is how it catches up on changes made while it
    // was out of use.
    if (polyphonic.exchange (isNowPolyphonic) != isNowPolyphonic)
        for (const auto index : { Frequency, Q, Gain, Mode })
            setInternalAttribute (index, getAttribute (index));
}

void PolyFilterEffect::startVoice (int voiceIndex, const VexaEvent& event)
{
    VoiceEffectProcessor::startVoice (voiceIndex, event);
    polyBank.resetVoice (voiceIndex);

    // The summed filter is cleared only when it was idle. While other voices or a tail still sound
    // through it, a reset would cut their ringing short and could be heard as a click.
    if (! polyphonic && ! monoActive)
    {
        monoBank.reset();
        monoCountdown = monoTailBlocks;
    }

    monoActive = true;
}

PolyFilterEffect::Modulation PolyFilterEffect::getModulation (int sample) noexcept
{
    Modulation m;
    m.frequency = modChains[FrequencyChain].getValueAt (sample);

    if (bipolarChanged.exchange (false))
        bipolarRamp.setTarget (bipolarIntensity);

    const auto& bipolarEntry = modChains[BipolarFrequencyChain];
    // The ramp advances even when no bipolar modulator is active, so the intensity has moved on by
    // the time one is added.
    const auto s = bipolarRamp.getNextValue();
    m.bipolar = s != 0.0f && bipolarEntry.getChain()->hasActiveModulators() ? s * bipolarEntry.getValueAt (sample) : 0.0;

    const auto g = modChains[GainChain].getValueAt (sample);
    // This is a factor relative to the full gain the bank already holds. With a gain of 6 dB and a
    // chain value of 0.5 it is -3 dB, which leaves 3 dB; a chain value of 1 changes nothing and
    // skips the conversion.
    m.gain = g == 1.0f ? 1.0 : juce::Decibels::decibelsToGain ((g - 1.0) * gainDecibels, -100.0);

    m.q = modChains[ResonanceChain].getValueAt (sample);
    return m;
}

void PolyFilterEffect::render (FilterBank& bank, int voiceIndex, juce::AudioSampleBuffer& buffer, int startSample, int numSamples) noexcept
{
    // One reading at the first sample serves the whole slice, so the slice length sets how finely
    // the modulation is followed.
    const auto m = getModulation (startSample);
    const FilterRenderData data { .channels = { buffer.getArrayOfWritePointers(), (size_t) buffer.getNumChannels() },
                                  .startSample = startSample,
                                  .numSamples = numSamples,
                                  .frequencyModValue = m.frequency,
                                  .bipolarDelta = m.bipolar,
                                  .gainModValue = m.gain,
                                  .qModValue = m.q };

    if (&bank == &monoBank)
        bank.render (data);
    else
        bank.renderVoice (voiceIndex, data);

    if (voiceIndex == bank.displayVoice)
    {
        // The bipolar part is added before the chain value scales the sum. For 1000 Hz, a bipolar
        // part of 0.1 and a chain value of 1, the offset adds 1998 Hz and 2998 Hz is shown.
        bank.displayFrequency = (float) fromNormalisedFrequency ((toNormalisedFrequency (frequency) + m.bipolar) * m.frequency);
        bank.displayGain = (float) m.gain;
    }
}

void PolyFilterEffect::applyEffect (int voiceIndex, juce::AudioSampleBuffer& buffer, int startSample, int numSamples)
{
    // Without polyphonic modulation the voice's audio stays untouched here; a sounding voice just
    // refills the countdown, so the tail is measured from the last one.
    if (! polyphonic)
    {
        monoCountdown = monoTailBlocks;
        return;
    }

    render (polyBank, voiceIndex, buffer, startSample, numSamples);
}

void PolyFilterEffect::renderAllChains (juce::AudioSampleBuffer& buffer, int startSample, int numSamples)
{
    if (! renderVoiceChainsInPreRender && (polyphonic || ! monoActive))
    {
        monoBank.displayFrequency = frequency.load();
        monoBank.displayGain = 1.0f;
        return;
    }

    // Slices on a grid of 64 that goes on across blocks, so that the modulation is read at the same rate whatever the blocks.
    for (int done = 0; done < numSamples;)
    {
        // From position 0, a block of 100 gives slices of 64 and 36. The next block then starts
        // with 28, which completes the grid step, before it takes 64 again.
        const auto length = std::min (gridLength - gridPosition, numSamples - done);
        render (monoBank, -1, buffer, startSample + done, length);
        gridPosition = (gridPosition + length) % gridLength;
        done += length;
    }

    // Counts blocks, not slices, so the tail's duration depends on the block size. Once it runs
    // out, the next voice to start finds the filter idle and clears it.
    if (--monoCountdown <= 0)
        monoActive = false;
}

juce::IIRCoefficients PolyFilterEffect::getCurrentCoefficients() const
{
    if (polyphonic)
        if (auto* synth = dynamic_cast<ModulatorSynth*> (ProcessorHelpers::findParentProcessor (this, true)))
            if (auto* voice = synth->getLastStartedVoice())
            {
                // Choosing the display voice changes the bank, hence the cast in a const method.
                // From then on render records the frequency and gain of that voice; with no parent
                // synth or no started voice, the summed filter is shown instead.
                auto& bank = const_cast<FilterBank&> (polyBank);
                bank.displayVoice = voice->getVoiceIndex();
                return bank.getDisplayCoefficients();
            }

    return monoBank.getDisplayCoefficients();
}

juce::ValueTree PolyFilterEffect::exportAsValueTree() const
{
    auto tree = Processor::exportAsValueTree();

    // Runs in the order of the enum, which is also the order of the ids given in the constructor;
    // the two must stay aligned.
    for (int i = 0; i < numParameters; ++i)
        saveAttribute (tree, i);

    return tree;
}

void PolyFilterEffect::restoreFromValueTree (const juce::ValueTree& tree)
{
    Processor::restoreFromValueTree (tree);

    for (int i = 0; i < numParameters; ++i)
        loadAttribute (tree, i);
}
} // namespace vexa
