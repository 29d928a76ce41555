/*
 * Checks how a display writer binds to a ring buffer, hands over its specs and its claim to be the
 * current writer, and gives both buffer and claim up again. Tests bind through setExternalData,
 * write a value and read back the newest sample.
 */
#include "data/Table.h"
#include "nodes/runtime/data/DisplayBufferBase.h"

#include <gmock/gmock.h>

namespace nodalis::data
{
namespace
{
using vexa::SimpleRingBuffer;
using DisplayType = SimpleRingBuffer::DisplayType;

// Makes writeDisplayValue public, so the tests can call it directly.
struct Writer : display_buffer_base
{
    using display_buffer_base::display_buffer_base;
    using display_buffer_base::writeDisplayValue;
};

// The newest value sits at the end of the copy. The copy is cleared first, so an unwritten buffer
// reads as 0.
float lastWritten (SimpleRingBuffer& buffer, int channel)
{
    juce::AudioBuffer<float> copy (buffer.getNumChannels(), buffer.getNumSamples());
    copy.clear();
    buffer.read (copy);
    return copy.getSample (channel, copy.getNumSamples() - 1);
}

TEST (DisplayBuffer, ABufferBoundLateGetsTheLastSpecs)
{
    Writer writer (DisplayType::Oscilloscope);
    writer.prepare ({ 48000.0, 512, 2 });

    SimpleRingBuffer::Ptr buffer = new SimpleRingBuffer();
    buffer->setRingBufferSize (1, 4096);
    writer.setExternalData (plyx::ExternalData (buffer.get()), 0);

    // The channel count grows from 1 to the prepared 2, while the length chosen for the buffer is
    // kept.
    EXPECT_EQ (buffer->getNumChannels(), 2);
    EXPECT_EQ (buffer->getNumSamples(), 4096);
    EXPECT_EQ (buffer->getSamplerate(), 48000.0);
    EXPECT_TRUE (buffer->isCurrentWriter (&writer));
    EXPECT_EQ (buffer->getRequestedType(), DisplayType::Oscilloscope);

    writer.writeDisplayValue (0.25, 100);
    EXPECT_EQ (lastWritten (*buffer, 0), 0.25f);
    EXPECT_EQ (lastWritten (*buffer, 1), 0.25f);
}

TEST (DisplayBuffer, AnotherKindOfObjectUnbindsAndGivesUpTheWriter)
{
    SimpleRingBuffer::Ptr buffer = new SimpleRingBuffer();
    buffer->setRingBufferSize (1, 4096);
    juce::ReferenceCountedObjectPtr<vexa::Table> table = new vexa::SampleLookupTable();

    {
        Writer writer;
        writer.setExternalData (plyx::ExternalData (buffer.get()), 0);
        writer.setExternalData (plyx::ExternalData (table.get()), 0);
        EXPECT_FALSE (buffer->isCurrentWriter (&writer));
        // Only the test's own pointer is left, so the writer has let go of its reference.
        EXPECT_EQ (buffer->getReferenceCount(), 1);

        writer.writeDisplayValue (0.5, 10);
        EXPECT_EQ (lastWritten (*buffer, 0), 0.0f);

        // Bound again so that the end of the scope, and not another binding, has to clear the
        // current writer.
        writer.setExternalData (plyx::ExternalData (buffer.get()), 0);
    }

    EXPECT_EQ (buffer->getCurrentWriter(), nullptr);
}

TEST (DisplayBuffer, AWriterThatIsNotCurrentWritesOnlyIntoAnActiveBuffer)
{
    SimpleRingBuffer::Ptr buffer = new SimpleRingBuffer();
    buffer->setRingBufferSize (1, 4096);

    Writer first, second;
    first.setExternalData (plyx::ExternalData (buffer.get()), 0);
    // Binding second makes this one the current writer, so the order of the two calls decides
    // which write arrives below.
    second.setExternalData (plyx::ExternalData (buffer.get()), 0);

    buffer->setActive (false);
    first.writeDisplayValue (0.5, 10);
    EXPECT_EQ (lastWritten (*buffer, 0), 0.0f);

    second.writeDisplayValue (0.75, 10);
    EXPECT_EQ (lastWritten (*buffer, 0), 0.75f);
}
} // namespace
} // namespace nodalis::data
