#pragma once

#include "data/ring/SimpleRingBuffer.h"
#include "nodes/runtime/data/DataBase.h"

namespace nodalis::data
{
/** The base of a node that writes into a display ring buffer, which an editor shows.

    It binds the SimpleRingBuffer that its slot brings, becomes that buffer's writer and asks for the node's display type.
    A buffer that comes after prepare() gets the last specs at once, so it has the right channel count and rate. Without a
    buffer every write does nothing.

    setExternalData() and prepare() are for the message or loading thread; the rest is for the audio thread.
*/
class display_buffer_base : public base, public vexa::SimpleRingBuffer::WriterBase
{
public:
    using DisplayType = vexa::SimpleRingBuffer::DisplayType;

    /** The type that a bound buffer is asked for: the property object that the buffer's owner then installs. */
    explicit display_buffer_base (DisplayType type = DisplayType::ModPlotter) noexcept : displayType (type) {}
    ~display_buffer_base() override;

    /** Any object that is not a ring buffer leaves the node unbound. */
    void setExternalData (const plyx::ExternalData&, int slotIndex);

    /** Gives a bound buffer the channel count, keeping its length, and the sample rate. */
    void prepare (const PrepareSpecs&);

protected:
    /** The same value into every channel, for that many samples. Skipped while the buffer is busy elsewhere, or when it is
        neither active nor written by this node.
    */
    void writeDisplayValue (double value, int numSamples) noexcept;

    /** Calls the function with the bound buffer, if there is one and it is free at once. Audio thread. */
    template <typename Function>
    void withRingBuffer (Function&& function) noexcept
    {
        if (const vexa::SpinReadWriteLock::ScopedTryReadLock guard (&bufferLock); guard && ringBuffer != nullptr)
            function (*ringBuffer);
    }

    /** Asks the displays to draw again, through the buffer's updater. Any thread. */
    void refreshDisplay() noexcept;

    const PrepareSpecs& getLastSpecs() const noexcept { return lastSpecs; }

private:
    void unbind();

    const DisplayType displayType;
    vexa::SpinReadWriteLock bufferLock; // guards the pointer, not the buffer, which guards itself
    vexa::SimpleRingBuffer::Ptr ringBuffer;
    PrepareSpecs lastSpecs;
};
} // namespace nodalis::data
