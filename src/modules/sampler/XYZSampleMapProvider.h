#pragma once

#include "core/controller/ControlledObject.h"
#include "data/audio/XYZProvider.h"
#include "modules/sampler/streaming/WavocMonolithInfo.h"

namespace vexa
{
/** Lays the samples of a sample map out over keys, velocities and round-robin groups for an audio slot, from a
    reference "{XYZ::SampleMap}" followed by a sample-map pool reference. Runs where the slot loads its reference.
*/
class XYZSampleMapProvider final : public MultiChannelAudioBuffer::XYZProviderBase, public ControlledObject
{
public:
    using SampleReference = MultiChannelAudioBuffer::SampleReference;
    using XYZItem = MultiChannelAudioBuffer::XYZItem;

    XYZSampleMapProvider (MainController*, MultiChannelAudioBuffer::XYZPool::Ptr);

    juce::Identifier getId() const override { return "SampleMap"; }

    /** False when no pool holds the map. Throws the text of a sample that fails to load. */
    bool parse (const juce::String& reference, juce::Array<XYZItem>& items) override;
    MultiChannelAudioBuffer::DataProvider* getDataProvider() override { return dataProvider.get(); }

    /** The text after the prefix up to its first occurrence; empty without the prefix. */
    static juce::String removePrefix (const juce::String& reference, const juce::String& prefix);

    /** Turns the "sample" children of a map into items, loading each sample through the provider unless the pool has it.
        A sample whose properties change its audio gets a copy of its own, so that other slots keep the pooled one.
    */
    static void fillItems (MultiChannelAudioBuffer::XYZProviderBase&, const juce::ValueTree& sampleMap, juce::Array<XYZItem>& items,
                           bool rangesAreCut);

    /** Gain, balance, range and loop of one sample applied to its audio; null if nothing changes. */
    static SampleReference::Ptr applySampleProperties (const SampleReference&, const juce::ValueTree& sample, XYZItem&, bool rangeIsCut);

    /** Loads the file a sample reference names below the samples folder. */
    class FileBasedDataProvider final : public MultiChannelAudioBuffer::DataProvider
    {
    public:
        explicit FileBasedDataProvider (MainController*);
        SampleReference::Ptr loadFile (const juce::String& reference) override;
        juce::File normaliseReference (const juce::String& reference) override;

    private:
        MainController* const controller;
    };

    /** Reads the samples of one monolith map, each cut to its range. */
    class MonolithDataProvider final : public MultiChannelAudioBuffer::DataProvider
    {
    public:
        /** Throws a text if the monolith can't be found or read. */
        MonolithDataProvider (MainController*, const juce::ValueTree& sampleMap);
        SampleReference::Ptr loadFile (const juce::String& reference) override;
        juce::File normaliseReference (const juce::String&) override { return {}; }

    private:
        juce::ValueTree sampleMap;
        WavocMonolithInfo::Ptr monolith;
    };

private:
    MultiChannelAudioBuffer::DataProvider::Ptr dataProvider;
};

/** The same for an SFZ instrument, from "{XYZ::SFZ}" followed by the file's absolute path. */
class XYZSFZProvider final : public MultiChannelAudioBuffer::XYZProviderBase, public ControlledObject
{
public:
    XYZSFZProvider (MainController*, MultiChannelAudioBuffer::XYZPool::Ptr);

    juce::Identifier getId() const override { return "SFZ"; }

    /** False for a path that is not absolute. Throws SfzImporter::SfzParsingError, or the text of a sample that fails. */
    bool parse (const juce::String& reference, juce::Array<MultiChannelAudioBuffer::XYZItem>& items) override;
    MultiChannelAudioBuffer::DataProvider* getDataProvider() override { return loader.get(); }

    /** Loads files named relative to the instrument's folder, or by absolute path. */
    class SFZFileLoader final : public MultiChannelAudioBuffer::DataProvider
    {
    public:
        explicit SFZFileLoader (const juce::File& sfzFile);
        MultiChannelAudioBuffer::SampleReference::Ptr loadFile (const juce::String& reference) override;
        juce::File normaliseReference (const juce::String& reference) override;

    private:
        const juce::File folder;
    };

private:
    MultiChannelAudioBuffer::DataProvider::Ptr loader;
};

/** Lets every audio slot that offers sample sets load sample maps and SFZ files, from one pool of samples. */
void registerXYZProviders (MainController&);
} // namespace vexa
