#pragma once

#include "core/processors/modulators/EnvelopeModulator.h"
#include "core/processors/modulators/TimeVariantModulator.h"
#include "core/processors/modulators/VoiceStartModulator.h"
#include "modules/modulators/GlobalModulator.h"

#include <bitset>

namespace vexa
{
/** The parts of a global modulator module that don't depend on its kind: attributes, state and the tree's completion. */
template <typename ModulatorBase>
class GlobalModulatorModule : public ModulatorBase, public GlobalModulator
{
public:
    template <typename... Arguments>
    explicit GlobalModulatorModule (bool anyValueSwitchesTable, MainController* controller, const juce::String& id, Arguments... arguments)
        : ModulatorBase (controller, id, arguments...), GlobalModulator (*this, anyValueSwitchesTable)
    {
        // An envelope's own attributes would come first; a global one has only these two.
        this->clearParameterIds();
        this->addParameterIds ({ "UseTable", "Inverted" });
    }

    float getAttribute (int index) const override { return getGlobalAttribute (index); }
    float getDefaultValue (int index) const override { return juce::isPositiveAndBelow (index, (int) numParameters) ? 0.0f : -1.0f; }
    void setInternalAttribute (int index, float value) override { setGlobalAttribute (index, value); }

    void treeRestored() override { retryPendingConnection(); }

    juce::ValueTree exportAsValueTree() const override
    {
        auto tree = ModulatorBase::exportAsValueTree();
        saveGlobalState (tree);
        return tree;
    }

    void restoreFromValueTree (const juce::ValueTree& tree) override
    {
        ModulatorBase::restoreFromValueTree (tree);
        restoreGlobalState (tree);
    }

};

//==============================================================================
/** Reads a global envelope's values for the voice that it renders. */
class GlobalEnvelopeModulator final : public GlobalModulatorModule<EnvelopeModulator>
{
public:
    static constexpr auto typeId = "GlobalEnvelopeModulator";

    GlobalEnvelopeModulator (MainController*, const juce::String& id, int numVoices, Mode);

    juce::Identifier getType() const override { return typeId; }
    juce::String getDescription() const override { return "A modulator that connects to a global EnvelopeModulator (eg. AHDSR)."; }

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void calculateBlock (int startSample, int numSamples) override;
    float startVoice (int voiceIndex) override;
    void stopVoice (int voiceIndex) override;
    bool isPlaying (int voiceIndex) const override;

    /** Always polyphonic, so the envelope base's switches are stored as they are, and not read back. */
    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree&) override;

private:
    std::unique_ptr<ModulatorState> createSubclassedState (int voiceIndex) const override
    {
        return std::make_unique<ModulatorState> (voiceIndex);
    }

    /** Null unless the source is an envelope of the connected container. */
    EnvelopeModulator* getSourceEnvelope() const;

    /** The source's voice: all unison copies of a group's voice read the same one. */
    int getSourceVoice (int voiceIndex) const;

    std::bitset<maxNumVoices> playingVoices;
};

/** Reads a global time-variant modulator's values of the block. */
class GlobalTimeVariantModulator final : public GlobalModulatorModule<TimeVariantModulator>
{
public:
    static constexpr auto typeId = "GlobalTimeVariantModulator";

    GlobalTimeVariantModulator (MainController*, const juce::String& id, Mode);

    juce::Identifier getType() const override { return typeId; }
    juce::String getDescription() const override { return "A modulator that connects to a global TimeVariantModulator (eg. LFO)."; }

    void handleVexaEvent (const VexaEvent&) override {}
    void calculateBlock (int startSample, int numSamples) override;
};

/** Takes a global time-variant modulator's value once, when a note starts. */
class GlobalStaticTimeVariantModulator final : public GlobalModulatorModule<VoiceStartModulator>
{
public:
    static constexpr auto typeId = "GlobalStaticTimeVariantModulator";

    GlobalStaticTimeVariantModulator (MainController*, const juce::String& id, int numVoices, Mode);

    juce::Identifier getType() const override { return typeId; }
    juce::String getDescription() const override { return "A voice start modulator that connects to a global TimeVariantModulator (eg. LFO)."; }

    float calculateVoiceStartValue (const VexaEvent&) override;
};

/** Takes the value that a global voice-start modulator gave the note. */
class GlobalVoiceStartModulator final : public GlobalModulatorModule<VoiceStartModulator>
{
public:
    static constexpr auto typeId = "GlobalVoiceStartModulator";

    GlobalVoiceStartModulator (MainController*, const juce::String& id, int numVoices, Mode);

    juce::Identifier getType() const override { return typeId; }
    juce::String getDescription() const override { return "A modulator that connects to a global VoiceStartModulator (eg. Velocity)."; }

    float calculateVoiceStartValue (const VexaEvent&) override;
};
} // namespace vexa
