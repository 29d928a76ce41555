/*
 * Prepares two ring buffer displays: a modulation plotter, whose values pass through a replaceable
 * function, and an oscilloscope. The constructors store default sizes, which setPropertyObject()
 * uses for a buffer that has no size yet. The oscilloscope draws from a copy of the read buffer,
 * with each channel stretched into its own strip.
 */
#include "data/ring/AnalyserProperties.h"

namespace vexa
{
ModPlotterPropertyObject::ModPlotterPropertyObject (SimpleRingBuffer::WriterBase* bufferWriter) : PropertyObject (bufferWriter)
{
    storeProperty (bufferLengthId, 65536);
    storeProperty (numChannelsId, 1);
}

void ModPlotterPropertyObject::setTransformFunction (Transform function)
{
    const juce::ScopedLock guard (propertyLock);
    // The old function leaves in the parameter, so it is destroyed after the lock is released.
    transformFunction.swap (function);
}

int ModPlotterPropertyObject::constrainLength (int numSamples) const
{
    // 5000 becomes 8192. Both limits are powers of two, so rounding up can't pass the upper one.
    return juce::nextPowerOfTwo (juce::jlimit (4096, 131072, numSamples));
}

void ModPlotterPropertyObject::postProcessReadBuffer (juce::AudioBuffer<float>& readBuffer)
{
    // The lock is held through the call, so setTransformFunction() on another thread waits until a
    // running transform is done.
    if (const juce::ScopedLock guard (propertyLock); transformFunction)
        transformFunction (readBuffer.getWritePointer (0), readBuffer.getNumSamples());
}
} // namespace vexa

namespace nodalis::analyse::Helpers
{
Oscilloscope::Oscilloscope (vexa::SimpleRingBuffer::WriterBase* bufferWriter) : PropertyObject (bufferWriter)
{
    storeProperty (bufferLengthId, 8192);
    storeProperty (numChannelsId, 1);
}

juce::Path Oscilloscope::createPath (juce::Range<int>, juce::Range<float>, juce::Rectangle<float> area, double) const
{
    constexpr auto margin = 2.0f;

    if (getBuffer() == nullptr || getBuffer()->getNumChannels() != 2)
        return createChannelPath (0, area.reduced (margin));

    // removeFromTop() also shrinks the area, which leaves the lower half for channel 1.
    auto path = createChannelPath (0, area.removeFromTop (area.getHeight() / 2.0f).reduced (margin));
    path.addPath (createChannelPath (1, area.reduced (margin)));
    return path;
}

juce::Path Oscilloscope::createChannelPath (int channel, juce::Rectangle<float> area) const
{
    const auto samples = copyReadChannel (channel);
    const auto count = samples.empty() ? 0 : std::min ((int) samples.size(), getBuffer()->getDisplayLength());
    juce::Path path;

    if (count == 0)
        return path;

    // A step covers two pixels: 8192 samples over 100 pixels give 2 * 82 = 164, enough for an
    // outline if the whole buffer is shown.
    const auto step = std::max (1, 2 * juce::roundToInt ((double) count / std::max (1, (int) area.getWidth())));
    const auto drawOutline = count == (int) samples.size() && step > 100;
    const auto extremesAt = [&] (int i)
    { return juce::FloatVectorOperations::findMinAndMax (samples.data() + i, std::min (step, count - i)); };

    // The first two keep full scale in view.
    path.startNewSubPath (0.0f, 1.0f);
    path.startNewSubPath (0.0f, -1.0f);
    path.startNewSubPath (0.0f, 0.0f);

    for (int i = 0; i < count; i += step)
        path.lineTo ((float) i, drawOutline ? -std::max (extremesAt (i).getEnd(), 0.0f) : -extremesAt (i).getEnd());

    // Goes back along the lower edge, so that both edges enclose one shape.
    if (drawOutline)
        for (auto i = count - 1; i >= 0; i -= step)
            path.lineTo ((float) i, -std::min (extremesAt (i).getStart(), 0.0f));

    path.lineTo (path.getCurrentPosition().withY (0.0f));
    stretchToFill (path, area);
    return path;
}
} // namespace nodalis::analyse::Helpers
