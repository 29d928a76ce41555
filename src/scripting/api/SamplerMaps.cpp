/*
 * Moves sample maps between the value tree that the sampler loads, the JSON list that scripts
 * handle and a compressed base-64 text. Lists and texts are turned into a tree and checked during
 * the call; the tree, or the reference to a map, is then handed to the sampler's loading thread,
 * so a script can't count on the new map when the call returns. Single audio files become plain
 * script objects through parseSampleFile(), from which getAudioWaveformContentAsBase64() builds a
 * map. The SFZ import parses within the call and returns its outcome.
 */
#include "base/files/Decoding.h"
#include "base/valuetree/Conversions.h"
#include "compression/zstd/ZCompressor.h"
#include "core/controller/MainController.h"
#include "modules/sampler/ModulatorSampler.h"
#include "modules/sampler/SampleMap.h"
#include "modules/sampler/sfz/SfzImporter.h"
#include "scripting/api/Sampler.h"
#include "scripting/language/VexaJavascriptEngine.h"
#include "scripting/language/values/ScriptValues.h"
#include "scripting/objects/ScriptFile.h"
#include "scripting/objects/ScriptingSamplerSound.h"

// Sample maps: loading, clearing, listing and their text form; and audio files brought in without a map.
namespace vexa::ScriptingApi
{
namespace
{
/** Written as a tree's stream form, compressed by zstd without a dictionary, in JUCE's own base-64. */
juce::String encodeSampleMap (const juce::ValueTree& map)
{
    juce::MemoryBlock block;

    // A failed compression gives an empty text, which goes on to the script without a message.
    if (zstd::ZCompressor<>().compressValueTreeToMemoryBlock (map, block).failed())
        return {};

    return block.toBase64Encoding();
}

/** Invalid unless the whole text decodes. */
juce::ValueTree decodeSampleMap (const juce::String& text)
{
    // Stays invalid when the base-64 step fails, as nothing is then assigned to it. Callers need
    // only test isValid() for both kinds of failure.
    juce::ValueTree map;

    if (const auto block = decodeBase64 (text))
        if (zstd::ZCompressor<>().expandToValueTree (*block, map).failed())
            return {};

    return map;
}

/** A script's call changes the map on the loading thread alone (a restored state may load it at once on the scripting
    thread): until the load has run there, the script reads the map before.
*/
void loadOnLoadingThread (ModulatorSampler& sampler, const juce::ValueTree& map)
{
    // A ValueTree is a handle to shared data: without the copy, the job and the caller's thread
    // could use the same nodes at once.
    sampler.runOnLoadingThread ([copy = map.createCopy()] (ModulatorSampler& s) { s.getSampleMap().loadValueTree (copy); });
}

/** A file object's file, or an absolute path; else none. */
std::optional<juce::File> findFile (const juce::var& argument)
{
    if (const auto* object = dynamic_cast<ScriptingObjects::ScriptFile*> (argument.getObject()))
        return object->getFile();

    // A relative path gives none. Whether the file exists isn't tested here, so loadSfzFile() does
    // that itself.
    if (argument.isString() && juce::File::isAbsolutePath (argument.toString()))
        return juce::File (argument.toString());

    return std::nullopt;
}
} // namespace

juce::ValueTree Sampler::convertSampleListToTree (const juce::var& sampleList)
{
    if (! sampleList.isArray())
        return {};

    auto map = ValueTreeConversions::valueTreeFromDynamicObject (sampleList, "samplemap", "sample");
    // Set on the root for every list, so all maps made from JSON carry the same ID.
    map.setProperty ("ID", "CustomJSON", nullptr);
    map.setProperty ("SaveMode", 0, nullptr);
    map.setProperty ("RRGroupAmount", 1, nullptr);
    map.setProperty ("MicPositions", ";", nullptr);

    // A sample that brings only a FileName and a LoKey of 60 keeps the 60 and gets velocities 0 to
    // 127, HiKey 127, Root 64 and RRGroup 1.
    static const std::array<std::pair<juce::Identifier, int>, 6> defaults {
        { { SampleIds::LoVel, 0 }, { SampleIds::HiVel, 127 }, { SampleIds::LoKey, 0 }, { SampleIds::HiKey, 127 }, { SampleIds::Root, 64 }, { SampleIds::RRGroup, 1 } }
    };

    // The loop variable is a copy of the handle only, so setProperty() writes to the sample inside
    // the map.
    for (auto sample : map)
        for (const auto& [id, value] : defaults)
            if (! sample.hasProperty (id))
                sample.setProperty (id, value, nullptr);

    return map;
}

void Sampler::loadSampleMap (const juce::String& fileName)
{
    if (fileName.isEmpty())
        reportSoftError ("Trying to load a empty sample map...");

    auto* owner = getSampler();

    if (owner == nullptr)
        return;

    const PoolHelpers::Reference reference (owner->getMainController(), fileName, FileHandlerBase::SampleMaps);
    using Mode = PoolHelpers::Reference::Mode;

    // Only an absolute path is tested for an existing file here; a reference of another valid mode
    // goes on to the load untested.
    if (reference.getMode() == Mode::Invalid || (reference.getMode() == Mode::AbsolutePath && ! reference.getFile().existsAsFile()))
        return reportSoftError ("Samplemap " + reference.getReferenceString() + " is not valid");

    owner->runOnLoadingThread ([reference] (ModulatorSampler& target) { target.loadSampleMap (reference); });
}

juce::String Sampler::getCurrentSampleMapId() const
{
    auto* owner = getSampler();
    return owner != nullptr ? owner->getSampleMap().getId().toString() : juce::String();
}

juce::var Sampler::getSampleMapList() const
{
    // Asks the script's own processor, not the bound sampler, so a script without a sampler gets
    // the list too.
    const auto* processor = getScriptProcessor<Processor>();

    if (processor == nullptr)
        return juce::Array<juce::var>();

    auto references = processor->getMainController()->getCurrentSampleMapPool().collectReferences();
    // Sorted by reference text, so the order that the script sees doesn't depend on that of the
    // pool.
    std::sort (references.begin(), references.end(),
               [] (const auto& a, const auto& b) { return a.getReferenceString().compare (b.getReferenceString()) < 0; });

    juce::Array<juce::var> names;

    for (const auto& reference : references)
        names.add (reference.getReferenceString());

    return names;
}

bool Sampler::saveCurrentSampleMap (const juce::String&)
{
    // The plug-in writes no sample maps, and leaves no empty file either: that would be a map under the name asked for
    // that can't be read, made by a call that reports failure, at a path that the script could lead out of the folder.
    return false;
}

bool Sampler::clearSampleMap()
{
    auto* owner = findSampler ("clear");

    if (owner == nullptr)
        return false;

    owner->runOnLoadingThread ([] (ModulatorSampler& target) { target.clearSampleMap(); });
    // True tells that the job was handed over, not that the map is empty already.
    return true;
}

void Sampler::loadSampleMapFromJSON (const juce::var& sampleList)
{
    auto* owner = getSampler();

    if (owner == nullptr)
        return reportSoftError ("Invalid sampler call");

    // Anything but an array converts to an invalid tree and is dropped without a message, so the
    // sampler keeps its map.
    if (const auto map = convertSampleListToTree (sampleList); map.isValid())
        loadOnLoadingThread (*owner, map);
}

void Sampler::loadSampleMapFromBase64 (const juce::String& text)
{
    auto* owner = getSampler();

    if (owner == nullptr)
        return reportSoftError ("Invalid sampler call");

    // Broken text is refused: loading what it decodes to would throw away the map that the sampler has.
    if (const auto map = decodeSampleMap (text); map.isValid())
        loadOnLoadingThread (*owner, map);
}

juce::String Sampler::getSampleMapAsBase64() const
{
    auto* owner = getSampler();

    if (owner == nullptr)
        return reportSoftError ("Invalid sampler call"), juce::String();

    // Reads the map as it is now: a load that is still waiting for the loading thread doesn't show
    // in the text.
    return encodeSampleMap (owner->getSampleMap().getValueTree());
}

juce::String Sampler::getAudioWaveformContentAsBase64 (const juce::var& presetObject) const
{
    const auto path = presetObject.getProperty ("data", {}).toString();
    juce::Array<juce::var> samples;

    // Without an absolute path the list stays empty but still goes through the conversion and the
    // encoding.
    if (juce::File::isAbsolutePath (path))
    {
        const auto start = (int) presetObject.getProperty ("rangeStart", 0);
        const auto end = (int) presetObject.getProperty ("rangeEnd", 0);
        auto sample = parseSampleFile (path);

        if (auto* object = sample.getDynamicObject())
        {
            // Zero stands for "not given": a rangeStart of 0 with a rangeEnd of 44100 sets
            // SampleEnd alone and leaves the start as parseSampleFile() gave it.
            if (start != 0)
                object->setProperty (SampleIds::SampleStart, start);

            if (end != 0)
                object->setProperty (SampleIds::SampleEnd, end);
        }

        samples.add (sample);
    }

    return encodeSampleMap (convertSampleListToTree (samples));
}

//==============================================================================
juce::var Sampler::parseSampleFile (const juce::var& sampleFile) const
{
    const auto* owner = getSampler();

    if (owner == nullptr)
        return reportSoftError ("Invalid sampler call"), juce::var();

    const auto file = findFile (sampleFile);

    if (! file.has_value())
        reportSoftError ("not a valid file input");

    // A refused argument gives an invalid tree here, so it ends in the same undefined result as a
    // file from which no tree can be made; only the former is reported in this method.
    const auto tree = file.has_value() ? owner->createSampleTreeFromFile (*file) : juce::ValueTree();

    if (! tree.isValid())
        return {};

    // The script gets a plain object with copies of the properties, so changing it doesn't touch
    // the sampler.
    auto object = juce::var (new juce::DynamicObject());

    for (int i = 0; i < tree.getNumProperties(); ++i)
        object.getDynamicObject()->setProperty (tree.getPropertyName (i), tree.getProperty (tree.getPropertyName (i)));

    return object;
}

// An undefined result means success. Otherwise the result is a text: "Unknown error" for no
// sampler, an unusable argument or a missing file, "No sample content" for an invalid map, or the
// message of the error thrown.
juce::var Sampler::loadSfzFile (const juce::var& sfzFile)
{
    auto* owner = getSampler();
    const auto file = findFile (sfzFile);

    if (owner == nullptr || ! file.has_value() || ! file->existsAsFile())
        return "Unknown error";

    const auto started = juce::Time::getMillisecondCounter();

    try
    {
        // Imported without the sampler, so the samples keep their full paths.
        auto map = SfzImporter (*file).importSfzFile();

        // The milliseconds that the import took are added to the script's time limit, so that a
        // large file doesn't use up the time meant for the script itself. The counter is unsigned,
        // so the difference stays right when it wraps around.
        if (auto* engine = getScriptHost() != nullptr ? getScriptHost()->getScriptEngine() : nullptr)
            engine->extendTimeLimit ((int) (juce::Time::getMillisecondCounter() - started));

        if (! map.isValid())
            return "No sample content";

        // Inside the try block, so the errors caught below may also come from this step.
        SfzImporter::loadIntoSampler (*owner, map);
    }
    catch (const SfzImporter::SfzParsingError& error)
    {
        return formatErrorWithLine (error.lineNumber, error.message);
    }
    catch (const juce::String& error)
    {
        return error;
    }

    return {};
}

juce::var Sampler::loadSampleForAnalysis (int indexInSelection) const
{
    auto* owner = findSampler ("loadSampleForAnalysis");

    // The index counts within what selectSounds() chose, not within all sounds of the sampler;
    // outside that range the result is undefined, without a message.
    if (owner == nullptr || ! juce::isPositiveAndBelow (indexInSelection, selection.size()))
        return {};

    // The counted pointer deletes this temporary wrapper when the method returns.
    const juce::ReferenceCountedObjectPtr<ScriptingObjects::ScriptingSamplerSound> sound (
        new ScriptingObjects::ScriptingSamplerSound (getScriptHost(), owner, selection[indexInSelection]));

    return sound->loadIntoBufferArray();
}
} // namespace vexa::ScriptingApi
