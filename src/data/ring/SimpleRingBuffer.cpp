#include "data/ring/SimpleRingBuffer.h"

#include "base/values/FloatSanitizers.h"
#include "data/LiveSamples.h"
#include "data/VariantBuffer.h"

#include <thread>

namespace vexa
{
namespace
{
constexpr int minRotatedLength = 4096, singleWritesPerMessage = 1024, maxCopyAttempts = 3;

std::shared_ptr<juce::AudioBuffer<float>> makeSilence (int numChannels, int numSamples)
{
    auto buffer = std::make_shared<juce::AudioBuffer<float>> (numChannels, numSamples);
    buffer->clear();
    buffer->setNotClear();
    return buffer;
}

/** getWritePointer() would set a flag in the buffer, which two threads are inside at once. */
float* channelOf (const juce::AudioBuffer<float>& buffer, int channel)
{
    return const_cast<float*> (buffer.getArrayOfReadPointers()[channel]);
}
} // namespace

SimpleRingBuffer::SimpleRingBuffer() : internalBuffer (makeSilence (0, 0))
{
    getUpdater().addEventListener (this);
    setPropertyObject (new PropertyObject());
}

SimpleRingBuffer::~SimpleRingBuffer() { getUpdater().removeEventListener (this); }

void SimpleRingBuffer::setRingBufferSize (int numChannels, int numSamples)
{
    const auto rules = getPropertyObject();
    numChannels = rules->constrainNumChannels (numChannels);
    numSamples = rules->constrainLength (numSamples);

    if (numChannels == channelCount && numSamples == length)
        return;

    {
        auto replacement = makeSilence (numChannels, numSamples);
        const SpinReadWriteLock::ScopedWriteLock guard (getDataLock());

        internalBuffer.swap (replacement);
        channelCount = numChannels;
        length = numSamples;
        resetPositions();
    }

    resizeReadBuffer();

    // A listener may answer with a size of its own.
    if (! isNotifying.exchange (true))
    {
        getUpdater().sendContentRedirectedMessage();
        isNotifying = false;
    }
}

void SimpleRingBuffer::resetPositions() noexcept
{
    writeIndex = 0;
    numAvailable = 0;
    updateCounter = 0;
    syncWritePosition = 0.0;
}

void SimpleRingBuffer::resizeReadBuffer()
{
    const juce::ScopedLock guard (readBufferLock);

    if (readBuffer.getNumChannels() == channelCount && readBuffer.getNumSamples() == length)
        return;

    readStorage = makeSilence (channelCount, length);
    readBuffer.setDataToReferTo (readStorage->getArrayOfWritePointers(), readStorage->getNumChannels(), readStorage->getNumSamples());
}

struct SimpleRingBuffer::WriteScope
{
    explicit WriteScope (SimpleRingBuffer& b) noexcept : buffer (b)
    {
        // A read that sees this write counted also sees the flag, and one that sees any of its samples sees the count.
        buffer.isBeingWritten.store (true, std::memory_order_relaxed);
        buffer.writesBegun.fetch_add (1, std::memory_order_release);
        std::atomic_thread_fence (std::memory_order_release);
    }

    ~WriteScope() { buffer.isBeingWritten.store (false, std::memory_order_release); }

    SimpleRingBuffer& buffer;
};

/** Advances the ring, and calls writeRun (ringIndex, sourceIndex, count) for the stretches before and after its end. */
template <typename Function>
void SimpleRingBuffer::append (int numSamples, Function&& writeRun) noexcept
{
    const auto size = length.load();
    const auto skipped = std::max (0, numSamples - size), count = numSamples - skipped;
    const auto start = (writeIndex + skipped % size) % size, beforeEnd = std::min (count, size - start);

    writeRun (start, skipped, beforeEnd);
    writeRun (0, skipped + beforeEnd, count - beforeEnd);

    writeIndex = (start + count) % size;
    numAvailable += std::min (numSamples, std::numeric_limits<int>::max() - numAvailable);
}

void SimpleRingBuffer::write (const float* const* channels, int numChannels, int numSamples) noexcept
{
    writeFrom (channels, numChannels, 0, numSamples);
}

void SimpleRingBuffer::write (const juce::AudioBuffer<float>& block, int startSample, int numSamples) noexcept
{
    if (startSample >= 0)
        writeFrom (block.getArrayOfReadPointers(), block.getNumChannels(), startSample,
                   std::min (numSamples, block.getNumSamples() - startSample));
}

void SimpleRingBuffer::writeFrom (const float* const* channels, int numChannels, int startSample, int numSamples) noexcept
{
    const SpinReadWriteLock::ScopedTryReadLock guard (&getDataLock());

    if (! guard || length == 0)
        return;

    const auto copyRun = [&] (int ringIndex, int sourceIndex, int count)
    {
        for (int channel = 0; channel < std::min (numChannels, getNumChannels()); ++channel)
            LiveSamples::copy (channelOf (*internalBuffer, channel) + ringIndex, channels[channel] + startSample + sourceIndex, count);
    };

    {
        const WriteScope writing (*this);

        // Each pass takes the next samples of the block, within a period no longer than the buffer: starting every pass at
        // the block's start would write its first period over and over and drop the newest, and a longer period would
        // write past the buffer.
        if (const auto period = std::min (syncLength.load(), (double) length); period > 0.0)
        {
            // The position keeps its fraction, or a period that is no whole number of samples would drift across the display.
            auto position = std::fmod (syncWritePosition.load(), period);

            for (int done = 0; done < numSamples;)
            {
                const auto count = std::min ({ numSamples - done, (int) std::ceil (period - position), length - (int) position });
                copyRun ((int) position, done, count);
                position = std::fmod (position + count, period);
                done += count;
            }

            syncWritePosition = position;
        }
        else if (numSamples > 0)
        {
            append (numSamples, copyRun);
        }
    }

    sendDisplayIndexMessage ((float) numAvailable);
}

void SimpleRingBuffer::writeValue (double value, int numSamples) noexcept
{
    const SpinReadWriteLock::ScopedTryReadLock guard (&getDataLock());

    if (! guard || length == 0 || numSamples <= 0)
        return;

    {
        const WriteScope writing (*this);

        append (numSamples,
                [&] (int ringIndex, int, int count)
                {
                    for (int channel = 0; channel < channelCount; ++channel)
                        LiveSamples::fill (channelOf (*internalBuffer, channel) + ringIndex, (float) value, count);
                });
    }

    if (numSamples == 1)
    {
        if (updateCounter++ < singleWritesPerMessage)
            return;

        updateCounter = 0;
    }

    sendDisplayIndexMessage ((float) numAvailable);
}

int SimpleRingBuffer::clear() noexcept
{
    const SpinReadWriteLock::ScopedTryReadLock guard (&getDataLock());

    if (! guard)
        return writeIndex;

    for (int channel = 0; channel < channelCount; ++channel)
        LiveSamples::fill (channelOf (*internalBuffer, channel), 0.0f, length);

    const auto previous = writeIndex.load();
    resetPositions();
    return previous;
}

void SimpleRingBuffer::setSyncLength (double numSamples) noexcept
{
    syncLength = numSamples > 0.0 ? std::max (1.0, numSamples) : -1.0;
    syncWritePosition = 0.0;
}

int SimpleRingBuffer::getDisplayLength() const noexcept
{
    const auto period = syncLength.load();
    return period > 0.0 ? juce::roundToInt (std::min (period, (double) length)) : length.load();
}

int SimpleRingBuffer::read (juce::AudioBuffer<float>& target)
{
    const SpinReadWriteLock::ScopedTryReadLock guard (&getDataLock());

    if (! guard)
        return 0;

    const auto isSynced = syncLength > 0.0;
    const auto count = std::min (getDisplayLength(), target.getNumSamples());

    // A copy waits for a write that is running. One that a write began during is made again: a frame shows whole blocks,
    // unless the writer never pauses, as one that writes single samples may.
    const auto waitForWrite = [this]
    {
        for (;; std::this_thread::yield())
            if (const auto begun = writesBegun.load (std::memory_order_acquire); ! isBeingWritten.load (std::memory_order_acquire))
                return begun;
    };

    for (int attempt = 1;; ++attempt)
    {
        const auto begun = waitForWrite();
        copyWhole (target, count, isSynced || length < minRotatedLength ? 0 : writeIndex.load());
        std::atomic_thread_fence (std::memory_order_acquire);

        if (writesBegun.load (std::memory_order_relaxed) == begun || attempt == maxCopyAttempts)
            break;
    }

    for (int channel = 0; channel < std::min (target.getNumChannels(), getNumChannels()); ++channel)
        FloatSanitizers::sanitizeFloatArray (target.getArrayOfWritePointers()[channel], count);

    return isSynced ? 0 : numAvailable.exchange (0);
}

void SimpleRingBuffer::copyWhole (juce::AudioBuffer<float>& target, int count, int oldest) const noexcept
{
    const auto beforeEnd = std::min (count, length - oldest);

    for (int channel = 0; channel < std::min (target.getNumChannels(), getNumChannels()); ++channel)
    {
        const auto* ring = channelOf (*internalBuffer, channel);
        auto* copy = target.getArrayOfWritePointers()[channel];

        LiveSamples::copy (copy, ring + oldest, beforeEnd);
        LiveSamples::copy (copy + beforeEnd, ring, count - beforeEnd);
    }
}

void SimpleRingBuffer::onComplexDataEvent (ComplexDataUIUpdaterBase::EventType type, juce::var)
{
    const juce::ScopedLock guard (readBufferLock);
    resizeReadBuffer();

    if (type == ComplexDataUIUpdaterBase::EventType::ContentRedirected || readBuffer.getNumSamples() == 0)
        return;

    // Held over both steps: a copy that could not be refreshed must not be processed a second time.
    if (const SpinReadWriteLock::ScopedTryReadLock dataGuard (&getDataLock()); dataGuard)
    {
        read (readBuffer);

        // A buffer that only its owner holds has no display to work for.
        if (getReferenceCount() > 1)
            properties->postProcessReadBuffer (readBuffer);
    }
}

juce::var SimpleRingBuffer::getReadChannel (int channel) const
{
    const juce::ScopedLock guard (readBufferLock);

    if (! juce::isPositiveAndBelow (channel, readBuffer.getNumChannels()))
        return juce::var::undefined();

    return new VariantBuffer (channelOf (readBuffer, channel), readBuffer.getNumSamples(), readStorage);
}

std::shared_ptr<juce::AudioBuffer<float>> SimpleRingBuffer::getWriteBuffer() const noexcept
{
    const SpinReadWriteLock::ScopedReadLock guard (getDataLock());
    return internalBuffer;
}

void SimpleRingBuffer::setCurrentWriter (WriterBase* writer)
{
    const juce::ScopedLock guard (readBufferLock);
    currentWriter = writer;

    // The properties follow too: left with the writer they were made for, which may be gone, a display of a new
    // writer of the same kind would stay blank.
    properties->writer = writer;
    writerIdentity = writer;
}

SimpleRingBuffer::WriterBase* SimpleRingBuffer::getCurrentWriter() const
{
    const juce::ScopedLock guard (readBufferLock);
    return currentWriter;
}

int SimpleRingBuffer::setPropertyObject (PropertyObject::Ptr object)
{
    if (object == nullptr)
        object = new PropertyObject (getCurrentWriter());

    {
        auto previous = object;
        const juce::ScopedLock guard (readBufferLock);
        std::swap (properties, previous);
    }

    object->attachToBuffer (this);

    const auto numChannels = channelCount > 0 ? channelCount.load() : object->getStoredSize (PropertyObject::numChannelsId);
    const auto numSamples = length > 0 ? length.load() : object->getStoredSize (PropertyObject::bufferLengthId);

    // Whenever a size is known, so that it is brought within what the new properties allow: one that they would not
    // take, kept as it was, would leave the buffer at a size its display cannot show.
    if (numChannels > 0 || numSamples > 0)
        setRingBufferSize (numChannels, numSamples);

    sendDisplayIndexMessage (0.0f);
    return clear();
}

SimpleRingBuffer::PropertyObject::Ptr SimpleRingBuffer::getPropertyObject() const
{
    const juce::ScopedLock guard (readBufferLock);
    return properties;
}

void SimpleRingBuffer::ensurePropertyObjectType()
{
    if (const auto type = getRequestedType(); type != getPropertyObject()->getTypeIndex())
        setPropertyObject (makePropertyObjectForType (type, getCurrentWriter()));
}
} // namespace vexa
