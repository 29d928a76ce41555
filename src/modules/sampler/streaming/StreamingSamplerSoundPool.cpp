/*
 * Registers the audio formats and counts open files in an atomic, without a lock.
 */
#include "modules/sampler/streaming/StreamingSamplerSoundPool.h"

#include "compression/wavoc/VexaLosslessAudioFormat.h"

namespace vexa
{
StreamingSamplerSoundPool::StreamingSamplerSoundPool()
{
    formatManager.registerBasicFormats();
    // The manager owns the format; false keeps it from becoming the default.
    formatManager.registerFormat (new wavoc::VexaLosslessAudioFormat(), false);
}

StreamingSamplerSoundPool::~StreamingSamplerSoundPool() = default;

void StreamingSamplerSoundPool::increaseOpenFileCount() { ++numOpenFiles; }

void StreamingSamplerSoundPool::decreaseOpenFileCount()
{
    // Retries until the exchange succeeds or the count is 0.
    for (auto count = numOpenFiles.load(); count > 0 && ! numOpenFiles.compare_exchange_weak (count, count - 1);)
    {
    }
}
} // namespace vexa
