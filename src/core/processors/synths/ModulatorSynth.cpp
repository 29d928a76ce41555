/*
 * Implements what the sound generators share: a MIDI, a gain, a pitch and an effect chain, the
 * volume, balance, voice limit and kill fade settings, and the saving of these. prepareToPlay()
 * sizes the buffer, prepares voices and chains under the audio lock, and then works out again what
 * depends on the sample rate. Channel changes in the routing matrix are passed on to the effects.
 * Bypassing acts on the effects directly, but on the synth's own flag through a function deferred
 * to the sample loading thread.
 */
#include "core/processors/synths/ModulatorSynth.h"

#include "base/platform/DeviceSimulator.h"
#include "core/controller/KillStateHandler.h"
#include "core/controller/MainController.h"
#include "core/controller/settings/AudioProcessorDriver.h"
#include "core/processors/modulators/ValueTextConverters.h"
#include "core/processors/registry/Constrainers.h"
#include "core/processors/synths/ModulatorSynthChain.h"
#include "dsp/Signal.h"

namespace vexa
{
namespace
{
// A mobile plugin gets 4 whatever the setting is. Elsewhere a value other than 2, 4 or 8 counts as
// 1, so setVoiceLimit() never divides by zero.
int getVoiceAmountDivisor (MainController& controller)
{
    if (DeviceSimulator::isMobilePlugin())
        return 4;

    const auto multiplier = controller.getSettingManager().voiceAmountMultiplier.load();
    return multiplier == 2 || multiplier == 4 || multiplier == 8 ? multiplier : 1;
}
} // namespace

ModulatorSynth::ModulatorSynth (MainController* controller, const juce::String& initialId, int numVoices)
    : Processor (controller, initialId, numVoices),
      midiProcessorChain (std::make_unique<MidiProcessorChain> (controller, "Midi Processor", this)),
      effectChain (std::make_unique<EffectProcessorChain> (this, "FX", numVoices))
{
    // The entries are looked up by position later, as with gainEntry in setGroup(), so gain has to
    // be added before pitch.
    auto& gainValues = modChains.add ({ this, "GainModulation", ModChainEntry::Type::Normal, ModulationMode::GainMode });
    gainValues.getChain()->setTableValueConverter (gainTextConverter);
    gainValues.autoSimplifyVoiceValues = true;

    // It is cheaper to apply these once, to the sum of the voices.
    gainValues.includeMonophonicValues = false;

    auto& pitchValues = modChains.add ({ this, "PitchModulation", ModChainEntry::Type::Normal, ModulationMode::PitchMode });
    pitchValues.getChain()->setTableValueConverter (pitchTextConverter);
    pitchValues.autoSimplifyVoiceValues = true;
    pitchValues.disableMonoValuesByReference();

    addParameterIds ({ "Gain", "Balance", "VoiceLimit", "KillFadeTime" });
    addEditorStates ({ "OverviewFolded", "MidiProcessorShown", "GainModulationShown", "PitchModulationShown", "EffectChainShown" });
    // The qualified name runs this class's version, as a subclass isn't constructed yet at this
    // point. With a numVoices of 1 the limit still becomes 2.
    ModulatorSynth::setVoiceLimit (numVoices);
}

ModulatorSynth::~ModulatorSynth()
{
    // The voices and the modules in these two chains go first, while the members of this object
    // still exist.
    deleteAllVoices();
    midiProcessorChain->getHandler()->clear();
    effectChain->getHandler()->clear();
}

void ModulatorSynth::finaliseModChains()
{
    updateParameterSlots();
    setParentProcessor (getParentProcessor());
}

bool ModulatorSynth::isMainSynthChain() const noexcept { return this == getMainController()->getMainSynthChain(); }

Processor* ModulatorSynth::getChildProcessor (int index) const
{
    switch (index)
    {
        case MidiChain: return midiProcessorChain.get();
        case GainModulation: return &getGainChain();
        case PitchModulation: return &getPitchChain();
        case EffectChain: return effectChain.get();
        // Further modulation chains come after the internal ones: index numInternalChains becomes
        // entry numBasicEntries, since the basic entries already have their own cases above. A
        // negative index gives null.
        default: return index < 0 ? nullptr : modChains.getChain (index - numInternalChains + numBasicEntries);
    }
}

void ModulatorSynth::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // A rate of -1 leaves the buffer, voices and chains as they are.
    if (sampleRate == -1.0)
        return;

    // Held until the end of the method, because the buffer may be reallocated and the voices are
    // changed one after the other.
    const LockHelpers::ScopedTypeLock audioLock (getMainController(), LockHelpers::Type::AudioLock, isOnAir());

    internalBuffer.setSize (getMatrix().getNumSourceChannels(), getPreparedBufferSize (internalBuffer.getNumSamples(), samplesPerBlock));
    internalBuffer.clear();

    for (int i = 0; i < voices.size(); ++i)
        getSynthVoice (i)->prepareToPlay (sampleRate, samplesPerBlock);

    setCurrentPlaybackSampleRate (sampleRate);
    Processor::prepareToPlay (sampleRate, samplesPerBlock);

    midiProcessorChain->prepareToPlay (sampleRate, samplesPerBlock);
    modChains.prepareToPlay (sampleRate, samplesPerBlock);
    effectChain->prepareToPlay (sampleRate, samplesPerBlock);

    // The time stays the same, but its factor depends on getSampleRate(), so this has to follow
    // the calls that pass on the new rate.
    setKillFadeOutTime (killFadeTime);
    // In a group this is false, whatever synthNeedsEnvelope() says. It is worked out only here, so
    // joining a group later doesn't change it until the next call.
    needsEnvelope = ! isInGroup() && synthNeedsEnvelope();
}

//==============================================================================
float ModulatorSynth::getAttribute (int index) const
{
    switch (index)
    {
        case Gain: return gain;
        case Balance: return balance;
        case VoiceLimit: return (float) voiceLimit;
        case KillFadeTime: return killFadeTime;
        default: return 0.0f;
    }
}

float ModulatorSynth::getDefaultValue (int index) const
{
    switch (index)
    {
        case Gain: return 1.0f;
        // A fixed number, whereas a new synth starts with the numVoices of its constructor.
        case VoiceLimit: return 64.0f;
        case KillFadeTime: return 20.0f;
        default: return 0.0f;
    }
}

void ModulatorSynth::setInternalAttribute (int index, float value)
{
    switch (index)
    {
        case Gain: return setGain (value);
        case Balance: return setBalance (value);
        // Limited before the cast, because converting a float beyond the range of int is
        // undefined. A NaN fails the comparison and becomes 0, which setVoiceLimit() raises to 2.
        case VoiceLimit: return setVoiceLimit (value > 0.0f ? (int) std::min (value, (float) maxNumVoices) : 0);
        case KillFadeTime: return setKillFadeOutTime (value);
        default: return;
    }
}

void ModulatorSynth::setBalance (float newBalance) noexcept
{
    balance = newBalance;
    // The conversion takes a hundredfold value, so a balance of 0.5 is passed as 50. Both gains
    // are kept, so they change only together with the balance.
    leftBalanceGain = balanceToGain (newBalance * 100.0f, true);
    rightBalanceGain = balanceToGain (newBalance * 100.0f, false);
}

void ModulatorSynth::setVoiceLimit (int newLimit)
{
    constexpr int neverScaledBelow = 8;
    const auto limit = std::clamp (newLimit, 2, maxNumVoices);

    voiceLimit = limit;
    // voiceLimit keeps the value that was asked for and only the soft limit is scaled. With a
    // divisor of 4, a limit of 64 gives 16, a limit of 16 gives 8 instead of 4, and a limit of 6
    // stays 6.
    softVoiceLimit = limit <= neverScaledBelow ? limit : std::max (neverScaledBelow, limit / getVoiceAmountDivisor (*getMainController()));
}

void ModulatorSynth::setKillFadeOutTime (double milliseconds)
{
    killFadeTime = (float) milliseconds;

    const auto numSamples = (float) std::floor (std::max (0.0, milliseconds) * 0.001 * getSampleRate());
    // The factor that reaches 0.001, or -60 dB, when it is applied once per sample over the fade.
    // 20 ms at 44100 Hz are 882 samples, which gives about 0.9922. A fade shorter than one sample,
    // or a sample rate that isn't set yet, gives 0 and avoids the division by zero.
    const auto factor = numSamples >= 1.0f ? std::pow (0.001f, 1.0f / numSamples) : 0.0f;

    for (int i = 0; i < voices.size(); ++i)
        getSynthVoice (i)->setKillFadeFactor (factor);
}

void ModulatorSynth::startSynthTimer (int index, double seconds, int timestampInBlock)
{
    // Moves the start from the uptime to the event's place in the block: timestamp 441 at 44100 Hz
    // adds 0.01 seconds. Without a valid sample rate there is no offset.
    const auto offset = getSampleRate() > 0.0 ? timestampInBlock / getSampleRate() : 0.0;
    timers.start (index, seconds, getMainController()->getUptime() + offset);
}

void ModulatorSynth::setIconColour (juce::Colour newColour)
{
    iconColour = newColour;
    getDispatcher().sendColourChangeMessage();
}

//==============================================================================
void ModulatorSynth::setBypassed (bool shouldBeBypassed, juce::NotificationType notification)
{
    if (shouldBeBypassed == isBypassed())
        return;

    Processor::setBypassed (shouldBeBypassed, notification);
    setSoftBypass (shouldBeBypassed, true);
}

void ModulatorSynth::setSoftBypass (bool shouldBeBypassed, bool useRamp)
{
    // The effects are killed only when bypassing with a ramp. Switching on again, or bypassing
    // without a ramp, just updates their state.
    if (shouldBeBypassed && useRamp)
        effectChain->killMasterEffects();
    else
        effectChain->updateSoftBypassState();

    // The flag is set by a deferred function, so callers can't rely on it having changed when this
    // method returns. The cast holds because the processor handed over with the function is this
    // synth.
    const auto apply = [shouldBeBypassed] (Processor* processor)
    {
        static_cast<ModulatorSynth*> (processor)->softBypassed = shouldBeBypassed;
        return SafeFunctionCall::Status::OK;
    };

    getMainController()->getKillStateHandler().deferToThread (this, apply, TargetThread::SampleLoadingThread);
}

// An effect's kill tail keeps the synth active after its last voice has ended, but the soft bypass
// flag overrules both.
bool ModulatorSynth::isActive() const { return ! softBypassed && (getNumActiveVoices() > 0 || effectChain->isKillTailRunning()); }

void ModulatorSynth::disableChain (int chainIndex, bool shouldBeDisabled) noexcept
{
    // One bit per chain, so chain 2 uses the mask 4. Stopping at bit 30 keeps the sign bit of the
    // int out of it; an index outside 0 to 30 is ignored here and counts as enabled in
    // isChainDisabled().
    if (juce::isPositiveAndBelow (chainIndex, 31))
        shouldBeDisabled ? disabledChains |= 1 << chainIndex : disabledChains &= ~(1 << chainIndex);
}

bool ModulatorSynth::isChainDisabled (int chainIndex) const noexcept
{
    return juce::isPositiveAndBelow (chainIndex, 31) && (disabledChains >> chainIndex & 1) != 0;
}

void ModulatorSynth::createDefaultEnvelope()
{
    auto& chain = getGainChain();
    auto& factory = *chain.getFactoryType();

    // A gain chain that already holds a module is left alone. The editor opens the chain only if
    // the handler accepted the new envelope.
    if (chain.getNumChildProcessors() == 0
        && chain.getHandler()->add (factory.createProcessor (factory.getProcessorTypeIndex ("SimpleEnvelope"), "DefaultEnvelope"))
               != nullptr)
        setEditorState ("GainModulationShown", true);
}

// Adapts the synth to being rendered voice by voice: its MIDI chain is disabled and its effects
// are narrowed to the polyphonic ones. The monophonic gain values, which the constructor leaves to
// the sum of the voices, are included in the voice values instead.
void ModulatorSynth::setGroup (ModulatorSynth* owningGroup)
{
    group = owningGroup;
    disableChain (MidiChain, true);
    effectChain->getFactoryType()->setConstrainer (std::make_shared<SynthGroupFXConstrainer>());
    modChains[gainEntry].includeMonophonicValues = true;
}

void ModulatorSynth::setUseUniformVoiceHandler (bool shouldUse, UniformVoiceHandler* handler)
{
    // The lock keeps the handler from being swapped during a block. When shouldUse is false, the
    // handler passed in is ignored.
    const LockHelpers::ScopedTypeLock audioLock (getMainController(), LockHelpers::Type::AudioLock, isOnAir());
    uniformVoiceHandler = shouldUse ? handler : nullptr;
}

//==============================================================================
void ModulatorSynth::matchChannelCount (Processor& effect)
{
    if (auto* routable = dynamic_cast<RoutableProcessor*> (&effect))
    {
        auto& routing = routable->getMatrix();
        routing.setTargetProcessor (this);
        routing.setNumSourceChannels (getMatrix().getNumSourceChannels());
        // The destination takes the synth's source count as well, because that is the width of
        // internalBuffer. An effect without a routing matrix is left as it is.
        routing.setNumDestinationChannels (getMatrix().getNumSourceChannels());
    }
}

void ModulatorSynth::numSourceChannelsChanged()
{
    const LockHelpers::ScopedTypeLock audioLock (getMainController(), LockHelpers::Type::AudioLock, isOnAir());

    internalBuffer.setSize (getMatrix().getNumSourceChannels(), internalBuffer.getNumSamples());
    // The resized buffer may hold old or undefined samples, so it is emptied before it is used
    // again.
    internalBuffer.clear();
    // The qualified call matches the effects to the new width without running a subclass's
    // override.
    ModulatorSynth::numDestinationChannelsChanged();
}

void ModulatorSynth::numDestinationChannelsChanged()
{
    for (int i = 0; i < effectChain->getNumChildProcessors(); ++i)
        matchChannelCount (*effectChain->getChildProcessor (i));
}

//==============================================================================
juce::ValueTree ModulatorSynth::exportAsValueTree() const
{
    auto tree = Processor::exportAsValueTree();
    tree.appendChild (getMatrix().exportAsValueTree(), nullptr);

    for (int i = 0; i < numModulatorSynthParameters; ++i)
        saveAttribute (tree, i);

    tree.setProperty ("IconColour", iconColour.toString(), nullptr);
    return tree;
}

void ModulatorSynth::restoreFromValueTree (const juce::ValueTree& tree)
{
    getMatrix().restoreFromValueTree (tree.getChildWithName ("RoutingMatrix"));

    for (int i = 0; i < numModulatorSynthParameters; ++i)
        loadAttribute (tree, i);

    // A tree without a colour sets the default one, so the colour from before the restore doesn't
    // linger.
    iconColour =
        tree.hasProperty ("IconColour") ? juce::Colour::fromString (tree["IconColour"].toString()) : juce::Colour (defaultIconColour);
    Processor::restoreFromValueTree (tree);
}

// The rows use the same indices as getAttribute() and getChildProcessor(), so a new parameter or
// internal chain needs its row here too.
std::unique_ptr<ProcessorDocumentation> ModulatorSynth::createDocumentation() const
{
    auto help = std::make_unique<ProcessorDocumentation>();

    help->parameters = {
        { Gain, "Gain", "Gain",
          "The volume of the synth. It is stored as gain value from `0...1` so you need to use the conversion functions when using decibel "
          "ranges" },
        { Balance, "Balance", "Balance", "The stereo balance of the synth. The range is `-100...100`" },
        { VoiceLimit, "VoiceLimit", "VoiceLimit", "The number of voices that this synth can play." },
        { KillFadeTime, "KillFadeTime", "KillFadeTime",
          "If you play more than the number of available voices this determines the fade out time of the voice that is going to be killed "
          "in ms" },
    };

    help->chains = {
        { MidiChain, "MidiProcessor", "MIDI",
          "Every MIDI message that is received by the sound generator will be processed by this chain. If you ignore the message here, it "
          "won't be passed to child modules" },
        { GainModulation, "GainModulation", "Gain",
          "The volume modulation of this sound generator. The modulation range 0...1 will be used as gain value" },
        { PitchModulation, "PitchModulation", "Pitch",
          "The pitch modulation of this sound generator. The modulation range 0...1 will be converted to pitch values according to the "
          "BiPolar parameter" },
        { EffectChain, "EffectChain", "FX", "the effect chain of this module" },
    };

    return help;
}
} // namespace vexa
