#pragma once

#include "core/processors/effects/MasterEffectProcessor.h"
#include "data/VariantBuffer.h"
#include "scripting/processors/ScriptModule.h"

namespace vexa
{
/** An effect on the whole signal of its chain, done by the script's "processBlock", which gets one buffer per connected
    channel, or by the network that it holds.
*/
class JavascriptMasterEffect final : public ScriptModule<MasterEffectProcessor>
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


private:
    struct ChannelLists
    {
        std::vector<juce::var> channels;
        std::vector<int> indexes;
        juce::var channelData;
    };

    void registerApiClasses (VexaJavascriptEngine&) override;

    bool canRunScript();

    /** Runs "processBlock" over the channels that the buffers point at; afterwards they point nowhere, and what is not
        finite in those channels becomes 0.
    */
    void runProcessBlock (std::span<float* const> channelPointers, int numSamples);
    void renderNetwork (std::span<float* const> channelPointers, int numSamples);

    std::array<VariantBuffer::Ptr, 16> channelBuffers;
    ChannelLists lists;
};
} // namespace vexa
