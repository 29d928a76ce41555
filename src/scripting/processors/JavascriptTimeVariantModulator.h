#pragma once

#include "core/processors/modulators/TimeVariantModulator.h"
#include "data/VariantBuffer.h"
#include "scripting/processors/ScriptModule.h"
#include "scripting/processors/ScriptModuleObjects.h"

namespace vexa
{
/** A monophonic modulation signal that the script's "processBlock" writes, block by block. */
class JavascriptTimeVariantModulator final : public ScriptModule<TimeVariantModulator>
{
public:
    enum Callback
    {
        onInit = 0,
        prepareToPlayCallback,
        processBlock,
        onNoteOn,
        onNoteOff,
        onController,
        onControl
    };

    static constexpr auto typeId = "ScriptTimeVariantModulator";

    JavascriptTimeVariantModulator (MainController*, const juce::String& id, Mode);
    ~JavascriptTimeVariantModulator() override;

    juce::Identifier getType() const override { return typeId; }
    juce::String getDescription() const override { return "Creates a scriptable monophonic modulation signal."; }

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;

    /** A network renders the range, held to [0, 1]. Else the script writes it; afterwards the buffer lets go of the block,
        and values that are not finite become 0.
    */
    void calculateBlock (int startSample, int numSamples) override;
    void handleVexaEvent (const VexaEvent&) override;

    int getControlCallbackIndex() const override { return onControl; }

    float getAttribute (int index) const override { return getNetworkFirstParameterHandler().getParameter (index); }
    void setInternalAttribute (int index, float value) override { getNetworkFirstParameterHandler().setParameter (index, value); }
    int getNumParameters() const override { return getNetworkFirstParameterHandler().getNumParameters(); }
    juce::Identifier getIdentifierForParameterIndex (int index) const override
    {
        return getNetworkFirstParameterHandler().getParameterId (index);
    }
    int getParameterIndexForIdentifier (const juce::Identifier& id) const override
    {
        return getNetworkFirstParameterHandler().getParameterIndex (id);
    }


private:
    void registerApiClasses (VexaJavascriptEngine&) override;

    ScriptModuleObjects objects;
    VariantBuffer::Ptr buffer { new VariantBuffer (0) };
    juce::var bufferVar;
};
} // namespace vexa
