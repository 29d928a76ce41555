/*
 * Keeps a script's selection of sounds and changes the properties and the purge state of samples.
 * selectSounds() fills the selection, and getSoundProperty() and setSoundProperty() take positions
 * within it; the createSelection methods return script objects instead and leave it untouched.
 * Reading, and setting one sound, happens within the call, while changes to many sounds or to a
 * microphone are handed to the sampler as jobs. Such a job captures its arguments by value, so
 * later calls of the script don't alter it.
 */
#include "core/controller/KillStateHandler.h"
#include "core/controller/MainController.h"
#include "modules/sampler/ModulatorSampler.h"
#include "modules/sampler/ModulatorSamplerSoundPool.h"
#include "scripting/api/Sampler.h"
#include "scripting/language/VexaJavascriptEngine.h"
#include "scripting/objects/ScriptingSamplerSound.h"

// The selection of sounds and their properties, and the microphone positions.
namespace vexa::ScriptingApi
{
namespace
{
using Sounds = juce::Array<ModulatorSamplerSound::Ptr>;

/** A sound at a position of the selection, compared as unsigned, so a negative index is outside. */
ModulatorSamplerSound* getSelected (const Sounds& selection, int index)
{
    // The raw pointer is good only while the selection holds the sound, so use it within the call.
    return juce::isPositiveAndBelow (index, selection.size()) ? selection.getReference (index).get() : nullptr;
}
} // namespace

void Sampler::selectSounds (const juce::String& pattern)
{
    // Writes straight to the member that the selection methods read. Without a sampler the earlier
    // selection stays.
    if (auto* owner = findSampler ("selectSounds"))
        ModulatorSamplerSound::selectSoundsByPattern (pattern, *owner, selection);
}

// Tells a missing sampler (-1) from an empty selection (0).
int Sampler::getNumSelectedSounds() const { return findSampler ("getNumSelectedSounds") != nullptr ? selection.size() : -1; }

// The job takes its own copy of the selection at the call: a selectSounds() that follows can
// neither change which sounds are set nor release them before the job runs.
void Sampler::setSoundPropertyForSelection (int propertyIndex, const juce::var& value)
{
    // An index that names no property sets nothing.
    if (auto* owner = findSampler ("setSoundsProperty"); owner != nullptr && getSampleProperty (propertyIndex).isValid())
        owner->runWhenNoJobsPending (
            [id = getSampleProperty (propertyIndex), value, sounds = selection] (ModulatorSampler&)
            {
                for (const auto& sound : sounds)
                    sound->setSampleProperty (id, value, false);
            });
}

// Asks for the sounds when the job runs, not at the call, so it covers those that the sampler has
// by then.
void Sampler::setSoundPropertyForAllSamples (int propertyIndex, const juce::var& value)
{
    if (auto* owner = findSampler ("setSoundsProperty"); owner != nullptr && getSampleProperty (propertyIndex).isValid())
        owner->runWhenNoJobsPending (
            [id = getSampleProperty (propertyIndex), value] (ModulatorSampler& target)
            {
                for (const auto& sound : target.getSamplerSounds())
                    sound->setSampleProperty (id, value, false);
            });
}

// Takes the property first and the position second, the reverse of setSoundProperty():
// getSoundProperty(2, 0) reads the Root of the first selected sound, and setSoundProperty(0, 2,
// 60) sets it.
juce::var Sampler::getSoundProperty (int propertyIndex, int soundIndex) const
{
    if (findSampler ("getSoundProperty") == nullptr)
        return {};

    if (const auto* sound = getSelected (selection, soundIndex))
    {
        const auto id = getSampleProperty (propertyIndex);
        // An unknown property gives an undefined value without a message; only a position outside
        // the selection is reported.
        return id.isValid() ? sound->getSampleProperty (id) : juce::var();
    }

    reportSoftError ([soundIndex] { return "no sound with index " + juce::String (soundIndex); });
    return {};
}

void Sampler::setSoundProperty (int soundIndex, int propertyIndex, const juce::var& value)
{
    if (findSampler ("setSoundProperty") == nullptr)
        return;

    if (auto* sound = getSelected (selection, soundIndex))
    {
        // Set at once on the calling thread, unlike the two methods that set many sounds by a job.
        if (const auto id = getSampleProperty (propertyIndex); id.isValid())
            sound->setSampleProperty (id, value, false);

        return;
    }

    reportSoftError ([soundIndex] { return "no sound with index " + juce::String (soundIndex); });
}

// Only sends change messages; it alters no sample data.
void Sampler::refreshInterface()
{
    if (auto* owner = findSampler ("refreshInterface"))
    {
        owner->sendOtherChangeMessage (ModulatorSampler::noteDisplaySlot);

        // The controller's own pool, also while an expansion's pool holds the map's sounds.
        owner->getMainController()->getPools().getSoundPool<ModulatorSamplerSoundPool>().sendChangeMessage();
    }
}

bool Sampler::isNoteNumberMapped (int noteNumber) const
{
    const auto* owner = findSampler ("isNoteNumberMapped");
    return owner != nullptr && owner->isNoteNumberMapped (noteNumber);
}

juce::var Sampler::createSelection (const juce::String& pattern) const
{
    auto* owner = findSampler ("createSelection");

    if (owner == nullptr)
        return {};

    // A local list, so that the selection made by selectSounds() stays as it is.
    Sounds found;
    ModulatorSamplerSound::selectSoundsByPattern (pattern, *owner, found);
    return createSoundObjects (found);
}

juce::var Sampler::createSelectionFromIndexes (const juce::var& indexData) const
{
    const auto* owner = getSampler();

    if (owner == nullptr)
        return {};

    if (const auto* indexes = indexData.getArray())
    {
        juce::Array<juce::var> objects;

        // These indexes count the sampler's own sounds, not the selection. The result has one
        // entry for each index in the order given, repeats included: [3, 0, 3] gives three
        // objects.
        for (const auto& index : *indexes)
            objects.add (createSoundObject (owner->getSoundAt ((int) index)));

        return objects;
    }

    // Only integer values pass: a 2.0 held as a double gives an empty array, as a text does.
    if (! indexData.isInt() && ! indexData.isInt64())
        return juce::Array<juce::var>();

    // -1 stands for all sounds of the sampler.
    if ((int) indexData == -1)
        return createSoundObjects (owner->getSamplerSounds());

    return juce::Array<juce::var> { createSoundObject (owner->getSoundAt ((int) indexData)) };
}

juce::var Sampler::createSelectionWithFilter (const juce::var& filterFunction) const
{
    const auto* owner = findSampler ("createSelectionWithFilter");

    if (owner == nullptr)
        return {};

    juce::Array<juce::var> result;
    auto* engine = getScriptHost() != nullptr ? getScriptHost()->getScriptEngine() : nullptr;

    // Without a script engine nothing can call the filter, so the result is an empty array.
    if (engine == nullptr)
        return result;

    for (const auto& sound : owner->getSamplerSounds())
    {
        const auto object = createSoundObject (sound);

        // The filter gets no arguments and sees the sound as "this". Its result is cast to an
        // integer: true and 1 keep the sound, while false, 0 and also 0.5 drop it.
        if ((int) engine->invokeWithThisObject (filterFunction, juce::var::NativeFunctionArgs (object, nullptr, 0)) != 0)
            result.add (object);
    }

    return result;
}

juce::var Sampler::createListFromScriptSelection() const
{
    return findSampler ("createListFromScriptSelection") != nullptr ? createSoundObjects (selection) : juce::var();
}

//==============================================================================
int Sampler::getNumMicPositions() const
{
    const auto* owner = findSampler ("getNumMicPositions");
    return owner != nullptr ? owner->getNumMicPositions() : 0;
}

juce::String Sampler::getMicPositionName (int channelIndex) const
{
    const auto* owner = findSampler ("getMicPositionName");

    if (owner == nullptr)
        return {};

    const auto numMics = owner->getNumMicPositions();

    // With the static matrix on, a single microphone is accepted too.
    if (! owner->isUsingStaticMatrix() && numMics == 1)
        return reportSoftError ("getMicPositionName() only works with multi mic Samplers."), juce::String();

    // An index outside the range falls back to the first channel: with three microphones, both 3
    // and -1 give the name of channel 0.
    return owner->getChannelData (juce::isPositiveAndBelow (channelIndex, numMics) ? channelIndex : 0).suffix;
}

bool Sampler::isMicPositionPurged (int micIndex) const
{
    const auto* owner = findSampler ("isMicPositionPurged");
    // An index outside the range counts as not purged.
    return owner != nullptr && juce::isPositiveAndBelow (micIndex, owner->getNumMicPositions()) && ! owner->getChannelData (micIndex).enabled;
}

void Sampler::setUseStaticMatrix (bool shouldUseStaticMatrix)
{
    // Set without a notification, and without a message when there is no sampler.
    if (auto* owner = getSampler())
        owner->setAttribute (ModulatorSampler::UseStaticMatrix, shouldUseStaticMatrix ? 1.0f : 0.0f, juce::dontSendNotification);
}

void Sampler::purgeMicPosition (const juce::String& micName, bool shouldBePurged)
{
    if (micName.isEmpty())
        return reportSoftError ("Mic position name must not be empty.");

    auto* owner = findSampler ("purgeMicPosition");

    if (owner == nullptr)
        return;

    const auto numMics = owner->getNumMicPositions();

    if (! owner->isUsingStaticMatrix() && numMics == 1)
        return reportSoftError ("purgeMicPosition() only works with multi mic Samplers.");

    for (int mic = 0; mic < numMics; ++mic)
    {
        // The name has to equal the channel's suffix, as getMicPositionName() returns it; the
        // first match wins.
        if (owner->getChannelData (mic).suffix == micName)
        {
            // The job gets the channel's index and compares the state again when it runs. An
            // enabled channel with shouldBePurged true is switched off; one that is off already is
            // left alone.
            owner->runWhenNoJobsPending (
                [mic, shouldBePurged] (ModulatorSampler& target)
                {
                    // Only a change wakes the purger.
                    if (mic < ModulatorSampler::maxMicPositions && target.getChannelData (mic).enabled == shouldBePurged)
                        target.setMicEnabled (mic, ! shouldBePurged);
                });
            return;
        }
    }

    reportSoftError ("Channel not found. Use getMicPositionName()");
}

// Sets the purge state of all loaded sounds, not just of those passed: a sound missing from the
// array is no longer purged afterwards. An argument that is no array therefore ends the purge of
// every loaded sound.
void Sampler::purgeSampleSelection (const juce::var& soundsToPurge)
{
    auto* owner = getSampler();

    if (owner == nullptr)
        return;

    // The sounds are listed at the call, and the job holds references to them, so they stay alive
    // until it has run.
    const auto loaded = owner->getSamplerSounds();
    Sounds purgeList;

    if (const auto* elements = soundsToPurge.getArray())
    {
        for (const auto& element : *elements)
        {
            const auto* object = dynamic_cast<ScriptingObjects::ScriptingSamplerSound*> (element.getObject());

            if (object == nullptr)
            {
                reportSoftError ("the array must contain only Sound objects");
                // A wrong element is reported and passed over; the others still count.
                continue;
            }

            const ModulatorSamplerSound::Ptr sound = object->getSound();

            if (sound == nullptr)
                continue;

            const auto name = [&sound] { return sound->getPropertyText (SampleIds::FileName); };

            // Reported but still added to the list, where it has no effect: the job goes through
            // the loaded sounds only.
            if (! loaded.contains (sound))
                reportSoftError ([&name] { return "the sound " + name() + " is not loaded into the Sampler"; });

            // A repeated sound changes nothing beyond the message, as the job only asks whether
            // the list contains it.
            if (purgeList.contains (sound))
                reportSoftError ([&name] { return "the sound " + name() + " exists more than once in the selection"; });

            purgeList.add (sound);
        }
    }

    owner->runOnLoadingThread (
        [loaded, purgeList] (ModulatorSampler& target)
        {
            // With A, B and C loaded and [B] passed, B is purged while A and C are not.
            for (const auto& sound : loaded)
                sound->setSoundPurged (purgeList.contains (sound));

            // All flags are set before this point, so one refresh serves the whole change; with no
            // sounds loaded there is nothing to refresh.
            if (! loaded.isEmpty())
            {
                target.requestPreloadRefresh();
                target.refreshStreamingBuffers (false);
            }
        });
}
} // namespace vexa::ScriptingApi
