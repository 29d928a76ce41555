/*
 * Binds script calls to one sampler and holds the helpers that the other method groups of the
 * class share. The constructor publishes the method names and the property constants; each call
 * then fetches the sampler anew through a weak reference, mostly by findSampler(), which reports a
 * missing one. A property index from a script is turned into an id by getSampleProperty(), and
 * sounds go back to the script wrapped by createSoundObject().
 */
#include "scripting/api/Sampler.h"

#include "modules/sampler/ModulatorSampler.h"
#include "scripting/objects/ScriptingSamplerSound.h"

namespace vexa::ScriptingApi
{
namespace
{
// The order is a contract with scripts: the position in this table is the value of the constant,
// so Root is 2, RRGroup 7 and NumQuarters 23. Moving an entry would make scripts that use plain
// numbers set another property.
const std::array<juce::Identifier, Sampler::numSampleProperties>& getSampleProperties()
{
    using namespace SampleIds;
    // Built once, at the first call. An entry too many fails to compile, but one too few would
    // leave an empty id at the end, so numSampleProperties must change along with the list.
    static const std::array<juce::Identifier, Sampler::numSampleProperties> ids {
        ID,      FileName,    Root,      HiKey,          LoKey,     LoVel,   HiVel,     RRGroup,
        Volume,  Pan,         Normalized, Pitch,         SampleStart, SampleEnd, SampleStartMod, LoopStart,
        LoopEnd, LoopXFade,   LoopEnabled, LowerVelocityXFade, UpperVelocityXFade, SampleState, Reversed, NumQuarters
    };
    return ids;
}
} // namespace

// The owner may be null. The reference is const, so an object stays bound to the sampler that it
// was made with.
Sampler::Sampler (ScriptHost* host, ModulatorSampler* owner) : ConstScriptingObject (host), sampler (owner)
{
    addMethod<&Sampler::enableRoundRobin> ("enableRoundRobin");
    // Forwards to setActiveGroupForEventId() with the event id -1, so both share the same checks
    // and messages.
    addMethod<&Sampler::setActiveGroup> ("setActiveGroup");
    addMethod<&Sampler::getActiveRRGroup> ("getActiveRRGroup");
    addMethod<&Sampler::setActiveGroupForEventId> ("setActiveGroupForEventId");
    addMethod<&Sampler::getActiveRRGroupForEventId> ("getActiveRRGroupForEventId");
    addMethod<&Sampler::setMultiGroupIndexForEventId> ("setMultiGroupIndexForEventId");
    addMethod<&Sampler::setRRGroupVolume> ("setRRGroupVolume");
    // Likewise setMultiGroupIndexForEventId() with the event id -1.
    addMethod<&Sampler::setMultiGroupIndex> ("setMultiGroupIndex");
    addMethod<&Sampler::getRRGroupsForMessage> ("getRRGroupsForMessage");
    addMethod<&Sampler::refreshRRMap> ("refreshRRMap");
    addMethod<&Sampler::selectSounds> ("selectSounds");
    addMethod<&Sampler::getNumSelectedSounds> ("getNumSelectedSounds");
    addMethod<&Sampler::setSoundPropertyForSelection> ("setSoundPropertyForSelection");
    addMethod<&Sampler::setSoundPropertyForAllSamples> ("setSoundPropertyForAllSamples");
    addMethod<&Sampler::getSoundProperty> ("getSoundProperty");
    addMethod<&Sampler::setSoundProperty> ("setSoundProperty");
    addMethod<&Sampler::purgeMicPosition> ("purgeMicPosition");
    addMethod<&Sampler::purgeSampleSelection> ("purgeSampleSelection");
    addMethod<&Sampler::getMicPositionName> ("getMicPositionName");
    addMethod<&Sampler::getNumMicPositions> ("getNumMicPositions");
    addMethod<&Sampler::isMicPositionPurged> ("isMicPositionPurged");
    addMethod<&Sampler::refreshInterface> ("refreshInterface");
    addMethod<&Sampler::loadSampleMap> ("loadSampleMap");
    addMethod<&Sampler::getCurrentSampleMapId> ("getCurrentSampleMapId");
    addMethod<&Sampler::getSampleMapList> ("getSampleMapList");
    addMethod<&Sampler::getNumAttributes> ("getNumAttributes");
    addMethod<&Sampler::getAttribute> ("getAttribute");
    addMethod<&Sampler::getAttributeId> ("getAttributeId");
    addMethod<&Sampler::getAttributeIndex> ("getAttributeIndex");
    addMethod<&Sampler::setAttribute> ("setAttribute");
    addMethod<&Sampler::isNoteNumberMapped> ("isNoteNumberMapped");
    addMethod<&Sampler::loadSampleForAnalysis> ("loadSampleForAnalysis");
    addMethod<&Sampler::loadSfzFile> ("loadSfzFile");
    addMethod<&Sampler::setUseStaticMatrix> ("setUseStaticMatrix");
    addMethod<&Sampler::setSortByRRGroup> ("setSortByRRGroup");
    addMethod<&Sampler::createSelection> ("createSelection");
    addMethod<&Sampler::createSelectionFromIndexes> ("createSelectionFromIndexes");
    addMethod<&Sampler::createSelectionWithFilter> ("createSelectionWithFilter");
    addMethod ("createListFromGUISelection", [] (Sampler&) { return juce::var(); });
    addMethod<&Sampler::createListFromScriptSelection> ("createListFromScriptSelection");
    addMethod<&Sampler::saveCurrentSampleMap> ("saveCurrentSampleMap");
    addMethod<&Sampler::parseSampleFile> ("parseSampleFile");
    addMethod ("importSamples", [] (Sampler&, const juce::var&, bool) { return juce::var(); });
    addMethod<&Sampler::clearSampleMap> ("clearSampleMap");
    addMethod ("setGUISelection", [] (Sampler&, const juce::var&, bool) {});
    addMethod<&Sampler::loadSampleMapFromJSON> ("loadSampleMapFromJSON");
    addMethod<&Sampler::loadSampleMapFromBase64> ("loadSampleMapFromBase64");
    addMethod<&Sampler::getSampleMapAsBase64> ("getSampleMapAsBase64");
    addMethod<&Sampler::getAudioWaveformContentAsBase64> ("getAudioWaveformContentAsBase64");
    addMethod<&Sampler::setTimestretchRatio> ("setTimestretchRatio");
    addMethod<&Sampler::setTimestretchOptions> ("setTimestretchOptions");
    addMethod<&Sampler::getTimestretchOptions> ("getTimestretchOptions");

    // "ID" has no constant: FileName is 1.
    for (int index = 1; index < numSampleProperties; ++index)
        addConstant (getSampleProperties()[(size_t) index], index);
}

Sampler::~Sampler() = default;

// Null when bound to none, when the processor has been deleted, or when it is of another class.
// The pointer keeps nothing alive, so fetch it in each call and don't store it.
ModulatorSampler* Sampler::getSampler() const noexcept { return dynamic_cast<ModulatorSampler*> (sampler.get()); }

// Callers test the id with isValid() before they use it. Index 0 gives "ID" although no constant
// names it; 24 and -1 give the empty id.
juce::Identifier Sampler::getSampleProperty (int index)
{
    return juce::isPositiveAndBelow (index, numSampleProperties) ? getSampleProperties()[(size_t) index] : juce::Identifier();
}

ModulatorSampler* Sampler::findSampler (const char* methodName) const
{
    auto* found = getSampler();

    // The message captures only the pointer to the name, so callers pass string literals.
    if (found == nullptr)
        reportSoftError ([methodName] { return juce::String (methodName) + "() only works with Samplers."; });

    return found;
}

// Makes a new wrapper for each call, so two requests for one sound give two script objects that
// refer to the same sound. The returned var shares ownership of the wrapper by its reference
// count.
juce::var Sampler::createSoundObject (ModulatorSamplerSound::Ptr sound) const
{
    return new ScriptingObjects::ScriptingSamplerSound (getScriptHost(), getSampler(), std::move (sound));
}

// Keeps the order and the number of the sounds; no sounds give an empty array, not an undefined
// value.
juce::var Sampler::createSoundObjects (const juce::Array<ModulatorSamplerSound::Ptr>& sounds) const
{
    juce::Array<juce::var> objects;

    for (const auto& sound : sounds)
        objects.add (createSoundObject (sound));

    return objects;
}
} // namespace vexa::ScriptingApi
