#pragma once

#include "core/processors/synths/ModulatorSynth.h"

#include <bitset>

namespace vexa
{
/** Up to eight sound generators played through the group's own voices, with unison and frequency modulation on top.

    A note starts one group voice, which starts voices in its children, renders them one by one, mixes them, and then
    applies the group's own voice effects and gain. With unison, each child voice is played several times, spread in
    pitch and across the stereo field. With FM, the modulator child's output bends the carrier child's pitch sample by
    sample. Rendering allocates nothing: the buffers of the voices are sized when the group is prepared.
*/
class ModulatorSynthGroup final : public ModulatorSynth, public Chain
{
public:
    static constexpr auto typeId = "SynthGroup";
    static constexpr int maxNumChildren = 8, maxUnisonVoices = 16, maxChildVoicesPerSlot = 8;

    enum Parameters
    {
        EnableFM = numModulatorSynthParameters,
        CarrierIndex,
        ModulatorIndex,
        UnisonoVoiceAmount,
        UnisonoDetune,
        UnisonoSpread,
        ForceMono,
        KillSecondVoices
    };

    /** Chain entries after gain and pitch. */
    enum Chains
    {
        DetuneModulation = numInternalChains,
        SpreadModulation
    };

    ModulatorSynthGroup (MainController*, const juce::String& id, int numVoices);
    ~ModulatorSynthGroup() override;

    juce::Identifier getType() const override { return typeId; }
    juce::String getDescription() const override
    {
        return "A container for other Sound generators that allows FM and other additional synthesis types.";
    }

    float getAttribute (int index) const override;
    float getDefaultValue (int index) const override;
    void setInternalAttribute (int index, float value) override;

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree&) override;
    std::unique_ptr<ProcessorDocumentation> createDocumentation() const override;

    Handler* getHandler() override { return &handler; }
    int getNumChildProcessors() const override { return getNumInternalChains() + children.size(); }
    Processor* getChildProcessor (int index) const override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;

    //==============================================================================
    int getNumChildren() const noexcept { return children.size(); }

    /** 1-based, as the carrier and modulator attributes count. Null for a number out of range. */
    ModulatorSynth* getChild (int number) const noexcept { return children[number - 1]; }

    ModulatorSynth* getFmCarrier() const noexcept { return carrierIndex >= 1 ? getChild (carrierIndex) : nullptr; }
    ModulatorSynth* getFmModulator() const noexcept { return fmIsCorrectlySetup ? getChild (modulatorIndex) : nullptr; }
    bool isFmCorrectlySetup() const noexcept { return fmIsCorrectlySetup; }

    /** Works out whether FM can run, once no audio is rendered. New notes follow it. */
    void checkFmState();

    int getUnisonVoiceAmount() const noexcept { return unisonVoiceAmount; }
    bool isForcedMono() const noexcept { return forceMono; }

    //==============================================================================
    int getNumActiveVoices() const override;
    void renderMonophonicChains (int startSample, int numSamples) override;
    void handleVexaEvent (const VexaEvent&) override;
    void resetAllVoices() override;
    void killAllVoices() override;
    int collectSoundsToBeStarted (const VexaEvent&) override;
    void clearInternalBuffers() override;
    void markVoiceForKill (ModulatorSynthVoice*) override;
    bool enforceVoiceLimit (int numToStart) override;
    bool synthNeedsEnvelope() const override { return false; }

private:
    class GroupVoice;
    friend class GroupVoice;

    class GroupHandler final : public Handler
    {
    public:
        explicit GroupHandler (ModulatorSynthGroup& owner) : group (owner) {}

        Processor* add (std::unique_ptr<Processor>, Processor* siblingToInsertBefore) override;
        std::unique_ptr<Processor> release (Processor*) override;
        Processor* getProcessor (int index) const override { return group.children[index]; }
        int getNumProcessors() const override { return group.children.size(); }

    private:
        friend class ModulatorSynthGroup;
        ModulatorSynthGroup& group;
    };

    struct ChildSoundCount
    {
        ModulatorSynth* child = nullptr;
        int numSounds = 0;

        bool operator== (const ChildSoundCount&) const = default;
    };

    /** The voices of every child that belong to group voices. */
    void forEachGroupVoice (const std::function<void (GroupVoice&)>&) const;

    void removeNonPolyphonicEffects (ModulatorSynth& child);

    /** A sampler must have as many voices as the group: asks whether to give it the group's, or to take it out again. */
    void askForTheVoiceAmountOf (ModulatorSynth& sampler);

    GroupHandler handler { *this };
    juce::OwnedArray<ModulatorSynth> children;
    std::bitset<maxNumChildren> enabledChildren;
    UnorderedStack<ChildSoundCount, maxNumChildren> childSoundsToStart;

    std::atomic<bool> forceMono { false }, fmEnabled { false }, fmIsCorrectlySetup { false }, carrierIsSampler { false },
        killSecondVoices { true };
    std::atomic<int> modulatorIndex { -1 }, carrierIndex { -1 }, unisonVoiceAmount { 1 };
    std::atomic<double> unisonDetune { 0.0 };
    std::atomic<float> unisonSpread { 1.0f };

    JUCE_DECLARE_WEAK_REFERENCEABLE (ModulatorSynthGroup)
};
} // namespace vexa
