/*
 * Turns a text reference into a list of playable samples for an audio slot. A provider's parse()
 * strips its prefix, reads the map from a pool or an SFZ file, sets the data provider that finds
 * the audio, and then calls fillItems(), so the data provider must be in place by then.
 * fillItems() gets the audio through the shared pool and lets applySampleProperties() make a
 * changed copy where a sample needs one. Monolith audio arrives already cut to its range, which a
 * flag tells both functions.
 */
#include "modules/sampler/XYZSampleMapProvider.h"

#include "core/controller/MainController.h"
#include "core/services/XYZProviderRegistry.h"
#include "modules/sampler/ModulatorSamplerSoundPool.h"
#include "modules/sampler/sfz/SfzImporter.h"
#include "pools/expansions/ExpansionHandler.h"

#include <cmath>

namespace vexa
{
namespace
{
juce::String getFirstFileName (const juce::ValueTree& sample)
{
    // Without a name of its own, a sample goes by the file of its first child. A childless sample
    // gives an invalid tree there and so an empty name.
    const auto name = sample["FileName"].toString();
    return name.isNotEmpty() ? name : sample.getChild (0)["FileName"].toString();
}

/** The expansion that the reference names, else the current expansion, else the controller. */
FileHandlerBase& getHandlerFor (MainController& controller, const juce::String& reference)
{
    const auto& expansions = controller.getExpansionHandler();

    if (auto* expansion = expansions.getExpansionForReference (reference))
        return *expansion;

    return expansions.getCurrentFileHandler();
}
} // namespace

juce::String XYZSampleMapProvider::removePrefix (const juce::String& reference, const juce::String& prefix)
{
    return reference.contains (prefix) ? reference.fromFirstOccurrenceOf (prefix, false, false) : juce::String();
}

XYZSampleMapProvider::XYZSampleMapProvider (MainController* controller, MultiChannelAudioBuffer::XYZPool::Ptr pool)
    : XYZProviderBase (std::move (pool)), ControlledObject (controller), dataProvider (new FileBasedDataProvider (controller))
{
}

bool XYZSampleMapProvider::parse (const juce::String& fullReference, juce::Array<XYZItem>& items)
{
    const auto text = removePrefix (fullReference, getReferencePrefix());
    auto* controller = getMainController();
    const PoolHelpers::Reference reference (controller, text, FileHandlerBase::SampleMaps);

    auto& pool = getHandlerFor (*controller, text).getPools().getSampleMapPool();
    const auto handle = pool.loadFromReference (reference);

    if (handle.getData() == nullptr)
        return false;

    const auto map = *handle.getData();
    // SaveMode 2 marks a monolith. If its data provider throws, the assignment below doesn't take
    // place and the former data provider stays.
    const auto monolith = (int) map["SaveMode"] == 2;

    if (monolith)
        dataProvider = new MonolithDataProvider (controller, map);
    else
        dataProvider = new FileBasedDataProvider (controller);

    fillItems (*this, map, items, monolith);
    return true;
}

void XYZSampleMapProvider::fillItems (MultiChannelAudioBuffer::XYZProviderBase& provider, const juce::ValueTree& sampleMap,
                                      juce::Array<XYZItem>& items, bool rangesAreCut)
{
    for (const auto& sample : sampleMap)
    {
        if (! sample.hasType ("sample"))
            continue;

        XYZItem item;
        const auto loKey = (int) sample["LoKey"], loVel = (int) sample["LoVel"];
        // The upper ends are exclusive: LoKey 60 and HiKey 72 give 60 to 73, and a missing HiKey
        // gives 128. With HiKey below LoKey the range is empty instead of reversed.
        item.keyRange = { loKey, std::max (loKey, (int) sample.getProperty ("HiKey", 127) + 1) };
        item.veloRange = { loVel, std::max (loVel, (int) sample.getProperty ("HiVel", 127) + 1) };
        item.root = (double) sample["Root"];
        item.rrGroup = (int) sample.getProperty ("RRGroup", 1);

        const auto pooled = provider.loadFromPool (getFirstFileName (sample));
        auto own = applySampleProperties (*pooled, sample, item, rangesAreCut);
        item.data = own != nullptr ? own : pooled;
        items.add (item);
    }
}

XYZSampleMapProvider::SampleReference::Ptr XYZSampleMapProvider::applySampleProperties (const SampleReference& source,
                                                                                         const juce::ValueTree& sample, XYZItem& item,
                                                                                         bool rangeIsCut)
{
    auto leftGain = 1.0f, rightGain = 1.0f;

    // A missing or zero peak leaves the gain alone; multiplying by zero would mute the sample.
    if (const auto peak = (float) sample["NormalizedPeak"]; sample.hasProperty ("NormalizedPeak") && peak != 0.0f)
        leftGain = rightGain = peak;

    if (const auto volume = (double) sample["Volume"]; volume != 0.0)
    {
        // Decibels to a factor: -6 gives about 0.5, while -100 and below count as silence.
        const auto gain = volume <= -100.0 ? 0.0f : (float) std::pow (10.0, volume / 20.0);
        leftGain *= gain;
        rightGain *= gain;
    }

    if (const auto pan = (int) sample["Pan"]; pan != 0)
    {
        // The gains move along a quarter circle, and the root of two brings the centre back to 1.
        // Pan 50 gives an angle of 3/8 pi and factors of about 0.54 left and 1.31 right. Pan 0
        // skips this, which keeps the gains at exactly 1 for the comparison further down.
        const auto angle = (std::clamp ((float) pan / 100.0f, -1.0f, 1.0f) + 1.0f) * juce::MathConstants<float>::pi / 4.0f;
        leftGain *= std::cos (angle) * juce::MathConstants<float>::sqrt2;
        rightGain *= std::sin (angle) * juce::MathConstants<float>::sqrt2;
    }

    // Cents go into the root, not the audio: root 60 with Pitch 50 becomes 59.5, so keys sound
    // half a semitone higher. The change also stands if null is returned.
    if (const auto cents = (int) sample["Pitch"]; cents != 0)
        item.root -= cents / 100.0;

    const auto length = source.buffer.getNumSamples();

    // A monolith sample arrives cut to its range already: its positions only move.
    const auto start = std::clamp ((int) sample["SampleStart"], 0, rangeIsCut ? std::numeric_limits<int>::max() : length);
    const auto end = rangeIsCut ? start + length : std::clamp (std::max ((int) sample.getProperty ("SampleEnd", length), start), start, length);
    // With 1000 samples, SampleStart 100 and SampleEnd 600, samples 100 to 599 are kept. An end
    // before the start moves up to it; that empty range isn't cut, so the whole sample stays,
    // without a loop.
    const auto cut = ! rangeIsCut && start != end && ! (start == 0 && end == length);

    const auto loopEnabled = (bool) sample["LoopEnabled"];
    // Loop points are stored as positions in the file, so they are held inside the range first and
    // then made relative to its start. In a range from 100 to 600, LoopStart 200 and LoopEnd 700
    // become 100 and 500.
    auto loopStart = std::max ((int) sample["LoopStart"], start);
    auto loopEnd = std::max (loopStart, std::min (std::max ((int) sample["LoopStart"], (int) sample.getProperty ("LoopEnd", end)), end));
    loopStart -= start;
    loopEnd -= start;

    const auto hasLoop = loopEnabled && loopStart != loopEnd;
    // The fade reads the samples before the loop start and writes the end of the loop, so it can't
    // be longer than either: with a loop from 100 to 500, a LoopXFade of 150 becomes 100.
    const auto fade = hasLoop ? std::min ({ (int) sample["LoopXFade"], loopStart, loopEnd - loopStart }) : 0;

    // A loop needs a copy even if no audio changes, since its range is stored beside the buffer.
    if (leftGain == 1.0f && rightGain == 1.0f && ! cut && ! hasLoop)
        return nullptr;

    // The pooled buffer may be held by other slots: everything below works on a copy.
    SampleReference::Ptr own = new SampleReference (true, source.reference);
    own->sampleRate = source.sampleRate;
    const auto copyStart = cut ? start : 0;
    const auto copyLength = cut ? end - start : length;
    own->buffer.setSize (2, copyLength);

    for (int channel = 0; channel < 2; ++channel)
    {
        // The copy has two channels: mono is doubled, channels past the second are dropped, and a
        // buffer without channels gives -1 and so silence.
        const auto sourceChannel = std::min (channel, source.buffer.getNumChannels() - 1);

        if (sourceChannel >= 0 && copyLength > 0)
            own->buffer.copyFrom (channel, 0, source.buffer, sourceChannel, copyStart, copyLength);
        else
            own->buffer.clear (channel, 0, copyLength);

        own->buffer.applyGain (channel, 0, copyLength, channel == 0 ? leftGain : rightGain);
    }

    if (hasLoop)
    {
        loopStart = std::clamp (loopStart, 0, copyLength);
        loopEnd = std::clamp (loopEnd, loopStart, copyLength);
        own->loopRange = { loopStart, loopEnd };

        if (fade > 0)
        {
            for (int channel = 0; channel < 2; ++channel)
            {
                auto* data = own->buffer.getWritePointer (channel);

                // Blends what precedes the loop start into the loop's last samples, so that the
                // jump back continues smoothly. With a loop from 100 to 500 and a fade of 100,
                // samples 0 to 99 rise while 400 to 499 fall, half each at i = 50. The limits on
                // the fade keep the two stretches apart, so no sample is read after it was
                // changed.
                for (int i = 0; i < fade; ++i)
                {
                    const auto ramp = (float) i / (float) fade;
                    const auto fadeIn = data[loopStart - fade + i] * ramp;
                    auto& tail = data[loopEnd - fade + i];
                    tail = tail * (1.0f - ramp) + fadeIn;
                }
            }
        }
    }

    return own;
}

//==============================================================================
XYZSampleMapProvider::FileBasedDataProvider::FileBasedDataProvider (MainController* owner) : controller (owner)
{
    formatManager.registerBasicFormats();
}

juce::File XYZSampleMapProvider::FileBasedDataProvider::normaliseReference (const juce::String& reference)
{
    return PoolHelpers::Reference (controller, reference, FileHandlerBase::Samples).getFile();
}

MultiChannelAudioBuffer::SampleReference::Ptr XYZSampleMapProvider::FileBasedDataProvider::loadFile (const juce::String& reference)
{
    return loadFileFromDisk (normaliseReference (reference), reference);
}

XYZSampleMapProvider::MonolithDataProvider::MonolithDataProvider (MainController* controller, const juce::ValueTree& map) : sampleMap (map)
{
    auto& handler = controller->getExpansionHandler().getCurrentFileHandler();
    auto& pool = handler.getPools().getSoundPool<ModulatorSamplerSoundPool>();
    // A monolith that the sound pool already holds under the map's ID is shared; otherwise its
    // files are looked up and loaded.
    monolith = pool.findMonolith (map["ID"].toString());

    if (monolith != nullptr)
        return;

    try
    {
        MonolithFileLocator locator (map);
        locator.addSampleRoot (handler.getSubDirectory (FileHandlerBase::Samples));
        juce::Array<juce::File> files;
        locator.getAllFiles (files);
        monolith = pool.loadMonolith (map, files);
    }
    catch (const juce::Result& failure)
    {
        throw failure.getErrorMessage();
    }
    catch (const StreamingSamplerSound::LoadingError& error)
    {
        throw error.fileName + ": " + error.errorDescription;
    }
}

MultiChannelAudioBuffer::SampleReference::Ptr XYZSampleMapProvider::MonolithDataProvider::loadFile (const juce::String& reference)
{
    // The child's index also selects the sample in the monolith, so the search counts children of
    // other types too. Names are compared as fillItems() forms them.
    for (int index = 0; index < sampleMap.getNumChildren(); ++index)
    {
        const auto sample = sampleMap.getChild (index);

        if (getFirstFileName (sample) != reference)
            continue;

        const auto reader = monolith->createStandaloneReader (0, index);

        if (reader == nullptr)
            break;

        const auto readerLength = (int) std::min<juce::int64> (reader->lengthInSamples, std::numeric_limits<int>::max());
        auto start = std::clamp ((int) sample["SampleStart"], 0, readerLength);
        auto end = std::clamp (std::max ((int) sample.getProperty ("SampleEnd", readerLength), start), start, readerLength);

        // An empty range means the whole sample: of 1000 samples, SampleStart 800 with SampleEnd
        // 300 gives 800 for both and then 0 to 1000.
        if (start == end)
        {
            start = 0;
            end = readerLength;
        }

        SampleReference::Ptr result = new SampleReference (true, reference);
        result->sampleRate = reader->sampleRate;
        result->buffer.setSize ((int) reader->numChannels, end - start);
        reader->read (&result->buffer, 0, end - start, start, true, true);
        return result;
    }

    // Failure is returned as a sample that carries an error, not as null. An entry without a
    // reader ends here as well.
    SampleReference::Ptr missing = new SampleReference (false, reference);
    missing->r = juce::Result::fail ("not found");
    return missing;
}

//==============================================================================
XYZSFZProvider::XYZSFZProvider (MainController* controller, MultiChannelAudioBuffer::XYZPool::Ptr pool)
    : XYZProviderBase (std::move (pool)), ControlledObject (controller)
{
}

bool XYZSFZProvider::parse (const juce::String& fullReference, juce::Array<MultiChannelAudioBuffer::XYZItem>& items)
{
    const auto path = XYZSampleMapProvider::removePrefix (fullReference, getReferencePrefix());

    if (! juce::File::isAbsolutePath (path))
        return false;

    const juce::File file (path);
    // Needed before fillItems() loads samples: getDataProvider() returns null until the first
    // loader is set.
    loader = new SFZFileLoader (file);
    const auto map = SfzImporter (file).importSfzFile();
    XYZSampleMapProvider::fillItems (*this, map, items, false);
    return true;
}

XYZSFZProvider::SFZFileLoader::SFZFileLoader (const juce::File& sfzFile) : folder (sfzFile.getParentDirectory())
{
    formatManager.registerBasicFormats();
}

juce::File XYZSFZProvider::SFZFileLoader::normaliseReference (const juce::String& reference)
{
    return juce::File::isAbsolutePath (reference) ? juce::File (reference) : folder.getChildFile (reference);
}

MultiChannelAudioBuffer::SampleReference::Ptr XYZSFZProvider::SFZFileLoader::loadFile (const juce::String& reference)
{
    return loadFileFromDisk (normaliseReference (reference), reference);
}

//==============================================================================
void registerXYZProviders (MainController& controller)
{
    // One pool serves both kinds, so maps and SFZ files can share samples. The factories hold it
    // by reference count but the controller by plain pointer, so the controller must outlive them.
    MultiChannelAudioBuffer::XYZPool::Ptr pool = new MultiChannelAudioBuffer::XYZPool();
    auto* owner = &controller;
    auto& registry = controller.getService<XYZProviderRegistry>();
    registry.add ("SampleMap", [owner, pool] { return new XYZSampleMapProvider (owner, pool); });
    registry.add ("SFZ", [owner, pool] { return new XYZSFZProvider (owner, pool); });
}
} // namespace vexa
