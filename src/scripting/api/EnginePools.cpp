#include "core/controller/FontRegistry.h"
#include "core/controller/MainController.h"
#include "data/VariantBuffer.h"
#include "pools/PoolCollection.h"
#include "pools/expansions/ExpansionHandler.h"
#include "scripting/api/Engine.h"

namespace vexa::ScriptingApi
{
namespace
{
/** Despite its name it only lists them. The pool decodes a file when it is first asked for. */
juce::var loadAudioFilesIntoPool (Engine& engine)
{
    auto& controller = engine.controller;
    const auto isFullExpansion = controller.getProjectInfo().expansionType == ProjectInfo::ExpansionType::Full;
    auto& pools = isFullExpansion ? controller.getExpansionHandler().getCurrentFileHandler().getPools() : controller.getPools();
    juce::Array<juce::var> references;

    for (const auto& reference : pools.getAudioFilePool().collectReferences())
        references.add (reference.getReferenceString());

    return references;
}

juce::var loadAudioFileIntoBufferArray (Engine& engine, const juce::String& reference)
{
    auto& pool = engine.controller.getExpansionHandler().getFileHandlerForReference (reference).getPools().getAudioFilePool();
    const auto file = pool.loadFromReference ({ &engine.controller, reference, FileHandlerBase::AudioFiles });

    if (! file)
    {
        engine.reportSoftError ("Can't load audio file " + reference);
        return {};
    }

    // The pooled samples may be playing in other instances, and a reload replaces them, so the script gets its own.
    const auto samples = std::make_shared<juce::AudioBuffer<float>> (file.copyData());
    juce::Array<juce::var> channels;

    for (int channel = 0; channel < samples->getNumChannels(); ++channel)
        channels.add (new VariantBuffer (samples->getWritePointer (channel), samples->getNumSamples(), samples));

    return channels;
}

void setAllowDuplicateSamples (Engine& engine, bool shouldAllow)
{
    if (auto* sounds = engine.controller.getPools().findSoundPool())
        sounds->setAllowDuplicateSamples (shouldAllow);
}
} // namespace

void Engine::addPoolMethods()
{
    addMethod<&loadAudioFilesIntoPool> ("loadAudioFilesIntoPool");
    addMethod<&loadAudioFileIntoBufferArray> ("loadAudioFileIntoBufferArray");
    addMethod<&setAllowDuplicateSamples> ("setAllowDuplicateSamples");
    addMethod ("setGlobalFont", [] (Engine& engine, const juce::String& name) { engine.controller.getFonts().setGlobalFont (name); });

    // A plug-in's pools and fonts are filled from its embedded data, so these have nothing to do.
    for (auto* name : { "quit", "clearMidiFilePool", "clearSampleMapPool", "rebuildCachedPools" })
        addMethod (name, [] {});

    for (auto* name : { "loadImageIntoPool", "loadFont" })
        addMethod (name, [] (const juce::var&) {});

    addMethod ("loadFontAs", [] (const juce::var&, const juce::var&) {});
    addMethod ("getSampleFilesFromDirectory", [] (const juce::var&, const juce::var&) { return juce::var(); });
}
} // namespace vexa::ScriptingApi
