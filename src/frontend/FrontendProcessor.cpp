/*
 * Brings up a plug-in instance from a product's data: pools, external files, preset, host
 * parameters, user presets and settings, in that order. Helpers report unreadable data by throwing
 * a juce::String, which the constructor turns into a message on the overlay. Host parameters come
 * either from custom automation slots or from the interface script's components. Restored states
 * are handled by a separate restorer, which is started last and stopped first.
 */
#include "frontend/FrontendProcessor.h"

#include "base/platform/DeviceSimulator.h"
#include "base/platform/XErrorGuard.h"
#include "compression/zstd/ZCompressor.h"
#include "core/controller/FontRegistry.h"
#include "core/controller/KillStateHandler.h"
#include "core/controller/SampleManager.h"
#include "core/controller/files/FrontendHandler.h"
#include "core/controller/files/ProjectHandler.h"
#include "core/controller/settings/AudioProcessorDriver.h"
#include "core/services/presets/UserPresetFiles.h"
#include "core/services/presets/UserPresetHandler.h"
#include "frontend/CustomAutomationParameter.h"
#include "frontend/FrontendProcessorEditor.h"
#include "frontend/Registration.h"
#include "frontend/ScriptedControlAudioParameter.h"
#include "pools/PoolCollection.h"
#include "pools/PoolDataProvider.h"
#include "scripting/api/GlobalServer.h"
#include "scripting/content/ProcessorWithScriptingContent.h"

namespace vexa
{
namespace
{
// Throws the juce::String itself, as that is the one type the constructor catches.
void throwIfFailed (const juce::Result& result)
{
    if (result.failed())
        throw result.getErrorMessage();
}

/** Invalid if there is no data. */
template <typename Dictionary>
juce::ValueTree expandTree (Product::Data data)
{
    // Data compressed with a zstd dictionary can only be expanded with the same one, so the caller
    // has to name the provider that belongs to the data.
    juce::ValueTree tree;

    if (! data.empty())
        throwIfFailed (zstd::ZCompressor<Dictionary>().expandToValueTree ({ data.data(), data.size() }, tree));

    return tree;
}
} // namespace

FrontendProcessor::FrontendProcessor (const Product& product)
    : PluginParameterAudioProcessor (product.info), tailLengthSeconds (product.tailLengthSeconds), prompts (controller)
{
    DeviceSimulator::setDesktop();
    controller.setPrompts (&prompts);
    registerRuntime (controller);

    auto& presets = controller.getUserPresetHandler();

    try
    {
        // Stays alive through the block, as the default preset is read from it after the scripts,
        // networks and fonts.
        const auto externalFiles = expandTree<JavascriptDictionaryProvider> (product.externalFiles);

        // The order matters: pools and embedded scripts have to be in place before the preset that
        // may use them is loaded, and the slots and script components that addHostParameters()
        // looks for are there only after that.
        restorePools (product);
        restoreExternalFiles (externalFiles);
        controller.loadPresetFromValueTree (expandTree<PresetDictionaryProvider> (product.preset));
        presets.initDefaultPresetManager (externalFiles.getChildWithName ("DefaultPreset").getChild (0));
        addHostParameters();

        // Scripts may have queued web calls as they compiled; they go out from now on.
        controller.getService<GlobalServer>().setInitialised();

        installUserPresets (product.userPresets);

        // Everything the plug-in needs to sound is embedded, so it works on without the folder.
        if (const auto folder = ProjectHandler::checkAppDataDirectory (controller.getProjectInfo()); folder.failed())
            controller.sendOverlayMessage (OverlayMessageBroadcaster::CustomErrorMessage, folder.getErrorMessage());

        controller.getSettingManager().restoreGlobalSettings (controller, true);
        controller.getSampleManager().startPreloading();
    }
    catch (const juce::String& error)
    {
        // The rest of the block is skipped but nothing is rolled back, so what was restored before
        // the error stays.
        controller.sendOverlayMessage (OverlayMessageBroadcaster::CriticalCustomErrorMessage, error);
    }

    // Started last, since the callbacks run on the restorer's thread and work with the members and
    // parameters set up above.
    restorer.start ([this] (const juce::MemoryBlock& state) { applyRestoredState (state); },
                    [this] (std::uint64_t restore) { takeValuesSetDuringRestore (restore); });
}

FrontendProcessor::~FrontendProcessor()
{
    // The restorer's callbacks hold a plain this, so it has to stop before anything they use is
    // shut down.
    restorer.stop();
    cancelAllJobs();
    controller.shutDown();
    // The prompts are a member and are destroyed right after this body, so the controller must not
    // keep the pointer.
    controller.setPrompts (nullptr);
}

juce::AudioProcessorEditor* FrontendProcessor::createEditor()
{
    // The host opens the window on its message thread, which may be a thread that has rendered before.
    controller.getKillStateHandler().setCurrentThreadAsMessageThread();

    // A host may destroy the window it lends us before it takes the editor back.
    platform::ignoreOwnXErrors();
    return new FrontendProcessorEditor (*this);
}

void FrontendProcessor::restorePools (const Product& product)
{
    // Embedded data wins over the file of the given name in the root folder. A file that can't be
    // loaded only raises the critical message and the next pool is still tried, while data that
    // can't be restored throws and ends the whole load.
    const auto restore = [this] (PoolBase& pool, Product::Data embedded, const char* fileName)
    {
        if (! embedded.empty())
            return throwIfFailed (pool.getDataProvider().restorePool (embedded));

        const auto file = controller.getFrontendHandler().getRootFolder().getChildFile (fileName);
        juce::MemoryBlock bytes;

        if (file.loadFileAsData (bytes))
            throwIfFailed (pool.getDataProvider().restorePool (std::move (bytes)));
        else
            controller.sendOverlayMessage (OverlayMessageBroadcaster::CriticalCustomErrorMessage,
                                           "The file " + file.getFullPathName() + " can't be found.");
    };

    auto& pools = controller.getPools();
    restore (pools.getImagePool(), product.images, "ImageResources.dat");
    restore (pools.getAudioFilePool(), product.audioFiles, "AudioResources.dat");
    restore (pools.getSampleMapPool(), product.sampleMaps, "SampleMapResources.dat");
    restore (pools.getMidiFilePool(), product.midiFiles, "MidiFilesResources.dat");
}

void FrontendProcessor::restoreExternalFiles (const juce::ValueTree& files)
{
    // getChildWithName() gives an invalid tree for a child that is missing, also when the product
    // has no external files at all. The font loop then runs zero times.
    controller.getFrontendHandler().setEmbeddedNetworks (files.getChildWithName ("Networks"));
    controller.setEmbeddedScripts (files.getChildWithName ("ExternalScripts"));

    for (const auto& font : files.getChildWithName ("CustomFonts"))
        if (const auto* data = font["Data"].getBinaryData())
            controller.getFonts().addTypeface (juce::Typeface::createSystemTypefaceFor (data->getData(), data->getSize()), font["FontId"]);
}

void FrontendProcessor::installUserPresets (Product::Data collection)
{
    const auto folder = ProjectHandler::getUserPresetDirectory (controller.getProjectInfo());

    // A folder that exists is left alone, even if it is empty, so presets that the user changed or
    // deleted aren't put back at the next start.
    if (collection.empty() || folder.isDirectory())
        return;

    // The plug-in works without its presets, so this is no critical error.
    if (const auto result = extractUserPresets (expandTree<UserPresetDictionaryProvider> (collection), folder); result.failed())
        controller.sendOverlayMessage (OverlayMessageBroadcaster::CustomErrorMessage, result.getErrorMessage());
}

void FrontendProcessor::addHostParameters()
{
    auto& presets = controller.getUserPresetHandler();

    // The two sources exclude each other. One slot is enough to keep all script components out,
    // even if that slot doesn't allow host automation and so makes no parameter itself.
    if (presets.getNumCustomAutomationSlots() > 0)
    {
        for (int index = 0; index < presets.getNumCustomAutomationSlots(); ++index)
            if (const auto slot = presets.getCustomAutomationData (index); slot->allowsHostAutomation())
                addParameter (new CustomAutomationParameter (slot));
    }
    else if (const auto* script = dynamic_cast<ProcessorWithScriptingContent*> (findInterfaceScriptProcessor (controller)))
    {
        const auto& components = script->getScriptingContent()->getComponents();
        const auto isParameter = [] (const auto& component)
        { return component->isAutomatable() && component->getScriptObjectProperty (ScriptComponent::isPluginParameter); };

        // Counted with the same test as the loop below, because each parameter gets its own place
        // in these values. If components 1 and 3 of five qualify, there are two places, and the
        // parameters are made with component indices 1 and 3 and places 0 and 1.
        restoredValues = std::make_unique<RestoredValues> ((size_t) std::ranges::count_if (components, isParameter));
        interfaceId = script->asProcessor().getId().toStdString();

        for (int index = 0; const auto& component : components)
        {
            if (isParameter (component))
            {
                auto* parameter = new ScriptedControlAudioParameter (ScriptedControlAudioParameter::describe (*component),
                                                                     script->asProcessor(), index, &restorer, restoredValues.get(),
                                                                     scriptedParameters.size());
                addParameter (parameter);
                scriptedParameters.push_back (parameter);
                parameterControlIds.push_back (component->getName().toString().toStdString());
            }

            // Counts components that are no parameters too, as the index refers to the full list.
            ++index;
        }
    }
}
} // namespace vexa
