#pragma once

#include "core/processors/effects/MasterEffectProcessor.h"
#include "core/support/TestModules.h"
#include "data/ExternalDataHolder.h"
#include "data/audio/MultiChannelAudioBuffer.h"
#include "nodes/graph/network/DspNetwork.h"
#include "scripting/language/ScriptHost.h"

namespace vexa::test
{
/** A processor that owns networks, answers for scripts, and holds one audio file, as a script effect would. Unlike the
    product's owners of networks, which are plain data holders, it sends forced updates, so the slots' path that picks up
    an object found later runs here. */
struct NetworkHolderEffect : Plain<MasterEffectProcessor>, nodalis::DspNetwork::Holder, ScriptHost, plyx::ExternalDataHolderWithForcedUpdate
{
    explicit NetworkHolderEffect (MainController* controller, bool polyphonic = false)
        : Plain ("NetworkHolder", controller, "holder"), poly (polyphonic)
    {
    }

    void applyEffect (juce::AudioSampleBuffer& buffer, int, int) override
    {
        if (auto* network = getActiveNetwork())
            network->process (buffer);
    }

    bool isPolyphonic() const override { return poly; }
    bool hasTail() const override { return true; }

    VexaJavascriptEngine* getScriptEngine() override { return nullptr; }
    void enqueueCallback (Task, Priority) override {}

    int getNumDataObjects (plyx::ExternalData::DataType type) const override
    {
        return type == plyx::ExternalData::DataType::AudioFile ? 1 : 0;
    }
    Table* getTable (int) override { return nullptr; }
    SliderPackData* getSliderPack (int) override { return nullptr; }
    MultiChannelAudioBuffer* getAudioFile (int index) override { return index == 0 ? audioFile.get() : nullptr; }
    FilterDataObject* getFilterData (int) override { return nullptr; }
    SimpleRingBuffer* getDisplayBuffer (int) override { return nullptr; }
    bool confirmDataObject() const override { return true; }

    const bool poly;
    juce::ReferenceCountedObjectPtr<MultiChannelAudioBuffer> audioFile { new MultiChannelAudioBuffer() };
};

/** Builds trees of nodes briefly. */
inline juce::ValueTree makeNode (const juce::String& path, const juce::String& id, std::initializer_list<juce::ValueTree> children = {})
{
    juce::ValueTree node ("Node", { { "FactoryPath", path }, { "ID", id } });

    if (children.size() > 0)
    {
        juce::ValueTree nodes ("Nodes");

        for (const auto& child : children)
            nodes.addChild (child, -1, nullptr);

        node.addChild (nodes, -1, nullptr);
    }

    return node;
}

/** An "envelope.ahdsr" whose second switch output, which fires when its release ends, sets "Kill Voice" of the voice
    manager of that id: a voice's own envelope ends it.
*/
inline juce::ValueTree makeVoiceEndingEnvelope (const juce::String& id, const juce::String& voiceManagerId)
{
    auto envelope = makeNode ("envelope.ahdsr", id);
    juce::ValueTree switches ("SwitchTargets");
    switches.appendChild (juce::ValueTree ("SwitchTarget", {}, { juce::ValueTree ("Connections") }), nullptr);
    switches.appendChild (juce::ValueTree ("SwitchTarget", {},
                                           { juce::ValueTree ("Connections", {},
                                                              { juce::ValueTree ("Connection", { { "NodeId", voiceManagerId }, { "ParameterId", "Kill Voice" } }) }) }),
                          nullptr);
    envelope.appendChild (switches, nullptr);
    return envelope;
}

inline juce::ValueTree makeNetwork (const juce::String& id, const juce::ValueTree& root)
{
    juce::ValueTree network ("Network", { { "ID", id } });
    network.addChild (root, -1, nullptr);
    return network;
}

} // namespace vexa::test
