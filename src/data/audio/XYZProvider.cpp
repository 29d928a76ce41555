/*
 * Lets providers that share a pool reuse loaded samples. loadFromPool() asks the pool first, then
 * the provider's own reader, and adds what that has read. A miss in the pool is a sample that is
 * not ok, never a null.
 */
#include "data/audio/XYZProvider.h"

namespace vexa
{
auto MultiChannelAudioBuffer::XYZPool::loadFile (const juce::String& reference) -> SampleReference::Ptr
{
    const juce::ScopedLock guard (cache.getLock());

    for (auto* sample : cache)
        if (sample->reference == reference)
            return sample;

    return new SampleReference (false, reference);
}

juce::File MultiChannelAudioBuffer::XYZPool::normaliseReference (const juce::String& reference)
{
    return juce::File::isAbsolutePath (reference) ? juce::File (reference) : juce::File();
}

auto MultiChannelAudioBuffer::XYZProviderBase::loadFromPool (const juce::String& reference) -> SampleReference::Ptr
{
    if (auto cached = pool->loadFile (reference); cached->isOk())
        return cached;

    auto sample = getDataProvider()->loadFile (reference);

    if (sample == nullptr)
        sample = new SampleReference (false, reference);

    // Thrown before the sample is added, so a failed file stays out of the pool and a later call
    // tries it again.
    if (! sample->isOk())
        throw sample->r.getErrorMessage();

    pool->cache.add (sample);
    return sample;
}

void MultiChannelAudioBuffer::XYZProviderBase::removeFromPool (SampleReference::Ptr sample) { pool->cache.removeObject (sample); }
} // namespace vexa
