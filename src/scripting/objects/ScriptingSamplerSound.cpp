/*
 * Gives scripts a handle on one sampler sound: its properties, its audio and copies of it. The
 * constructor registers the callable methods and the index constants; a subscript is turned into
 * an index by toIndex(), and getProperty() turns that index into the identifier that the sound
 * understands. Most methods start at findSound(), which reports a missing sound, and then return
 * an empty value or do nothing. Duplicating is the one operation here that first has to bring the
 * audio to a stop, as it changes the sampler's map.
 */
#include "scripting/objects/ScriptingSamplerSound.h"

#include "core/controller/KillStateHandler.h"
#include "core/controller/LockHelpers.h"
#include "core/controller/MainController.h"
#include "data/VariantBuffer.h"
#include "modules/sampler/ModulatorSampler.h"
#include "scripting/api/Sampler.h"
#include "scripting/language/VexaJavascriptEngine.h"
#include "scripting/language/debug/DebugEntries.h"

namespace vexa::ScriptingObjects
{
namespace
{
/** The sampler's list of sample properties without its last, "NumQuarters". */
juce::Identifier getProperty (int index)
{
    // Any index outside 0 to 22 becomes a null identifier, which get() and set() catch with
    // isValid(): index 23 reads as 0 and writes nothing.
    return juce::isPositiveAndBelow (index, ScriptingSamplerSound::numProperties) ? ScriptingApi::Sampler::getSampleProperty (index) : juce::Identifier();
}

/** How long a duplicate waits for the audio to stop, in milliseconds, and in steps of how many after that. */
constexpr int suspensionTimeLimit = 1000, suspensionStepMs = 100;
} // namespace

ScriptingSamplerSound::ScriptingSamplerSound (ScriptHost* host, ModulatorSampler* owner, ModulatorSamplerSound::Ptr soundToUse)
    : ConstScriptingObject (host), sampler (owner), sound (std::move (soundToUse))
{
    using Self = ScriptingSamplerSound;

    addMethod<&Self::setFromJSON> ("setFromJSON");
    addMethod<&Self::get> ("get");
    addMethod<&Self::set> ("set");
    addMethod<&Self::getRange> ("getRange");
    addMethod ("deleteSample", [] (Self&) {});
    addMethod<&Self::duplicateSample> ("duplicateSample");
    addMethod<&Self::loadIntoBufferArray> ("loadIntoBufferArray");
    addMethod<&Self::replaceAudioFile> ("replaceAudioFile");
    addMethod<&Self::refersToSameSample> ("refersToSameSample");
    addMethod<&Self::getSampleRate> ("getSampleRate");
    addMethod<&Self::getCustomProperties> ("getCustomProperties");

    // Index 0 gets no constant, yet get (0) and a subscript by name still reach it, since
    // toIndex() searches from 0.
    for (int index = 1; index < numProperties; ++index)
        addConstant (getProperty (index), index);
}

ScriptingSamplerSound::~ScriptingSamplerSound() = default;

juce::String ScriptingSamplerSound::describeValue() const
{
    return sound != nullptr ? sound->getSampleProperty (SampleIds::FileName).toString() : juce::String();
}

juce::ReferenceCountedObjectPtr<DebugInformationBase> ScriptingSamplerSound::getChildElement (int index)
{
    // The custom properties come after the last property, at index 23, in step with
    // getChildCount(). The captured var refers to the same object as the member, so the entry
    // shows later changes to it.
    if (index == numProperties && customProperties.isObject())
        return new LambdaValueInformation ([custom = customProperties] { return custom; }, "%PARENT%.CustomProperties", {},
                                           DebugInformation::Constant);

    if (! juce::isPositiveAndBelow (index, numProperties))
        return nullptr;

    const auto id = getProperty (index);
    // The entry holds its own reference to the sound, so it can outlive this script object, and it
    // reads the property anew each time it is asked.
    return new LambdaValueInformation ([held = sound, id] { return held != nullptr ? held->getSampleProperty (id) : juce::var(); },
                                       "%PARENT%." + id.toString(), {}, DebugInformation::Constant);
}

int ScriptingSamplerSound::toIndex (const juce::var& subscript) const
{
    // A number is passed on unchecked, because get() and set() test the range themselves through
    // getProperty().
    if (! subscript.isString())
        return (int) subscript;

    const juce::Identifier name (subscript.toString());

    for (int index = 0; index < numProperties; ++index)
        if (getProperty (index) == name)
            return index;

    reportSoftError ([&name] { return "Can't find property " + name.toString(); });
    return -1;
}

ModulatorSamplerSound* ScriptingSamplerSound::findSound() const
{
    if (sound == nullptr)
        reportSoftError ("Sound does not exist");

    return sound.get();
}

juce::var ScriptingSamplerSound::get (int propertyIndex) const
{
    const auto* found = findSound();

    if (found == nullptr)
        return {};

    const auto id = getProperty (propertyIndex);

    // An unknown index gives the number 0, whereas a missing sound gives an undefined value.
    if (! id.isValid())
        return 0;

    const auto value = found->getSampleProperty (id);
    // The file name is the one property handed out as it is. The others become whole numbers, so a
    // stored 3.7 would read as 3.
    return id == SampleIds::FileName ? value : juce::var ((int) value);
}

void ScriptingSamplerSound::set (int propertyIndex, const juce::var& value)
{
    auto* found = findSound();

    if (const auto id = getProperty (propertyIndex); found != nullptr && id.isValid())
        found->setSampleProperty (id, value, true);
}

void ScriptingSamplerSound::setFromJSON (const juce::var& object)
{
    auto* found = findSound();

    // The names go straight to the sound without passing getProperty(), so this way is not limited
    // to the 23 indexed properties. They are applied in the order of the object, and anything but
    // an object changes nothing.
    if (auto* properties = object.getDynamicObject(); found != nullptr && properties != nullptr)
        for (const auto& property : properties->getProperties())
            found->setSampleProperty (property.name, property.value, true);
}

juce::var ScriptingSamplerSound::getRange (int propertyIndex) const
{
    const auto* found = findSound();

    if (found == nullptr)
        return {};

    const auto range = found->getPropertyLimits (getProperty (propertyIndex));
    return juce::Array<juce::var> { range.getStart(), range.getEnd() };
}

juce::var ScriptingSamplerSound::duplicateSample() const
{
    // The sampler is held weakly and may be gone by now; the cast of a null pointer is null again,
    // so one test covers both cases.
    auto* owner = dynamic_cast<ModulatorSampler*> (sampler.get());

    if (owner == nullptr || sound == nullptr)
        return reportSoftError ("Can't find sampler"), juce::var();

    auto* controller = owner->getMainController();
    auto& killState = controller->getKillStateHandler();
    // Declared outside the block below, so that the ticket lasts until the function returns and
    // still covers the adding of the copy.
    SuspendHelpers::ScopedTicket ticket;

    if (killState.isAlive())
    {
        ticket = SuspendHelpers::ScopedTicket (controller);
        auto waited = suspensionTimeLimit;
        // The limit goes in through the pointer, and what stands there after a successful wait is
        // taken as the time spent. After a failed one the count starts at 0.
        auto slept = killState.waitForAudioSuspension (&waited) ? waited : 0;

        // That wait returns at once off the scripting and loading threads, so the audio is waited for in steps here too,
        // as long again at most: a host that stops calling would keep it running for good.
        for (int step = 0; killState.isAudioRunning() && step < suspensionTimeLimit / suspensionStepMs && ! controller->isShuttingDown(); ++step)
        {
            juce::Thread::sleep (suspensionStepMs);
            slept += suspensionStepMs;
        }

        // The time spent waiting is handed to the engine, so that it does not count against the
        // script's own time limit: three steps after a failed wait add 300 ms.
        if (auto* engine = getScriptHost() != nullptr ? getScriptHost()->getScriptEngine() : nullptr)
            engine->extendTimeLimit (slept);

        // With the audio still running no sound may be added.
        if (killState.isAudioRunning())
            return reportSoftError ("Can't duplicate a sample while the audio runs"), juce::var();
    }

    ModulatorSamplerSound* copy = nullptr;

    {
        const LockHelpers::ScopedTypeLock sampleLock (controller, LockHelpers::Type::SampleLock);
        // The new sound gets its own copy of the data tree, so later property changes to one do
        // not show in the other. The lock ends with this block, before the preload refresh is
        // requested.
        copy = owner->getSampleMap().addSampleNow (sound->getData().createCopy(), controller->getControlUndoManager());
    }

    owner->requestPreloadRefresh();
    return new ScriptingSamplerSound (getScriptHost(), owner, copy);
}

juce::var ScriptingSamplerSound::loadIntoBufferArray() const
{
    juce::Array<juce::var> buffers;

    // A missing sound ends the loop at once and gives an empty array, without a report.
    for (int mic = 0; sound != nullptr && mic < sound->getNumMics(); ++mic)
    {
        const auto reader = sound->createReaderForMic (mic);

        // A skipped microphone leaves no gap in the result: with three mono positions of which the
        // second can't be read, element 1 belongs to the third.
        if (reader == nullptr || reader->lengthInSamples <= 0)
            continue;

        // Anything but a file of two channels gives a single buffer, read from the left channel.
        const auto numChannels = reader->numChannels == 2 ? 2 : 1;
        const auto length = (int) reader->lengthInSamples;
        juce::AudioBuffer<float> audio (numChannels, length);
        reader->read (&audio, 0, length, 0, true, numChannels == 2);

        for (int channel = 0; channel < numChannels; ++channel)
            buffers.add (VariantBuffer::copyOf ({ audio.getReadPointer (channel), (size_t) length }).get());
    }

    return buffers;
}

bool ScriptingSamplerSound::replaceAudioFile (const juce::var& audioData)
{
    const auto* found = findSound();

    if (found == nullptr)
        return false;

    const auto* channels = audioData.getArray();

    if (channels == nullptr)
        return reportSoftError ("You need to pass in an array of buffers."), false;

    int numChannels = 0;

    // This first pass counts the channels and turns down monoliths before any file is written.
    for (const auto* sample : found->getStreamedSamples())
    {
        if (sample->isMonolithic())
            return reportSoftError ("Can't write to monolith files"), false;

        numChannels += sample->isStereo() ? 2 : 1;
    }

    // A stereo and a mono microphone together need exactly three buffers. The match also keeps the
    // index below within the array.
    if (channels->size() != numChannels)
        return reportSoftError ("Channel amount doesn't match."), false;

    // Both run on across all the microphones: a stereo one takes buffers 0 and 1, a following mono
    // one takes 2. The first buffer sets the length that every later one must have, with -1
    // meaning that none was seen yet.
    int index = 0, expectedLength = -1;

    for (auto* sample : found->getStreamedSamples())
    {
        const auto channelsHere = sample->isStereo() ? 2 : 1;
        juce::Array<VariantBuffer*> parts;

        for (int channel = 0; channel < channelsHere; ++channel, ++index)
        {
            auto* buffer = VariantBuffer::fromVar (channels->getReference (index));

            if (buffer == nullptr)
                return reportSoftError ([index] { return "Invalid channel data at index " + juce::String (index); }), false;

            if (expectedLength == -1)
                expectedLength = buffer->size();
            else if (buffer->size() != expectedLength)
                return reportSoftError ([&] { return "channel length mismatch: " + juce::String (buffer->size()) + ", Expected: " + juce::String (expectedLength); }),
                       false;

            parts.add (buffer);
        }

        juce::AudioBuffer<float> audio (channelsHere, expectedLength);

        for (int channel = 0; channel < channelsHere; ++channel)
            audio.copyFrom (channel, 0, parts[channel]->getSamples().data(), expectedLength);

        if (! sample->replaceFileWith (audio))
            return reportSoftError ([sample] { return "Error writing sample " + sample->getFileName (true); }), false;
    }

    return true;
}

bool ScriptingSamplerSound::refersToSameSample (const juce::var& other) const
{
    const auto* otherSound = dynamic_cast<ScriptingSamplerSound*> (other.getObject());

    if (otherSound == nullptr)
        return reportSoftError ("refersToSampleSample: otherSample parameter is not a sample object"), false;

    // Compares the identity of the sounds and not their properties, so two handles on one sound
    // match while a duplicate does not match its source.
    return otherSound->sound == sound;
}

juce::var ScriptingSamplerSound::getSampleRate() const
{
    const auto* found = findSound();

    if (found == nullptr || found->getSampleForMic (0) == nullptr)
        return {};

    return found->getSampleForMic (0)->getSampleRate();
}

juce::var ScriptingSamplerSound::getCustomProperties()
{
    // Later calls return this same object, so what the script stores in it stays for as long as
    // the handle lives.
    if (! customProperties.isObject())
        customProperties = new juce::DynamicObject();

    return customProperties;
}
} // namespace vexa::ScriptingObjects
