#pragma once

#include "core/processors/HostModulationProvider.h"
#include "core/processors/synths/ModulatorSynth.h"
#include "core/processors/synths/ModulatorSynthVoice.h"
#include "scripting/processors/ScriptModule.h"
#include "scripting/processors/ScriptVoiceTable.h"

namespace vexa
{
/** A sound generator whose voices its polyphonic network renders; the script serves its interface. Two extra modulation
    chains, and its gain and pitch chains, are there for the network's nodes to read. A voice killer in its gain chain lets
    the network end voices.
*/
class JavascriptSynthesiser final : public ScriptModule<ModulatorSynth>, public HostModulationProvider
{
public:
    enum Callback
    {
        onInit = 0,
        onControl
    };

    /** Child indexes of the extra chains, after the base's four. */
    enum ExtraChains
    {
        Extra1 = numInternalChains,
        Extra2
    };

    static constexpr auto typeId = "ScriptSynth";

    class Voice final : public ModulatorSynthVoice
    {
    public:
        explicit Voice (JavascriptSynthesiser&);

        /** The network hears of the voice at its first rendered block, and renders it; a voice without a network is silent. */
        void calculateBlock (int startSample, int numSamples) override;
        void resetVoice() override;

        std::atomic<bool> startPending { false };

    private:
        JavascriptSynthesiser& synth;
    };

    JavascriptSynthesiser (MainController*, const juce::String& id, int numVoices);
    ~JavascriptSynthesiser() override;

    juce::Identifier getType() const override { return typeId; }
    juce::String getDescription() const override { return "A polyphonic scriptable synthesiser."; }
    bool isPolyphonic() const override { return true; }

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void preStartVoice (int voiceIndex, const VexaEvent&) override;
    void handleVexaEvent (const VexaEvent&) override;

    /** Chains counted 0 gain, 1 pitch, 2 and 3 the extra chains, for the voice being rendered; at sample -1 where the
        last voice started in its block.
    */
    float getModValueForChain (int chainIndex, int sampleIndex) const noexcept;

    Kind getHostModulationKind() const noexcept override { return Kind::OwnChains; }
    int getHostBlockSize() const noexcept override { return getLargestBlockSize(); }
    double getHostSampleRate() const noexcept override { return getSampleRate(); }
    double getHostModulationValue (int sourceIndex, int position, int) const noexcept override
    {
        return getModValueForChain (sourceIndex, position);
    }

    /** Binds a voice killer of the gain chain as the way for the network to end voices. */
    void bindVoiceKiller();

    int getControlCallbackIndex() const override { return onControl; }

    /** "Gain", "Balance", "VoiceLimit" and "KillFadeTime" come first; the network's or the interface's attributes follow. */
    float getAttribute (int index) const override;
    void setInternalAttribute (int index, float value) override;
    float getDefaultValue (int index) const override;
    juce::Identifier getIdentifierForParameterIndex (int index) const override;
    int getNumAttributes() const override { return getActiveParameterHandler().getNumParameters() + numModulatorSynthParameters; }

    /** These two report the routed handler's own index and count, without the four of the synthesiser. */
    int getParameterIndexForIdentifier (const juce::Identifier& id) const override
    {
        return getNetworkFirstParameterHandler().getParameterIndex (id);
    }
    int getNumParameters() const override { return getNetworkFirstParameterHandler().getNumParameters(); }

    /** Binds a voice killer of the restored gain chain before the script. */
    void restoreFromValueTree (const juce::ValueTree&) override;

private:
    void registerApiClasses (VexaJavascriptEngine&) override;

    ScriptVoiceTable voiceTable;
    std::atomic<int> currentVoiceStartSample { 0 };
    int announcedBlockSize = 0;
};
} // namespace vexa
