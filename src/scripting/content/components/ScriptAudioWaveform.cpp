/*
 * Shows an audio file from the data object that the base class resolves, and adds its range,
 * default folder and playback position. The methods ask for the used object at the time of the
 * call, so they work alike on own data, a module's or that of a referral; without one the setters
 * do nothing and the range is empty. Saving puts the range beside the base class's data, and
 * restoring loads the data before the range.
 */
#include "scripting/content/components/ScriptAudioWaveform.h"

#include "core/controller/SampleManager.h"
#include "core/processors/ProcessorHelpers.h"
#include "data/audio/MultiChannelAudioBuffer.h"
#include "modules/sampler/ModulatorSampler.h"
#include "scripting/content/ContentSeams.h"

namespace vexa
{
ScriptAudioWaveform::ScriptAudioWaveform (Content& parent, const juce::ValueTree& node)
    : ComplexDataScriptComponent (parent, node, DataType::AudioFile, sampleIndex)
{
    addProperties ({ { "itemColour3", 0x22ffffff },
                     { "opaque", true },
                     { "showLines", false },
                     { "showFileName", true },
                     { "sampleIndex", 0 },
                     { "enableRange", true },
                     { "loadWithLeftClick", false } });

    setDefaults ({ { width, 200 },
                   { height, 100 },
                   { bgColour, juce::int64 (0xff555555) },
                   { itemColour, juce::int64 (0xa2181818) },
                   { itemColour2, juce::int64 (0xffcccccc) } });

    setHidden ({ text, min, max, defaultValue });

    addMethod ("getRangeStart", [] (ScriptAudioWaveform& waveform) { return waveform.getCurrentRange().getStart(); });
    addMethod ("getRangeEnd", [] (ScriptAudioWaveform& waveform) { return waveform.getCurrentRange().getEnd(); });
    addMethod<&ScriptAudioWaveform::setDefaultFolder> ("setDefaultFolder");
    addMethod<&ScriptAudioWaveform::setPlaybackPosition> ("setPlaybackPosition");

    // Left to this constructor because the first resolve reads sampleIndex, which exists only
    // after addProperties() above.
    refreshUsedData();
}

juce::StringArray ScriptAudioWaveform::getOptionsFor (const juce::Identifier& id) const
{
    auto options = ComplexDataScriptComponent::getOptionsFor (id);

    // The modules that preload samples are the samplers.
    if (getPropertyIndex (id) == processorId)
        options.addArray (ProcessorHelpers::getIdsOfType<MainController::SampleManager::Client> (findOwnerSynth()));

    return options;
}

ModulatorSampler* ScriptAudioWaveform::getSampler() const { return dynamic_cast<ModulatorSampler*> (getConnectedProcessor()); }

juce::Range<int> ScriptAudioWaveform::getCurrentRange() const
{
    // The counted pointer keeps the buffer alive while it is read, even if a module replaces it
    // meanwhile.
    const auto file = getUsedDataAs<MultiChannelAudioBuffer>();
    return file != nullptr ? file->getCurrentRange() : juce::Range<int>();
}

void ScriptAudioWaveform::setDefaultFolder (const juce::var& fileObject)
{
    const auto file = getUsedDataAs<MultiChannelAudioBuffer>();
    const auto* folder = objectAs<ObjectWithFile> (fileObject);

    if (file == nullptr)
        return;

    // A buffer without a provider has no root directory to set and is left as it is.
    if (folder == nullptr)
        reportSoftError ("newDefaultFolder must be a File object");
    else if (const auto provider = file->getProvider())
        provider->setRootDirectory (folder->getFile());
}

void ScriptAudioWaveform::setPlaybackPosition (double proportion)
{
    // What is sent is an offset from the start of the range, not a position in the file: in a
    // range from 1000 to 5000, a proportion of 0.25 sends 1000.
    if (const auto file = getUsedDataObject())
        file->sendDisplayIndexMessage (toNormalFloat (std::round (getCurrentRange().getLength() * proportion)));
}

void ScriptAudioWaveform::restoreDefaultValue()
{
    if (const auto file = getUsedDataObject())
        file->fromBase64String ({});
}

juce::ValueTree ScriptAudioWaveform::exportAsValueTree() const
{
    auto control = ComplexDataScriptComponent::exportAsValueTree();

    // Without an object neither end is written, so no range of 0 to 0 is saved for a file that
    // wasn't there.
    if (const auto range = getCurrentRange(); getUsedDataObject() != nullptr)
        control.setProperty ("rangeStart", range.getStart(), nullptr).setProperty ("rangeEnd", range.getEnd(), nullptr);

    return control;
}

// The property is set on a copy, because a ValueTree shares its content and the caller's preset
// would change with it. "fileName" is used only where "data" is absent.
void ScriptAudioWaveform::restoreFromValueTree (const juce::ValueTree& control)
{
    // Older presets call the reference "fileName".
    ComplexDataScriptComponent::restoreFromValueTree (
        control.createCopy().setProperty ("data", control.getProperty ("data", control["fileName"]), nullptr));

    // Set after the file, as the range is meant for the restored one. A missing property reads as
    // 0.
    if (const auto file = getUsedDataAs<MultiChannelAudioBuffer>())
        file->setRange ({ control["rangeStart"], control["rangeEnd"] });
}
} // namespace vexa
