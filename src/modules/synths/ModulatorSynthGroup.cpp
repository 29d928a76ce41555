#include "modules/synths/ModulatorSynthGroup.h"

#include "core/controller/KillStateHandler.h"
#include "core/controller/MainController.h"
#include "core/processors/ProcessorDocumentation.h"
#include "core/processors/ScopedTreeLock.h"
#include "core/processors/effects/VoiceEffectProcessor.h"
#include "core/processors/registry/Constrainers.h"
#include "core/processors/registry/FactoryTypes.h"
#include "core/services/PresetHandler.h"

#include <numbers>

namespace vexa
{
namespace
{
constexpr int maxUnisonIndex = maxNumVoices;

// Where the two chains of the group sit among the chain entries, after gain and pitch.
constexpr int detuneEntry = (int) ModulatorSynth::numBasicEntries, spreadEntry = detuneEntry + 1;
} // namespace

//==============================================================================
class ModulatorSynthGroup::GroupVoice final : public ModulatorSynthVoice
{
public:
    explicit GroupVoice (ModulatorSynthGroup* owner) : ModulatorSynthVoice (owner), group (*owner) { random.setSeedRandomly(); }

    bool canPlaySound (juce::SynthesiserSound*) override { return true; }

    void prepareToPlay (double sampleRate, int samplesPerBlock) override
    {
        ModulatorSynthVoice::prepareToPlay (sampleRate, samplesPerBlock);

        // Sized for the longest block, so that no block can pass their end.
        if ((size_t) samplesPerBlock > fmModulation.size())
        {
            fmModulation.assign ((size_t) samplesPerBlock, 1.0f);
            carrierPitch.assign ((size_t) samplesPerBlock, 1.0f);
        }
    }

    void startNote (int noteNumber, float velocity, juce::SynthesiserSound* sound, int pitchWheel) override
    {
        ModulatorSynthVoice::startNote (noteNumber, velocity, sound, pitchWheel);
        uptimeDelta = 1.0;
        fmActive = group.fmIsCorrectlySetup;

        auto* carrier = group.getFmCarrier();
        auto* modulator = group.getFmModulator();

        for (int i = 0; i < group.children.size(); ++i)
        {
            auto* child = group.children[i];
            plays[(size_t) i] = fmActive ? (child == carrier || child == modulator) : carrier != nullptr ? child == carrier : ! child->isBypassed();
        }

        unisonVoiceAmount = group.unisonVoiceAmount;
        activeChildVoices.reset();

        if (fmActive)
            modulatorVoice = startChild (*modulator, getVoiceIndex(), true);

        for (int i = 0; i < unisonVoiceAmount; ++i)
        {
            const auto unisonIndex = unisonVoiceAmount * getVoiceIndex() + i;

            if (unisonIndex >= maxUnisonIndex)
                break;

            for (int c = 0; c < group.children.size(); ++c)
                if (auto* child = group.children[c]; plays[(size_t) c] && child != modulator && (! fmActive || child == carrier))
                    startChild (*child, unisonIndex, false);
        }
    }

    void stopNote (float velocity, bool allowTailOff) override
    {
        if (isInactive())
            return;

        // Each child voice is released by its own index, whichever copy it plays.
        if (modulatorVoice != nullptr)
            modulatorVoice->stopNote (velocity, allowTailOff);

        for (auto& slot : slots)
            for (auto* childVoice : slot)
                childVoice->stopNote (velocity, allowTailOff);

        dropEndedChildVoices();
        ModulatorSynthVoice::stopNote (velocity, allowTailOff);
    }

    void checkRelease() override
    {
        const auto& gainChain = group.getGainChain();

        if (hasKillFadeEnded()
            || (! gainChain.isBypassed() && gainChain.hasActivePolyEnvelopes() && ! gainChain.isPlaying (getVoiceIndex())))
            resetVoice();
    }

    void resetVoice() override
    {
        ModulatorSynthVoice::resetVoice();

        if (auto* voice = std::exchange (modulatorVoice, nullptr))
            resetChildVoice (*voice);

        for (auto& slot : slots)
        {
            for (auto* childVoice : slot)
                resetChildVoice (*childVoice);

            slot.clear();
        }

        activeChildVoices.reset();
    }

    void calculateBlock (int startSample, int numSamples) override
    {
        voiceBuffer.clear (startSample, numSamples);
        detuneModValue = group.modChains[detuneEntry].getValueAt (startSample);
        spreadModValue = group.modChains[spreadEntry].getValueAt (startSample);

        if (fmActive)
            renderFrequencyModulation (startSample, numSamples);
        else
            renderChildren (startSample, numSamples);

        group.getEffectChain().renderVoice (getVoiceIndex(), voiceBuffer, startSample, numSamples);
        applyGainModulation (startSample, numSamples);

        // The voice ends with the last of its child voices, once their last samples have had the group's processing.
        if (activeChildVoices.none())
            resetVoice();
    }

    /** Kills the child voices too. */
    void killWithChildren() noexcept
    {
        killVoice();

        if (modulatorVoice != nullptr)
            modulatorVoice->killVoice();

        for (auto& slot : slots)
            for (auto* childVoice : slot)
                childVoice->killVoice();
    }

    int getNumChildVoices() const noexcept
    {
        int count = 0;

        for (const auto& slot : slots)
            count += slot.size();

        return count;
    }

    /** Not for the audio thread: the group calls this under the audio lock before a child goes. */
    void forgetChildren()
    {
        resetVoice();
        plays.fill (false);
    }

    float unisonPitchFactor = 1.0f, unisonGain = 1.0f, unisonLeftGain = 1.0f, unisonRightGain = 1.0f;

    /** Sets the pitch and the placement of one unison copy. */
    void computeUnisonParameters (int unisonIndex) noexcept
    {
        const auto n = unisonVoiceAmount;

        if (n == 1)
        {
            unisonPitchFactor = unisonGain = unisonLeftGain = unisonRightGain = detuneModValue = spreadModValue = 1.0f;
            return;
        }

        const auto detune = (float) group.unisonDetune.load();
        const auto spread = group.unisonSpread.load();
        const auto position = ((float) (unisonIndex % n) / (float) (n - 1)) * 2.0f - 1.0f;

        unisonGain = 1.0f / std::sqrt ((float) n);
        unisonPitchFactor = std::exp2 (position * detune * detuneModValue / 12.0f);

        const auto pan = position * 100.0f * spread * spreadModValue;

        if (pan == 0.0f)
        {
            unisonLeftGain = unisonRightGain = 1.0f;
            return;
        }

        const auto p = std::clamp (pan / 100.0f, -1.0f, 1.0f);
        unisonLeftGain = std::cos ((p + 1.0f) * std::numbers::pi_v<float> * 0.25f) * std::numbers::sqrt2_v<float>;
        unisonRightGain = std::sin ((p + 1.0f) * std::numbers::pi_v<float> * 0.25f) * std::numbers::sqrt2_v<float>;
    }

private:
    using Slot = UnorderedStack<ModulatorSynthVoice*, maxChildVoicesPerSlot>;

    ModulatorSynthVoice* startChild (ModulatorSynth& child, int unisonIndex, bool isModulator)
    {
        if (unisonIndex >= maxUnisonIndex)
            return nullptr;

        const auto& event = getCurrentEvent();
        const auto note = event.getNoteNumber() + event.getTransposeAmount();
        auto& slot = slots[(size_t) (unisonIndex % maxUnisonVoices)];
        ModulatorSynthVoice* started = nullptr;

        for (auto* sound : child.getSoundsToBeStarted())
        {
            // A copy that finds no free voice or no room in its slot is left out.
            auto* childVoice = child.getFreeVoice (sound, note);

            if (childVoice == nullptr || (! isModulator && slot.size() == maxChildVoicesPerSlot))
                continue;

            if (! isModulator)
                activeChildVoices.set ((size_t) childVoice->getVoiceIndex());

            childVoice->setStartUptime (group.getMainController()->getUptime());
            childVoice->initFromEvent (event);

            if (unisonVoiceAmount != 1)
                childVoice->addToEventStartOffset (random.nextInt (441));

            child.preStartVoice (childVoice->getVoiceIndex(), event);
            child.startVoiceWithSound (childVoice, sound, event);

            if (isModulator)
                return childVoice;

            slot.insert (childVoice);
            started = childVoice;
        }

        return started;
    }

    void resetChildVoice (ModulatorSynthVoice& childVoice)
    {
        activeChildVoices.reset ((size_t) childVoice.getVoiceIndex());
        auto& child = *childVoice.getOwnerSynth();
        child.setOutputLevels (0.0f, 0.0f);
        childVoice.resetVoice();
        child.removePendingVoices();
    }

    void dropEndedChildVoices() noexcept
    {
        for (auto& slot : slots)
        {
            for (int i = slot.size(); --i >= 0;)
            {
                if (slot[i]->isInactive())
                {
                    activeChildVoices.reset ((size_t) slot[i]->getVoiceIndex());
                    slot.removeElement (i);
                }
            }
        }

        if (modulatorVoice != nullptr && modulatorVoice->isInactive())
            modulatorVoice = nullptr;
    }

    /** The group's own pitch modulation, without the event's detune, which the child voices take from the event themselves. */
    double getGroupPitchFactor() const noexcept { return eventPitchFactor != 0.0 ? uptimeDelta / eventPitchFactor : uptimeDelta; }

    /** Runs a child voice's modulation with the group's pitch on top, and renders it. */
    void renderChildVoice (ModulatorSynth& child, ModulatorSynthVoice& childVoice, int startSample, int numSamples, double pitchFactor)
    {
        const auto* groupPitch = group.getPitchValues();
        child.calculateModulationValuesForVoice (&childVoice, startSample, numSamples);

        if (auto* childPitch = child.getPitchValues())
        {
            if (groupPitch != nullptr)
                juce::FloatVectorOperations::multiply (childPitch + startSample, groupPitch + startSample, numSamples);
        }
        else if (groupPitch != nullptr)
        {
            child.overwritePitchValues (groupPitch, startSample, numSamples);
        }

        childVoice.applyPitchFactor (pitchFactor);
    }

    void finishChildVoice (ModulatorSynthVoice& childVoice, int startSample, int numSamples)
    {
        childVoice.calculateBlock (startSample, numSamples);

        if (childVoice.isBeingKilled())
            childVoice.applyKillFade (startSample, numSamples);

        if (childVoice.hasReceivedNoteOff() || childVoice.isBeingKilled())
            childVoice.checkRelease();
    }

    void mixChildVoice (const ModulatorSynthVoice& childVoice, float leftGain, float rightGain, int startSample, int numSamples, bool& first)
    {
        auto* left = voiceBuffer.getWritePointer (0, startSample);
        auto* right = voiceBuffer.getWritePointer (1, startSample);
        const auto* sourceLeft = childVoice.getVoiceValues (0, startSample);
        const auto* sourceRight = childVoice.getVoiceValues (1, startSample);
        const auto mono = group.forceMono.load();

        for (int i = 0; i < numSamples; ++i)
        {
            const auto l = mono ? (sourceLeft[i] + sourceRight[i]) * 0.5f : sourceLeft[i];
            const auto r = mono ? l : sourceRight[i];

            if (first)
            {
                left[i] = l * leftGain;
                right[i] = r * rightGain;
            }
            else
            {
                left[i] += l * leftGain;
                right[i] += r * rightGain;
            }
        }

        first = false;
    }

    /** Renders the voices of one child in one unison copy. The carrier's pitch also follows the modulator. */
    void renderCopy (ModulatorSynth& child, int unisonIndex, int startSample, int numSamples, bool& first, bool isCarrier)
    {
        if (unisonIndex >= maxUnisonIndex || child.isSoftBypassed())
            return;

        computeUnisonParameters (unisonIndex);

        const auto leftGain = child.getGain() * unisonLeftGain * unisonGain * child.getBalance (0);
        const auto rightGain = child.getGain() * unisonRightGain * unisonGain * child.getBalance (1);
        auto& slot = slots[(size_t) (unisonIndex % maxUnisonVoices)];

        for (int i = 0; i < slot.size();)
        {
            auto* childVoice = slot[i];

            if (childVoice->getOwnerSynth() != &child || childVoice->isInactive())
            {
                ++i;
                continue;
            }

            renderChildVoice (child, *childVoice, startSample, numSamples, getGroupPitchFactor() * unisonPitchFactor);

            if (isCarrier)
                applyModulatorToCarrier (child, startSample, numSamples);

            finishChildVoice (*childVoice, startSample, numSamples);
            mixChildVoice (*childVoice, leftGain, rightGain, startSample, numSamples, first);

            if (childVoice->isInactive())
            {
                activeChildVoices.reset ((size_t) childVoice->getVoiceIndex());
                slot.removeElement (i);
                continue;
            }

            ++i;
        }

        child.removePendingVoices();

        if (! isCarrier)
            child.setOutputLevels (child.getGain(), child.getGain());
    }

    void applyModulatorToCarrier (ModulatorSynth& carrier, int startSample, int numSamples)
    {
        const auto* groupPitch = group.getPitchValues();
        auto* pitch = carrier.getPitchValues();
        auto* values = pitch != nullptr ? pitch : carrierPitch.data();

        if (groupPitch != nullptr)
            std::copy_n (groupPitch + startSample, numSamples, values + startSample);
        else if (pitch == nullptr)
            std::fill_n (values + startSample, numSamples, 1.0f);

        juce::FloatVectorOperations::multiply (values + startSample, fmModulation.data() + startSample, numSamples);
        juce::FloatVectorOperations::clip (values + startSample, values + startSample, 1.0e-8f, 1000.0f, numSamples);
        carrier.overwritePitchValues (values, startSample, numSamples);
    }

    void renderChildren (int startSample, int numSamples)
    {
        auto first = true;

        for (int i = 0; i < unisonVoiceAmount; ++i)
            for (int c = 0; c < group.children.size(); ++c)
                if (plays[(size_t) c])
                    renderCopy (*group.children[c], i + unisonVoiceAmount * getVoiceIndex(), startSample, numSamples, first, false);

    }

    void renderFrequencyModulation (int startSample, int numSamples)
    {
        auto* modulator = group.getFmModulator();
        auto* carrier = group.getFmCarrier();

        // Without its modulator the voice can only be silent; it ends, so that its carrier voices don't hang.
        if (modulator == nullptr || carrier == nullptr || modulatorVoice == nullptr || modulator->isBypassed() || modulatorVoice->isInactive())
        {
            for (auto& slot : slots)
                for (auto* childVoice : slot)
                    activeChildVoices.reset ((size_t) childVoice->getVoiceIndex());

            return;
        }

        renderChildVoice (*modulator, *modulatorVoice, startSample, numSamples, getGroupPitchFactor());
        finishChildVoice (*modulatorVoice, startSample, numSamples);

        const auto* output = modulatorVoice->getVoiceValues (0, startSample);
        auto* multiplier = fmModulation.data() + startSample;
        float peak = 0.0f;

        for (int i = 0; i < numSamples; ++i)
        {
            multiplier[i] = output[i] * modulator->getGain();
            peak = std::max (peak, multiplier[i]);
            multiplier[i] += 1.0f;
        }

        modulator->setOutputLevels (peak, peak);
        modulator->removePendingVoices();

        auto first = true;

        for (int i = 0; i < unisonVoiceAmount; ++i)
            renderCopy (*carrier, i + unisonVoiceAmount * getVoiceIndex(), startSample, numSamples, first, true);
    }

    ModulatorSynthGroup& group;
    std::array<Slot, maxUnisonVoices> slots;
    std::bitset<maxNumVoices> activeChildVoices;
    std::array<bool, maxNumChildren> plays {};
    ModulatorSynthVoice* modulatorVoice = nullptr;
    juce::Random random;

    float detuneModValue = 1.0f, spreadModValue = 1.0f;
    int unisonVoiceAmount = 1;
    bool fmActive = false;

    std::vector<float> fmModulation, carrierPitch;
};

//==============================================================================
ModulatorSynthGroup::ModulatorSynthGroup (MainController* controller, const juce::String& initialId, int numVoices)
    : ModulatorSynth (controller, initialId, numVoices)
{
    modChains.add ({ this, "Detune Mod" });
    modChains.add ({ this, "Spread Mod" });
    addParameterIds ({ "EnableFM", "CarrierIndex", "ModulatorIndex", "UnisonoVoiceAmount", "UnisonoDetune", "UnisonoSpread", "ForceMono",
                       "KillSecondVoices" });

    for (int i = 0; i < numVoices; ++i)
        addVoice (new GroupVoice (this));

    auto* sound = new ModulatorSynthSound();
    addSound (sound);
    soundsToBeStarted.insertIfAbsent (sound);
    finaliseModChains();

    setFactoryType (std::make_unique<ModulatorSynthChainFactoryType> (numVoices, this));
    getFactoryType()->setConstrainer (std::make_shared<SynthGroupConstrainer>());

    setGain (1.0f);
    setInternalAttribute (UnisonoVoiceAmount, 1.0f);
}

ModulatorSynthGroup::~ModulatorSynthGroup() { handler.deleteAllSilently(); }

Processor* ModulatorSynthGroup::getChildProcessor (int index) const
{
    const auto numInternal = getNumInternalChains();
    return index < numInternal ? ModulatorSynth::getChildProcessor (index) : children[index - numInternal];
}

void ModulatorSynthGroup::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    if (sampleRate == -1.0)
        return;

    ModulatorSynth::prepareToPlay (sampleRate, samplesPerBlock);

    for (auto* child : children)
        child->prepareToPlay (sampleRate, samplesPerBlock);
}

//==============================================================================
float ModulatorSynthGroup::getAttribute (int index) const
{
    switch (index)
    {
        case EnableFM: return fmEnabled ? 1.0f : 0.0f;
        case CarrierIndex: return (float) carrierIndex;
        case ModulatorIndex: return (float) modulatorIndex;
        case UnisonoVoiceAmount: return (float) unisonVoiceAmount;
        case UnisonoDetune: return (float) unisonDetune;
        case UnisonoSpread: return unisonSpread;
        case ForceMono: return forceMono ? 1.0f : 0.0f;
        case KillSecondVoices: return killSecondVoices ? 1.0f : 0.0f;
        default: return ModulatorSynth::getAttribute (index);
    }
}

float ModulatorSynthGroup::getDefaultValue (int index) const
{
    switch (index)
    {
        case Gain: return 1.0f;
        case VoiceLimit: return 64.0f;
        case CarrierIndex:
        case ModulatorIndex: return -1.0f;
        case UnisonoVoiceAmount:
        case UnisonoSpread: return 1.0f;
        case EnableFM:
        case UnisonoDetune:
        case ForceMono:
        case KillSecondVoices: return 0.0f;
        default: return ModulatorSynth::getDefaultValue (index);
    }
}

void ModulatorSynthGroup::setInternalAttribute (int index, float value)
{
    switch (index)
    {
        case EnableFM:
            if (fmEnabled.exchange (value > 0.5f) != (value > 0.5f))
                checkFmState();

            return;
        case CarrierIndex:
            if (carrierIndex.exchange ((int) value) != (int) value)
            {
                checkFmState();
                carrierIsSampler = getChild ((int) value) != nullptr && getChild ((int) value)->getType() == juce::Identifier ("StreamingSampler");
            }

            return;
        case ModulatorIndex:
            if (modulatorIndex.exchange ((int) value) != (int) value)
                checkFmState();

            return;
        case UnisonoVoiceAmount:
        {
            // A slot of each voice serves one copy, so there can be no more copies than slots.
            const auto amount = std::clamp ((int) value, 1, maxUnisonVoices);
            unisonVoiceAmount = amount;

            for (auto chain : { DetuneModulation, SpreadModulation })
                getChildProcessor (chain)->setBypassed (amount == 1, juce::dontSendNotification);

            return setVoiceLimit (maxNumVoices / amount);
        }
        case UnisonoDetune: unisonDetune = value; return;
        case UnisonoSpread: unisonSpread = value; return;
        case ForceMono: forceMono = value > 0.5f; return;
        case KillSecondVoices: killSecondVoices = value > 0.5f; return;
        default: return ModulatorSynth::setInternalAttribute (index, value);
    }
}

juce::ValueTree ModulatorSynthGroup::exportAsValueTree() const
{
    auto tree = ModulatorSynth::exportAsValueTree();

    for (auto index : { EnableFM, CarrierIndex, ModulatorIndex, UnisonoVoiceAmount, UnisonoDetune, UnisonoSpread, KillSecondVoices })
        saveAttribute (tree, index);

    return tree;
}

void ModulatorSynthGroup::restoreFromValueTree (const juce::ValueTree& tree)
{
    ModulatorSynth::restoreFromValueTree (tree);

    // Missing keys restore as 0, and the unison amount sets the voice limit whatever the stored one was.
    for (auto index : { EnableFM, CarrierIndex, ModulatorIndex, UnisonoVoiceAmount, UnisonoDetune, UnisonoSpread, KillSecondVoices })
        loadAttribute (tree, index);
}

std::unique_ptr<ProcessorDocumentation> ModulatorSynthGroup::createDocumentation() const
{
    auto help = ModulatorSynth::createDocumentation();
    help->name = "Synthesiser Group";
    help->parameters.push_back ({ EnableFM, "EnableFM", "Enable FM", "Enables FM synthesis for this group." });
    help->parameters.push_back ({ CarrierIndex, "CarrierIndex", "Carrier Index", "the index for the FM carrier." });
    help->parameters.push_back ({ ModulatorIndex, "ModulatorIndex", "Modulator Index", "the index for the FM Modulator" });
    help->parameters.push_back ({ UnisonoVoiceAmount, "UnisonoVoiceAmount", "Unisono Voices", "the number of unisono voices" });
    help->parameters.push_back ({ UnisonoDetune, "UnisonoDetune", "Unisono Detune", "The detune amount for the unisono voices" });
    help->parameters.push_back ({ UnisonoSpread, "UnisonoSpread", "Unisono Spread", "the spread amount for the unisono voices" });
    help->parameters.push_back ({ ForceMono, "ForceMono", "Force Mono", "if enabled, the voices will be rendered as mono voice" });
    help->parameters.push_back ({ KillSecondVoices, "KillSecondVoices", "Kill second voices", "kills the second voices" });
    help->chains.push_back ({ DetuneModulation, "DetuneModulation", "Detune Mod", "Modulates the unisono detune amount." });
    help->chains.push_back ({ SpreadModulation, "SpreadModulation", "Spread mod", "Modulates the unisono stereo spread amount." });
    return help;
}

//==============================================================================
void ModulatorSynthGroup::checkFmState()
{
    const auto evaluate = [] (Processor* processor)
    {
        auto* const groupPointer = dynamic_cast<ModulatorSynthGroup*> (processor);

        if (groupPointer == nullptr)
            return SafeFunctionCall::Status::OK;

        auto& group = *groupPointer;
        const LockHelpers::ScopedTypeLock audioLock (group.getMainController(), LockHelpers::Type::AudioLock, group.isOnAir());
        const int carrier = group.carrierIndex, modulator = group.modulatorIndex;
        group.fmIsCorrectlySetup = group.fmEnabled && group.getChild (carrier) != nullptr && group.getChild (modulator) != nullptr
                                   && carrier != modulator;
        return SafeFunctionCall::Status::OK;
    };

    getMainController()->getKillStateHandler().deferToThread (this, evaluate, TargetThread::SampleLoadingThread);
    sendOtherChangeMessage (childrenChangedSlot);
}

void ModulatorSynthGroup::forEachGroupVoice (const std::function<void (GroupVoice&)>& function) const
{
    for (int i = 0; i < voices.size(); ++i)
        function (*static_cast<GroupVoice*> (voices[i]));
}

void ModulatorSynthGroup::removeNonPolyphonicEffects (ModulatorSynth& child)
{
    auto& effects = child.getEffectChain();
    auto removedAny = false;

    for (int i = effects.getHandler()->getNumProcessors(); --i >= 0;)
    {
        if (auto* effect = effects.getHandler()->getProcessor (i); dynamic_cast<VoiceEffectProcessor*> (effect) == nullptr)
        {
            effects.getHandler()->remove (effect);
            removedAny = true;
        }
    }

    if (removedAny)
        PresetHandler::showMessageWindow (*getMainController(), "Removed non-polyphonic FX",
                                          "A child of a synth group can only render polyphonic effects");
}

//==============================================================================
int ModulatorSynthGroup::getNumActiveVoices() const
{
    int count = 0;
    forEachGroupVoice (
        [&] (GroupVoice& voice)
        {
            if (! voice.isInactive())
                count += voice.getNumChildVoices();
        });
    return count;
}

void ModulatorSynthGroup::renderMonophonicChains (int startSample, int numSamples)
{
    ModulatorSynth::renderMonophonicChains (startSample, numSamples);

    for (auto* child : children)
        child->renderMonophonicChains (startSample, numSamples);
}

void ModulatorSynthGroup::handleVexaEvent (const VexaEvent& event)
{
    ModulatorSynth::handleVexaEvent (event);

    for (int i = 0; i < children.size(); ++i)
        if (enabledChildren[(size_t) i])
            children[i]->handleVexaEvent (event);
}

void ModulatorSynthGroup::resetAllVoices()
{
    ModulatorSynth::resetAllVoices();

    for (auto* child : children)
        child->resetAllVoices();
}

void ModulatorSynthGroup::killAllVoices()
{
    for (auto* voice : getActiveVoices())
        static_cast<GroupVoice*> (voice)->killWithChildren();

    getEffectChain().killMasterEffects();
}

int ModulatorSynthGroup::collectSoundsToBeStarted (const VexaEvent& event)
{
    childSoundsToStart.clear();

    for (int i = 0; i < children.size(); ++i)
        if (enabledChildren[(size_t) i])
            childSoundsToStart.insert ({ children[i], children[i]->collectSoundsToBeStarted (event) });

    return 1;
}

void ModulatorSynthGroup::clearInternalBuffers()
{
    ModulatorSynth::clearInternalBuffers();

    for (auto* child : children)
        child->clearInternalBuffers();
}

void ModulatorSynthGroup::markVoiceForKill (ModulatorSynthVoice* voice)
{
    if (killSecondVoices)
    {
        for (auto* other : getActiveVoices())
            if (other != voice && other->getCurrentlyPlayingNote() == voice->getCurrentlyPlayingNote()
                && other->getStartUptime() < voice->getStartUptime())
                other->killVoice();
    }
    else if (carrierIsSampler)
    {
        if (auto* carrier = getFmCarrier())
            carrier->markVoiceForKill (voice);
    }
    else
    {
        ModulatorSynth::markVoiceForKill (voice);
    }
}

bool ModulatorSynthGroup::enforceVoiceLimit (int numToStart)
{
    if (ModulatorSynth::enforceVoiceLimit (numToStart))
        return true;

    // A child's voices are freed by killing the group's oldest voices, which own them.
    auto hasKilled = false;

    for (const auto& [child, numSounds] : childSoundsToStart)
        hasKilled = killVoicesUntilFree (child->getNumFreeVoices(), numSounds * unisonVoiceAmount) || hasKilled;

    return hasKilled;
}

//==============================================================================
Processor* ModulatorSynthGroup::GroupHandler::add (std::unique_ptr<Processor> processor, Processor*)
{
    // A ninth child, or anything but a sound generator, is deleted here.
    if (group.children.size() >= maxNumChildren)
        return nullptr;

    auto owned = ProcessorList<ModulatorSynth>::cast (std::move (processor));
    auto* child = owned.get();

    if (child == nullptr)
        return nullptr;

    group.removeNonPolyphonicEffects (*child);
    child->setGroup (&group);

    if (group.getLargestBlockSize() > 0)
        child->prepareToPlay (group.getSampleRate(), group.getLargestBlockSize());

    child->setParentProcessor (&group);

    {
        const ScopedTreeLock lock (group);
        child->setIsOnAir (group.isOnAir());
        group.children.add (owned.release());
        group.enabledChildren.set ((size_t) group.children.size() - 1);
    }

    group.checkFmState();
    child->addedToChain();
    group.sendOtherChangeMessage (childrenChangedSlot);
    notifyListeners (EventType::ProcessorAdded, child);
    return child;
}

std::unique_ptr<Processor> ModulatorSynthGroup::GroupHandler::release (Processor* processor)
{
    const auto index = group.children.indexOf (dynamic_cast<ModulatorSynth*> (processor));

    if (index < 0)
        return nullptr;

    notifyListeners (EventType::ProcessorDeleted, processor);
    std::unique_ptr<ModulatorSynth> released;

    {
        const ScopedTreeLock lock (group);
        group.forEachGroupVoice ([] (GroupVoice& voice) { voice.forgetChildren(); });
        processor->setIsOnAir (false);
        released.reset (group.children.removeAndReturn (index));
    }

    group.checkFmState();
    return released;
}
} // namespace vexa
