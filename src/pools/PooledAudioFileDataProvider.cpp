/*
 * Turns a reference string into pooled samples, wrapped so that an audio-file object can use them
 * without a copy. Both lookups run through find, which picks the handler that the reference
 * belongs to and asks that handler's audio pool, with or without decoding. The handler is
 * remembered atomically, because getRootDirectory falls back on it later.
 */
#include "pools/PooledAudioFileDataProvider.h"

#include "core/controller/MainController.h"
#include "pools/PoolCollection.h"
#include "pools/expansions/ExpansionHandler.h"

namespace vexa
{
MultiChannelAudioBuffer::SampleReference::Ptr PooledAudioFileDataProvider::loadFile (const juce::String& text)
{
    return find (text, true);
}

MultiChannelAudioBuffer::SampleReference::Ptr PooledAudioFileDataProvider::findLoadedFile (const juce::String& text)
{
    return find (text, false);
}

MultiChannelAudioBuffer::SampleReference::Ptr PooledAudioFileDataProvider::find (const juce::String& text, bool decode)
{
    if (text.isEmpty())
        return nullptr;

    const PoolHelpers::Reference reference (getMainController(), text, FileHandlerBase::AudioFiles);
    auto& handler = getMainController()->getExpansionHandler().getFileHandlerForReference (reference.getReferenceString());
    auto& pool = handler.getPools().getAudioFilePool();
    const auto entry = decode ? pool.loadFromReference (reference) : pool.findLoaded (reference);
    lastHandler = &handler;

    auto samples = entry.shareData();

    // A file that couldn't be decoded still has an entry, so its empty buffer is turned into null
    // here.
    if (samples == nullptr || samples->getNumChannels() == 0)
        return nullptr;

    MultiChannelAudioBuffer::SampleReference::Ptr sample =
        new MultiChannelAudioBuffer::SampleReference (true, reference.getReferenceString());

    // It only refers to the samples, through which nothing writes.
    sample->buffer = juce::AudioBuffer<float> (const_cast<float* const*> (samples->getArrayOfReadPointers()), samples->getNumChannels(),
                                               samples->getNumSamples());
    // Keeps the samples alive for as long as the wrapper holds them, since the buffer above has
    // bare pointers into them. The move comes after the lines that still read samples.
    sample->storage = std::move (samples);

    const auto metadata = entry.getMetadata();
    sample->sampleRate = metadata["SampleRate"];

    // LoopEnd is the last sample inside the loop, while the range ends one past it: 0 to 999
    // becomes 0 to 1000. The clamp keeps the + 1 from overflowing at the largest int.
    if (metadata["LoopEnabled"])
        sample->loopRange = { metadata["LoopStart"], std::min ((int) metadata["LoopEnd"], std::numeric_limits<int>::max() - 1) + 1 };

    return sample;
}

juce::File PooledAudioFileDataProvider::normaliseReference (const juce::String& text)
{
    return PoolHelpers::Reference (getMainController(), text, FileHandlerBase::AudioFiles).getFile();
}

juce::File PooledAudioFileDataProvider::getRootDirectory()
{
    if (const auto own = DataProvider::getRootDirectory(); own.isDirectory())
        return own;

    const auto* handler = lastHandler.load();
    return (handler != nullptr ? *handler : getMainController()->getExpansionHandler().getCurrentFileHandler())
        .getSubDirectory (FileHandlerBase::AudioFiles);
}
} // namespace vexa
