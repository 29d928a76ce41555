#pragma once

#include "modules/sampler/ModulatorSamplerSound.h"
#include "scripting/language/objects/ObjectInterfaces.h"
#include "scripting/language/objects/ScriptingObject.h"

namespace vexa
{
class ModulatorSampler;
class Processor;
}

namespace vexa::ScriptingObjects
{
/** The script object of one sample of a sampler, or of none. It keeps its sound alive and holds the sampler weakly.
    Properties are read and set by index (the object's constants) or by name, as a subscript. Scripting thread.
*/
class ScriptingSamplerSound final : public ConstScriptingObject, public AssignableObject
{
public:
    /** The properties that an index names, from 0 ("ID") to 22 ("Reversed"). */
    static constexpr int numProperties = 23;

    ScriptingSamplerSound (ScriptHost*, ModulatorSampler*, ModulatorSamplerSound::Ptr);
    ~ScriptingSamplerSound() override;

    juce::Identifier getObjectName() const override { return "Sample"; }
    bool objectExists() const override { return sound != nullptr; }
    bool objectDeleted() const override { return sound == nullptr; }
    juce::String describeValue() const override;

    /** A child for each property, and one for the custom properties once they exist. */
    int getChildCount() const override { return numProperties + (customProperties.isObject() ? 1 : 0); }
    juce::ReferenceCountedObjectPtr<DebugInformationBase> getChildElement (int index) override;

    ModulatorSamplerSound* getSound() const noexcept { return sound.get(); }

    void assign (int index, const juce::var& value) override { set (index, value); }
    juce::var getAssignedValue (int index) const override { return get (index); }
    int toIndex (const juce::var& subscript) const override;

    juce::var get (int propertyIndex) const;
    void set (int propertyIndex, const juce::var& value);

    /** Two Buffers for each stereo microphone position, one for a mono one, each of the whole file. */
    juce::var loadIntoBufferArray() const;

private:
    /** The sound, or null after reporting that it does not exist. */
    ModulatorSamplerSound* findSound() const;

    void setFromJSON (const juce::var&);
    juce::var getRange (int propertyIndex) const;
    juce::var duplicateSample() const;
    bool replaceAudioFile (const juce::var& audioData);
    bool refersToSameSample (const juce::var& other) const;
    juce::var getSampleRate() const;
    juce::var getCustomProperties();

    const juce::WeakReference<Processor> sampler;
    const ModulatorSamplerSound::Ptr sound;

    /** What the script keeps with this object, made on first request. */
    juce::var customProperties;
};
} // namespace vexa::ScriptingObjects
