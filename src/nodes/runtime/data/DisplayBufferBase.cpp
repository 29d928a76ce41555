/*
 * Ties a node to the display buffer in its slot. Binding first gives up the old buffer, then
 * claims the new one as its writer, and only then publishes the pointer under bufferLock. Display
 * writes go through withRingBuffer(), which reads that pointer.
 */
#include "nodes/runtime/data/DisplayBufferBase.h"

namespace nodalis::data
{
using vexa::SimpleRingBuffer;
using vexa::SpinReadWriteLock;

display_buffer_base::~display_buffer_base() { unbind(); }

void display_buffer_base::unbind()
{
    SimpleRingBuffer::Ptr previous;

    {
        const SpinReadWriteLock::ScopedWriteLock guard (bufferLock);
        previous = std::exchange (ringBuffer, nullptr);
    }

    // Another node may have become the writer in the meantime, and its claim is left alone.
    if (previous != nullptr && previous->isCurrentWriter (this))
        previous->setCurrentWriter (nullptr);
}

void display_buffer_base::setExternalData (const plyx::ExternalData& data, int slotIndex)
{
    unbind();
    base::setExternalData (data, slotIndex);

    SimpleRingBuffer::Ptr bound = dynamic_cast<SimpleRingBuffer*> (data.obj);

    if (bound == nullptr)
        return;

    bound->setCurrentWriter (this);
    bound->setRequestedType (displayType);

    {
        const SpinReadWriteLock::ScopedWriteLock guard (bufferLock);
        ringBuffer = bound;
    }

    if (lastSpecs.sampleRate > 0.0)
        prepare (lastSpecs);
}

void display_buffer_base::prepare (const PrepareSpecs& specs)
{
    lastSpecs = specs;

    SimpleRingBuffer::Ptr bound;

    {
        const SpinReadWriteLock::ScopedReadLock guard (bufferLock);
        // The extra reference keeps the buffer alive, so the resizing below can run without
        // bufferLock.
        bound = ringBuffer;
    }

    if (bound == nullptr)
        return;

    // Specs with 0 channels still give the buffer 1.
    bound->setRingBufferSize (std::max (1, specs.numChannels), bound->getNumSamples());
    bound->setSamplerate (specs.sampleRate);
}

void display_buffer_base::writeDisplayValue (double value, int numSamples) noexcept
{
    withRingBuffer (
        [&] (SimpleRingBuffer& buffer)
        {
            if (buffer.isActive() || buffer.isCurrentWriter (this))
                buffer.writeValue (value, numSamples);
        });
}

void display_buffer_base::refreshDisplay() noexcept
{
    withRingBuffer ([] (SimpleRingBuffer& buffer) { buffer.sendDisplayIndexMessage (0.0f); });
}
} // namespace nodalis::data
