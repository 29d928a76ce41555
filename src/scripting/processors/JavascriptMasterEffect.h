#pragma once

#include "core/processors/effects/MasterEffectProcessor.h"
#include "data/VariantBuffer.h"
#include "scripting/processors/JavascriptProcessor.h"

namespace vexa
{
/** An effect on the whole signal of its chain, done by the script's "processBlock", which gets one buffer per connected
    channel, or by the network that it holds.
*/
class JavascriptMasterEffect final : public MasterEffectProcessor, public ProcessorWithScriptingContent, public JavascriptProcessor
{
public:
    enum Callback
    {
        onInit = 0,
        prepareToPlayCallback,
        processBlock,
        onControl
    };

    static constexpr auto typeId = "ScriptFX";

    JavascriptMasterEffect (MainController*, const juce::String& id);
    ~JavascriptMasterEffect() override;

    juce::Identifier getType() const override { return typeId; }
    juce::String getDescription() const override { return "A scriptable audio effect."; }

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void setBypassed (bool shouldBeBypassed, juce::NotificationType = juce::dontSendNotification) override;

    /** With two connected channels the base renders, with routing and soft bypass; with any other count the channels go
        straight to the network or the script.
    */
    void renderWholeBuffer (juce::AudioSampleBuffer&) override;
    void applyEffect (juce::AudioSampleBuffer&, int startSample, int numSamples) override;

    bool hasTail() const override;
    bool isSuspendedOnSilence() const override;
    void voicesKilled() override;

    /** The lists of the connected channels are built aside, and swapped in under the audio lock. */
    void connectionChanged() override;

    /** The source channel of each buffer that "processBlock" gets. */
    std::vector<int> getConnectedChannels() const;

    int getControlCallbackIndex() const override { return onControl; }
    void controlCallbackFinished (const juce::Result& result) override { reportFailure (result); }
    bool hasScript() const override { return true; }
    void recompile() override { compileScript(); }

    float getAttribute (int index) const override { return getActiveParameterHandler().getParameter (index); }
    void setInternalAttribute (int index, float value) override { getActiveParameterHandler().setParameter (index, value); }
    int getNumParameters() const override { return getActiveParameterHandler().getNumParameters(); }
    juce::Identifier getIdentifierForParameterIndex (int index) const override { return getActiveParameterHandler().getParameterId (index); }
    int getParameterIndexForIdentifier (const juce::Identifier& id) const override { return getActiveParameterHandler().getParameterIndex (id); }

    juce::ValueTree exportScriptContent() const override { return exportContentValues(); }
    void restoreScriptContent (const juce::ValueTree& values) override { restoreContentValues (values); }
    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree&) override;

private:
    struct ChannelLists
    {
        std::vector<juce::var> channels;
        std::vector<int> indexes;
        juce::var channelData;
    };

    void registerApiClasses (VexaJavascriptEngine&) override;
    void postCompileHook() override;

    bool canRunScript();

    /** Runs "processBlock" over the channels that the buffers point at; afterwards they point nowhere, and what is not
        finite in those channels becomes 0.
    */
    void runProcessBlock (std::span<float* const> channelPointers, int numSamples);
    void renderNetwork (std::span<float* const> channelPointers, int numSamples);

    std::array<VariantBuffer::Ptr, 16> channelBuffers;
    ChannelLists lists;
    double lastSampleRate = 0.0;
    int lastBlockSize = 0;
};
} // namespace vexa
