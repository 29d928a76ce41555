#include "modules/sampler/streaming/SampleLoader.h"

#include "modules/sampler/streaming/StreamingSamplerSound.h"

namespace vexa
{
SampleLoader::Unmapper::Unmapper (SampleLoader& owner) : Job ("Unmapper"), loader (owner) {}

SampleLoader::Unmapper::~Unmapper()
{
    detach();

    for (auto& slot : slots)
        release (slot);
}

bool SampleLoader::Unmapper::add (StreamingSamplerSound& sound, bool counted) noexcept
{
    for (auto& slot : slots)
    {
        StreamingSamplerSound* expected = nullptr;

        if (slot.sound.compare_exchange_strong (expected, &sound))
        {
            sound.incReferenceCount();
            slot.counted = counted;
            slot.ready = true;
            return true;
        }
    }

    return false;
}

void SampleLoader::Unmapper::release (Slot& slot)
{
    if (! slot.ready.exchange (false))
        return;

    // The last reference may go here, on the sample thread.
    const juce::ReferenceCountedObjectPtr<StreamingSamplerSound> sound (slot.sound.load());
    sound->decReferenceCountWithoutDeleting();

    if (slot.counted.exchange (false))
        sound->decrementVoiceCount();

    sound->closeFileHandles (true);
    slot.sound = nullptr;
}

SampleThreadPool::Job::Result SampleLoader::Unmapper::runJob()
{
    if (loader.isRunning())
        return Result::RunAgain;

    for (auto& slot : slots)
        release (slot);

    return Result::Finished;
}

//==============================================================================
SampleLoader::SampleLoader (SampleThreadPool* threadPool) : Job ("SampleLoader"), pool (threadPool)
{
    readBuffer = &bufferA;
    writeBuffer = &bufferB;

    const juce::ScopedLock sl (lock);
    bufferSize = 4096;
    refreshBufferSizes();
}

SampleLoader::~SampleLoader()
{
    detach();
    bufferA.setSize (2, 0);
    bufferB.setSize (2, 0);
}

//==============================================================================
void SampleLoader::start (StreamingSamplerSound* newSound, int startOffset)
{
    diskUsage = 0.0f;
    sound = newSound;
    readBuffer = &newSound->getPreloadBuffer();
    writeBuffer = &bufferA;
    bufferStart = 0.0;
    readIndex = (double) startOffset;
    nextReadPosition = newSound->getPreloadBuffer().getNumSamples();
    entireSampleLoaded = newSound->hasEntireSampleLoaded();

    if (entireSampleLoaded)
        markFilled (requested.load()); // Whatever an earlier note left pending is nothing to this one.
    else
        queueRefill();
}

void SampleLoader::queueRefill()
{
    cancelled = false;
    const auto id = requested.fetch_add (1) + 1;

    if (nonRealtime)
    {
        // Offline there is time to wait: the refill runs here, so that a bounce hears every note.
        if (auto* current = sound.load())
        {
            countVoice (*current);
            fillIdleBuffer();
        }

        markFilled (id);
        return;
    }

    // A refill still running for an earlier note sees the new request when it is done and runs again for it; the entry
    // added here finds nothing left to do then. One entry too many does no harm.
    if (pool != nullptr)
        pool->addJob (this);
}

void SampleLoader::markFilled (std::uint32_t id) noexcept
{
    for (auto current = filled.load(); current < id && ! filled.compare_exchange_weak (current, id);)
    {
    }
}

bool SampleLoader::requestNextBuffer()
{
    if (! nonRealtime && (pool == nullptr || hasPendingRefill()))
    {
        // The buffer the voice now reads was not filled in time. Cancelled first: a refill that has not begun will see
        // it; one that has writes the buffer being read, which nobody hears any more, never the one cleared here.
        cancelled = true;
        writeBuffer.load()->clear();

        if (pool != nullptr)
            pool->wake();

        return false;
    }

    queueRefill();
    return true;
}

SampleLoader::Source SampleLoader::getSourceForBlock (wavoc::MixedSampleBuffer& voiceBuffer, double numSamplesNeeded)
{
    const auto& read = *readBuffer.load();
    const auto readLength = read.getNumSamples();
    const auto last = (int) (readIndex + numSamplesNeeded) + 1;

    if (last < readLength)
        return { &read, std::max (0, (int) readIndex) };

    // The block runs past the end of the read buffer: its tail and what follows are put together in the voice buffer.
    const auto start = std::clamp ((int) readIndex, 0, readLength);
    const auto numFromRead = readLength - start;
    voiceBuffer.copyFrom (read, 0, start, numFromRead);

    const auto numMore = (int) std::ceil (numSamplesNeeded - numFromRead) + 1;
    auto* current = sound.load();

    if (entireSampleLoaded)
    {
        if (current != nullptr && current->loops() && current->getLoopLength() > 0)
        {
            // The end of the preload is one whole pass of the loop: what follows is that pass again.
            const auto loopLength = std::min (current->getLoopLength(), readLength);

            for (int done = 0; done < numMore; done += loopLength)
                voiceBuffer.copyFrom (read, numFromRead + done, readLength - loopLength, std::min (loopLength, numMore - done));
        }
        else
            voiceBuffer.clear (numFromRead, numMore);
    }
    else
    {
        const auto& write = *writeBuffer.load();

        if (const auto room = write.getNumSamples() - numFromRead; room <= 0)
            voiceBuffer.clear();
        else if (hasPendingRefill())
            voiceBuffer.clear (numFromRead, std::min (numMore, room));
        else
            voiceBuffer.copyFrom (write, numFromRead, 0, std::min (numMore, room));
    }

    return { &voiceBuffer, 0 };
}

bool SampleLoader::advance (double voicePosition)
{
    readIndex = voicePosition - bufferStart;
    const auto readLength = readBuffer.load()->getNumSamples();

    if (readIndex < readLength)
        return true;

    if (! entireSampleLoaded)
    {
        bufferStart = nextReadPosition;
        nextReadPosition += bufferA.getNumSamples();
        readIndex = voicePosition - bufferStart;

        swapBuffers();
        return requestNextBuffer();
    }

    // A block longer than the loop may run past the end by several passes: each goes back by one.
    if (auto* current = sound.load(); current != nullptr && current->loops() && current->getLoopLength() > 0)
    {
        const auto loopLength = std::min (current->getLoopLength(), readLength);

        while (readIndex >= readLength)
        {
            bufferStart += loopLength;
            readIndex = voicePosition - bufferStart;
        }
    }

    return true;
}

bool SampleLoader::swapBuffers() noexcept
{
    const auto wasA = readBuffer.load() == &bufferA;
    readBuffer = wasA ? &bufferB : &bufferA;
    writeBuffer = wasA ? &bufferA : &bufferB;
    return ! hasPendingRefill();
}

void SampleLoader::reset()
{
    if (auto* current = sound.exchange (nullptr))
    {
        auto* counted = countedSound.exchange (nullptr);

        if (counted != nullptr && counted != current)
        {
            counted->decrementVoiceCount();
            counted = nullptr;
        }

        if (current->isMonolithic())
        {
            if (counted != nullptr)
                counted->decrementVoiceCount();
        }
        else if (pool != nullptr && ! nonRealtime)
        {
            // The file closes on the sample thread. Should every slot wait still, the count goes now and the file
            // stays open until the next release of that sound.
            if (unmapper.add (*current, counted == current))
                pool->addJob (&unmapper);
            else if (counted != nullptr)
                counted->decrementVoiceCount();
        }
        else
        {
            if (counted != nullptr)
                counted->decrementVoiceCount();

            current->closeFileHandles (true);
        }
    }

    clearState();
}

void SampleLoader::clearState() noexcept
{
    // The pool's flags stay the pool's: a refill may be running still, and must not be taken for finished.
    diskUsage = 0.0f;
    cancelled = true;
}

//==============================================================================
void SampleLoader::setBufferSize (int newSize)
{
    const juce::ScopedLock sl (lock);
    bufferSize = newSize;
    refreshBufferSizes();
}

void SampleLoader::setMinimumBufferSize (int newMinimum)
{
    minimumBufferSize = newMinimum;
    refreshBufferSizes();
}

void SampleLoader::refreshBufferSizes()
{
    const auto size = std::max (bufferSize, minimumBufferSize);

    if (bufferA.getNumSamples() >= size)
        return;

    for (auto* buffer : { &bufferA, &bufferB })
        if (buffer->getNumSamples() < size)
            buffer->setSize (buffer->getNumChannels(), size);

    readBuffer = &bufferA;
    writeBuffer = &bufferB;
    reset();
}

void SampleLoader::setBufferFormat (bool isFloat)
{
    if (isFloat == bufferA.isFloatingPoint())
        return;

    const juce::ScopedLock sl (lock);
    bufferA = wavoc::MixedSampleBuffer (isFloat, 2, 0);
    bufferB = wavoc::MixedSampleBuffer (isFloat, 2, 0);
    refreshBufferSizes();
}

//==============================================================================
SampleThreadPool::Job::Result SampleLoader::runJob()
{
    if (cancelled)
        return Result::Finished;

    const auto startTime = juce::Time::getMillisecondCounterHiRes() * 0.001;

    if (readingFromDisk)
        return Result::RunAgain;

    readingFromDisk = true;

    // Until every request has its refill: the voice may have been reset and started on another note meanwhile, and
    // what this run wrote belongs to the old one.
    for (;;)
    {
        const auto id = requested.load();
        auto* current = sound.load();

        if (filled.load() == id || current == nullptr || cancelled)
            break;

        countVoice (*current);
        fillIdleBuffer();
        markFilled (id);
    }

    readingFromDisk = false;

    const auto endTime = juce::Time::getMillisecondCounterHiRes() * 0.001;

    if (const auto interval = endTime - lastReadStart; interval > 0.0)
        diskUsage = std::max (diskUsage.load(), (float) ((endTime - startTime) / interval));

    lastReadStart = startTime;
    return Result::Finished;
}

void SampleLoader::countVoice (StreamingSamplerSound& current)
{
    if (countedSound.load() == &current)
        return;

    if (auto* previous = countedSound.exchange (&current); previous != nullptr)
        previous->decrementVoiceCount();

    current.incrementVoiceCount();

    // A reset in the meantime saw nothing to lower: lower it here.
    if (sound.load() != &current && countedSound.exchange (nullptr) == &current)
        current.decrementVoiceCount();
}

void SampleLoader::fillIdleBuffer()
{
    auto* current = sound.load();

    if (current == nullptr)
        return;

    auto& target = *writeBuffer.load();
    const auto size = target.getNumSamples();
    const auto position = nextReadPosition.load();
    const auto length = current->getSampleLength();

    if (current->loops() || position + size < length)
    {
        current->fillBufferFromPosition (target, size, position);
    }
    else if (position < length)
    {
        current->fillBufferFromPosition (target, length - position, position);
        target.clear (length - position, size - (length - position));
    }
    else
    {
        target.clear();
    }
}
} // namespace vexa
