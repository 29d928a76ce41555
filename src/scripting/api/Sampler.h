#pragma once

#include "modules/sampler/ModulatorSamplerSound.h"
#include "scripting/language/objects/ScriptingObject.h"

namespace vexa
{
class ModulatorSampler;
class Processor;
} // namespace vexa

namespace vexa::ScriptingApi
{
/** The script object "Sampler": round-robin groups, the selection and properties of sounds, microphone positions,
    attributes, time stretching and sample maps of one sampler.

    Bound to no sampler (the sound generator of the script is none, or the sampler has gone), every method gives its empty
    result and reports that it only works with samplers. It runs on the thread of the calling callback and takes no lock
    of its own; what changes sample data goes to the sampler's loading thread.
*/
class Sampler final : public ConstScriptingObject
{
public:
    /** The sample properties that an index names, from 0 ("ID") to 23 ("NumQuarters"). */
    static constexpr int numSampleProperties = 24;

    Sampler (ScriptHost*, ModulatorSampler*);
    ~Sampler() override;

    juce::Identifier getObjectName() const override { return "Sampler"; }
    bool objectExists() const override { return getSampler() != nullptr; }
    bool objectDeleted() const override { return getSampler() == nullptr; }

    ModulatorSampler* getSampler() const noexcept;

    /** The empty id for an index outside 0 to 23. */
    static juce::Identifier getSampleProperty (int index);

    /** A "samplemap" tree of the JSON sample list, each sample with the mapping defaults it lacks; invalid for no array. */
    static juce::ValueTree convertSampleListToTree (const juce::var& sampleList);

    // Groups: what native processors call as a script would.
    void enableRoundRobin (bool);
    void setActiveGroup (int group) { setActiveGroupForEventId (-1, group); }
    void setActiveGroupForEventId (int eventId, int group);

private:
    /** The sampler, or null after reporting that "name()" only works with samplers. */
    ModulatorSampler* findSampler (const char* methodName) const;

    juce::var createSoundObject (ModulatorSamplerSound::Ptr) const;
    juce::var createSoundObjects (const juce::Array<ModulatorSamplerSound::Ptr>&) const;

    // Groups
    int getActiveRRGroup() const;
    int getActiveRRGroupForEventId (int eventId) const;
    void setMultiGroupIndexForEventId (int eventId, const juce::var& groupIndex, bool enabled);
    void setMultiGroupIndex (const juce::var& groupIndex, bool enabled) { setMultiGroupIndexForEventId (-1, groupIndex, enabled); }
    void setRRGroupVolume (int group, int gainInDecibels);
    int getRRGroupsForMessage (int noteNumber, int velocity) const;
    void refreshRRMap();
    void setSortByRRGroup (bool);
    bool refusesWhileCycling (const ModulatorSampler&) const;

    // Sounds
    void selectSounds (const juce::String& pattern);
    int getNumSelectedSounds() const;
    void setSoundPropertyForSelection (int propertyIndex, const juce::var& value);
    void setSoundPropertyForAllSamples (int propertyIndex, const juce::var& value);
    juce::var getSoundProperty (int propertyIndex, int soundIndex) const;
    void setSoundProperty (int soundIndex, int propertyIndex, const juce::var& value);
    void refreshInterface();
    bool isNoteNumberMapped (int noteNumber) const;
    juce::var createSelection (const juce::String& pattern) const;
    juce::var createSelectionFromIndexes (const juce::var& indexData) const;
    juce::var createSelectionWithFilter (const juce::var& filterFunction) const;
    juce::var createListFromScriptSelection() const;

    // Microphones
    void purgeMicPosition (const juce::String& micName, bool shouldBePurged);
    void purgeSampleSelection (const juce::var& selection);
    juce::String getMicPositionName (int channelIndex) const;
    int getNumMicPositions() const;
    bool isMicPositionPurged (int micIndex) const;
    void setUseStaticMatrix (bool);

    // Attributes and time stretching
    int getNumAttributes() const;
    juce::var getAttribute (int index) const;
    juce::String getAttributeId (int index) const;
    int getAttributeIndex (const juce::String& id) const;
    void setAttribute (int index, double value);
    void setTimestretchRatio (double);
    void setTimestretchOptions (const juce::var&);
    juce::var getTimestretchOptions() const;

    // Maps and import
    void loadSampleMap (const juce::String& reference);
    juce::String getCurrentSampleMapId() const;
    juce::var getSampleMapList() const;
    bool saveCurrentSampleMap (const juce::String& relativePathWithoutXml);
    bool clearSampleMap();
    void loadSampleMapFromJSON (const juce::var& sampleList);
    void loadSampleMapFromBase64 (const juce::String& text);
    juce::String getSampleMapAsBase64() const;
    juce::String getAudioWaveformContentAsBase64 (const juce::var& presetObject) const;
    juce::var loadSampleForAnalysis (int indexInSelection) const;
    juce::var loadSfzFile (const juce::var& sfzFile);
    juce::var parseSampleFile (const juce::var& sampleFile) const;

    const juce::WeakReference<Processor> sampler;

    /** The sounds that selectSounds() chose, in order, kept alive while they are chosen. */
    juce::Array<ModulatorSamplerSound::Ptr> selection;
};
} // namespace vexa::ScriptingApi
