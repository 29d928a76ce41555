#pragma once

#include "data/audio/MultiChannelAudioBuffer.h"

namespace vexa
{
/** The samples that the XYZ providers of one plug-in instance have loaded, so that none is loaded twice. Any thread. */
class MultiChannelAudioBuffer::XYZPool final : public DataProvider
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<XYZPool>;

    /** Never reads a file: a reference that is not in the pool gives a sample that is not ok. */
    SampleReference::Ptr loadFile (const juce::String& reference) override;
    juce::File normaliseReference (const juce::String& reference) override;

private:
    friend class XYZProviderBase;
    juce::ReferenceCountedArray<SampleReference, juce::CriticalSection> cache;
};

/** Builds an XYZ set from a reference that starts with its prefix. */
class MultiChannelAudioBuffer::XYZProviderBase : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<XYZProviderBase>;

    explicit XYZProviderBase (XYZPool::Ptr sharedPool) : pool (std::move (sharedPool)) {}

    virtual juce::Identifier getId() const = 0;

    /** Is given the whole reference. It may fail by throwing a juce::String. */
    virtual bool parse (const juce::String& reference, juce::Array<XYZItem>& items) = 0;

    /** What reads this provider's sample files. */
    virtual DataProvider* getDataProvider() = 0;

    /** Loads the sample unless the pool has it. Throws a juce::String if it can't be loaded. */
    SampleReference::Ptr loadFromPool (const juce::String& reference);
    void removeFromPool (SampleReference::Ptr);

    /** As in "{XYZ::SFZ}". */
    juce::String getReferencePrefix() const { return "{XYZ::" + getId().toString() + "}"; }

private:
    const XYZPool::Ptr pool;

    JUCE_DECLARE_WEAK_REFERENCEABLE (XYZProviderBase)
};
} // namespace vexa
