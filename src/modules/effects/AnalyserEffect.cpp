/*
 * Records the passing audio in a display buffer, which the interface can draw. The preview type
 * selects the property object that decides the drawing, and the buffer size sets the length of the
 * two channels. Both settings take the detour through DeferredAttributes when they change on the
 * audio thread, whereas applyEffect() writes there directly, block by block.
 */
#include "modules/effects/AnalyserEffect.h"

#include "data/ring/SimpleRingBuffer.h"
#include "dsp/Signal.h"

namespace vexa
{
namespace
{
// An empty result means that the value names no view. The initial type 0 gives one, and so does 1,
// because the named views start at 2.
std::optional<SimpleRingBuffer::DisplayType> getDisplayType (int previewType)
{
    switch (previewType)
    {
        case AnalyserEffect::GoniometerPreview: return SimpleRingBuffer::DisplayType::Goniometer;
        case AnalyserEffect::OscilloscopePreview: return SimpleRingBuffer::DisplayType::Oscilloscope;
        case AnalyserEffect::SpectrumPreview: return SimpleRingBuffer::DisplayType::Spectrum;
        default: return std::nullopt;
    }
}
} // namespace

AnalyserEffect::AnalyserEffect (MainController* controller, const juce::String& initialId)
    : MasterEffectProcessor (controller, initialId), ProcessorWithSingleStaticExternalData (controller, DataType::DisplayBuffer, 1)
{
    finaliseModChains();
    addParameterIds ({ "PreviewType", "BufferSize" });

    if (auto* buffer = getDisplayBuffer (0))
        buffer->setRingBufferSize (2, bufferSize);
}

float AnalyserEffect::getAttribute (int index) const
{
    switch (index)
    {
        case PreviewType: return (float) previewType;
        case BufferSize: return (float) bufferSize;
        default: return 0.0f;
    }
}

float AnalyserEffect::getDefaultValue (int index) const
{
    return index == BufferSize ? (float) defaultBufferSize : MasterEffectProcessor::getDefaultValue (index);
}

void AnalyserEffect::setInternalAttribute (int index, float value)
{
    // Both resize the display buffer, under the lock of its readers.
    if (deferred.defer (index, value))
        return;

    auto* buffer = getDisplayBuffer (0);

    if (index == PreviewType)
    {
        // Stored even if it names no view, so getAttribute() returns what was set while the buffer
        // keeps its present drawing.
        previewType = attributeToInt (value);

        if (const auto type = getDisplayType (previewType); type && buffer != nullptr)
        {
            buffer->setPropertyObject (SimpleRingBuffer::makePropertyObjectForType (*type, nullptr));
            // Follows the exchange of the property object, so that the length held in bufferSize
            // is the one that applies afterwards.
            buffer->setRingBufferSize (2, bufferSize);
        }
    }
    else if (index == BufferSize)
    {
        // 0 keeps the size that the buffer has.
        if (const auto size = std::clamp (attributeToInt (value), 0, 1 << 17); size > 0)
        {
            // The value has been clamped: 200000 is stored as 131072, while -5 becomes 0 and never
            // gets here. It is kept even without a buffer, so the attribute still reads back.
            bufferSize = size;

            if (buffer != nullptr)
                buffer->setRingBufferSize (2, size);
        }
    }
}

void AnalyserEffect::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    MasterEffectProcessor::prepareToPlay (sampleRate, samplesPerBlock);

    if (auto* buffer = getDisplayBuffer (0))
        buffer->setSamplerate (sampleRate);
}

void AnalyserEffect::applyEffect (juce::AudioSampleBuffer& buffer, int startSample, int numSamples)
{
    // The display only receives samples. Without a buffer the block passes with no work done.
    if (auto* display = getDisplayBuffer (0))
        display->write (buffer, startSample, numSamples);
}

juce::ValueTree AnalyserEffect::exportAsValueTree() const
{
    auto tree = MasterEffectProcessor::exportAsValueTree();
    saveAttribute (tree, PreviewType);
    saveAttribute (tree, BufferSize);
    return tree;
}

void AnalyserEffect::restoreFromValueTree (const juce::ValueTree& tree)
{
    MasterEffectProcessor::restoreFromValueTree (tree);
    loadAttribute (tree, PreviewType);
    loadAttribute (tree, BufferSize);
}
} // namespace vexa
