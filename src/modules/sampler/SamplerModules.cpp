/*
 * Wires the sampler into three services of one controller. The checker keeps a plain reference to
 * that controller, so it must not outlive it; the list of maps comes from the sample-map pool and
 * the search for missing files from SampleMap.
 */
#include "modules/sampler/SamplerModules.h"

#include "core/controller/files/FrontendHandler.h"
#include "core/processors/registry/ModuleRegistry.h"
#include "pools/PoolCollection.h"
#include "modules/sampler/ModulatorSampler.h"
#include "modules/sampler/XYZSampleMapProvider.h"

namespace vexa
{
namespace
{
class SamplerMapChecker final : public FrontendHandler::SampleMapChecker
{
public:
    explicit SamplerMapChecker (MainController& owner) : controller (owner) {}

    juce::Array<juce::ValueTree> loadAllSampleMaps() override
    {
        auto& pool = controller.getPools().getSampleMapPool();
        pool.loadAllFromEmbeddedData();

        juce::Array<juce::ValueTree> maps;

        // An entry is fetched again by its own reference, and one without data is left out.
        // Copying a juce::ValueTree copies a reference, so the returned trees share their nodes
        // with the pool.
        for (int i = 0; i < pool.getNumLoadedEntries(); ++i)
            if (auto handle = pool.loadFromReference (pool.getEntryReference (i)); handle.getData() != nullptr)
                maps.add (*handle.getData());

        return maps;
    }

    juce::String findMissingSample (const juce::ValueTree& sampleMap, const juce::File& folder, const juce::Array<juce::File>& files) override
    {
        return SampleMap::findMissingSampleReference (controller, sampleMap, folder, files);
    }

private:
    MainController& controller;
};
} // namespace

void registerSamplerModules (MainController& controller)
{
    controller.getModuleRegistry().add<ModulatorSampler> (ModulatorSampler::typeId);
    controller.getFrontendHandler().setSampleMapChecker (std::make_unique<SamplerMapChecker> (controller));
    registerXYZProviders (controller);
}
} // namespace vexa
