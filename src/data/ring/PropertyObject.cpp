/*
 * Holds what the property objects share: the choice of one for a display type, the named values,
 * and the drawing of the read buffer. The values are guarded by propertyLock and the samples by
 * the buffer's read-buffer lock. createPath() works on a copy, so it holds neither while it draws.
 * Once a buffer is attached, its real size answers for the two size properties; until then the
 * stored values do.
 */
#include "base/values/FloatSanitizers.h"
#include "data/ring/AnalyserProperties.h"
#include "data/ring/ShapeProperties.h"

namespace vexa
{
using PropertyObject = SimpleRingBuffer::PropertyObject;

PropertyObject::Ptr SimpleRingBuffer::makePropertyObjectForType (DisplayType type, WriterBase* writer)
{
    namespace analysers = nodalis::analyse::Helpers;

    switch (type)
    {
        case DisplayType::ModPlotter: return new ModPlotterPropertyObject (writer);
        case DisplayType::AttackRelease: return new AttackReleasePropertyObject (writer);
        case DisplayType::Ahdsr: return new AhdsrRingBufferProperties (writer);
        case DisplayType::Spectrum: return new analysers::FFT (writer);
        case DisplayType::Oscilloscope: return new analysers::Oscilloscope (writer);
        case DisplayType::Goniometer: return new analysers::GonioMeter (writer);
        case DisplayType::Oscillator: return new OscillatorDisplayObject (writer);
        default: return nullptr;
    }
}

int PropertyObject::constrainLength (int numSamples) const { return juce::jlimit (512, 131072, numSamples); }
int PropertyObject::constrainNumChannels (int numChannels) const { return juce::jlimit (1, 2, numChannels); }

void PropertyObject::attachToBuffer (SimpleRingBuffer* newBuffer) { buffer = newBuffer; }

juce::var PropertyObject::getProperty (const juce::Identifier& id) const
{
    // The buffer may have another size than was asked for: 5000 set on a ModPlotterPropertyObject
    // is stored as 5000 but read back as 8192.
    if (buffer != nullptr && id.toString() == bufferLengthId)
        return buffer->getNumSamples();

    if (buffer != nullptr && id.toString() == numChannelsId)
        return buffer->getNumChannels();

    const juce::ScopedLock guard (propertyLock);
    return propertyValues[id];
}

void PropertyObject::setProperty (const juce::Identifier& id, const juce::var& value)
{
    // Stored even without a buffer, as setPropertyObject() falls back on the stored sizes. The
    // lock is free again before the resize below, which notifies listeners.
    storeProperty (id, value);

    if (buffer == nullptr || (int) value <= 0)
        return;

    if (id.toString() == bufferLengthId)
        buffer->setRingBufferSize (buffer->getNumChannels(), value);
    else if (id.toString() == numChannelsId)
        buffer->setRingBufferSize (value, buffer->getNumSamples());
}

juce::Array<juce::Identifier> PropertyObject::getPropertyIds() const
{
    const juce::ScopedLock guard (propertyLock);
    juce::Array<juce::Identifier> ids;

    for (const auto& property : propertyValues)
        ids.add (property.name);

    return ids;
}

void PropertyObject::storeProperty (const juce::Identifier& id, const juce::var& value)
{
    const juce::ScopedLock guard (propertyLock);
    propertyValues.set (id, value);
}

// Leaves the buffer out, unlike getProperty(), which would answer 0 for a buffer that has no size
// yet. An id that was never stored gives 0.
int PropertyObject::getStoredSize (const juce::Identifier& id) const
{
    const juce::ScopedLock guard (propertyLock);
    return propertyValues[id];
}

std::vector<float> PropertyObject::copyReadChannel (int channel) const
{
    if (buffer == nullptr)
        return {};

    const juce::ScopedLock guard (buffer->getReadBufferLock());
    const auto& source = buffer->getReadBuffer();

    if (channel >= source.getNumChannels())
        return {};

    std::vector<float> samples (source.getReadPointer (channel), source.getReadPointer (channel) + source.getNumSamples());
    // read() sanitized the samples before postProcessReadBuffer() ran, so this covers what that
    // step wrote.
    FloatSanitizers::sanitizeFloatArray (samples);
    return samples;
}

void PropertyObject::stretchToFill (juce::Path& path, juce::Rectangle<float> area)
{
    // The scale divides by the path's width and height, so a path that lacks either is left as it
    // is.
    if (! path.getBounds().isEmpty())
        path.applyTransform (path.getTransformToScaleToFit (area, false));
}

juce::Path PropertyObject::createPath (juce::Range<int> sampleRange, juce::Range<float> valueRange, juce::Rectangle<float> targetBounds,
                                       double startValue) const
{
    const auto samples = copyReadChannel (0);
    juce::Path path;

    if (samples.empty())
        return path;

    const auto numSamples = sampleRange.getLength(), end = std::min (numSamples, (int) samples.size());
    const auto step = std::max (1, juce::roundToInt ((double) numSamples / std::max (1, (int) targetBounds.getWidth())));
    // startValue is a share of the range: for -1 to 1, 0.5 gives 1 - 2 * 0.5 = 0, the middle, and
    // 0 gives the bottom edge.
    const auto baseY = valueRange.getEnd() - valueRange.getLength() * (float) startValue;

    // The range is turned upside down within itself, so that its start is at the bottom: mirrored at 0 instead, a range that
    // does not start at 0 would put its values outside the height that the first two fix.
    path.startNewSubPath (0.0f, valueRange.getStart());
    path.startNewSubPath (0.0f, valueRange.getEnd());
    path.startNewSubPath (0.0f, baseY);

    for (auto i = std::max (0, sampleRange.getStart()); i < end; i += std::min (step, end - i))
    {
        const auto extremes = juce::FloatVectorOperations::findMinAndMax (samples.data() + i, std::min (step, end - i));
        // The value farther from 0 stands for the whole step, so a dip to -0.8 is not lost beside
        // a peak of 0.3.
        const auto peak = std::abs (extremes.getStart()) > std::abs (extremes.getEnd()) ? extremes.getStart() : extremes.getEnd();
        path.lineTo ((float) i, valueRange.getEnd() - (valueRange.clipValue (peak) - valueRange.getStart()));
    }

    // Ends at the full range, so that a shorter buffer is not stretched over the whole width.
    path.lineTo ((float) numSamples, baseY);
    stretchToFill (path, targetBounds);
    return path;
}
} // namespace vexa
