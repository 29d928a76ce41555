/*
 * Builds the views through which nodes read data objects, and maps the data types to names, ids
 * and new objects. The constructor finds the object's type and fills in pointer, size and, where
 * samples are shared, ownership, all under the object's read lock. The accessors then interpret
 * the untyped data pointer by dataType and isXYZ, so these must agree with what was stored there.
 */
#include "data/ExternalData.h"

#include "data/FilterDataObject.h"
#include "data/SliderPackData.h"
#include "data/Table.h"
#include "data/audio/MultiChannelAudioBuffer.h"
#include "data/ring/SimpleRingBuffer.h"

namespace plyx
{
namespace
{
void showChannels (ExternalData& view, std::shared_ptr<const juce::AudioBuffer<float>> buffer)
{
    // The pointer list belongs to the buffer, so storage has to keep the buffer itself alive and
    // not just its samples. The buffer is moved last because the lines before still read it.
    view.data = const_cast<const float**> (buffer->getArrayOfReadPointers());
    view.numChannels = buffer->getNumChannels();
    view.numSamples = buffer->getNumSamples();
    view.storage = std::move (buffer);
}

void showAudioFile (ExternalData& view, const vexa::MultiChannelAudioBuffer& file)
{
    // A file still to be decoded shows nothing yet, and is not decoded here: the view is taken under the data lock, which
    // the decoding would need, and the owner who left it for later decodes it where it means to.
    if (file.getDeferredLoad() != nullptr)
        return;

    if (! file.isXYZ())
    {
        showChannels (view, file.getRangeSamples());
        view.sampleRate = file.getSampleRate();
        return;
    }

    const auto items = file.getXYZItems();
    const auto first = file.getFirstXYZSample();

    view.isXYZ = true;
    view.data = const_cast<vexa::MultiChannelAudioBuffer::XYZItem*> (items->begin());
    view.numSamples = items->size();
    // The first sample speaks for the whole set. Without one the channel count is 0, which makes
    // isEmpty true even if there are items.
    view.numChannels = first != nullptr ? first->buffer.getNumChannels() : 0;
    view.sampleRate = first != nullptr ? first->sampleRate : 44100.0;
    view.storage = items;
}
} // namespace

ExternalData::ExternalData (vexa::ComplexDataUIBase* object) : dataType (getDataTypeOf (object)), obj (object)
{
    if (object == nullptr)
        return;

    // Held to the end, so that pointer, size and storage describe the same content. A filter
    // object matches no branch below: its view has a type and an object but no samples.
    const vexa::SpinReadWriteLock::ScopedReadLock guard (object->getDataLock());

    if (auto* table = dynamic_cast<vexa::Table*> (object))
    {
        data = table->getWritePointer();
        numSamples = table->getTableSize();
        numChannels = 1;
    }
    else if (const auto* pack = dynamic_cast<vexa::SliderPackData*> (object))
    {
        data = pack->getCachedData();
        numSamples = pack->getNumSliders();
        numChannels = 1;
        storage = pack->getStorage();
    }
    else if (const auto* file = dynamic_cast<vexa::MultiChannelAudioBuffer*> (object))
    {
        showAudioFile (*this, *file);
    }
    else if (const auto* ring = dynamic_cast<vexa::SimpleRingBuffer*> (object))
    {
        showChannels (*this, ring->getWriteBuffer());
    }
}

std::span<float> ExternalData::getChannelBlock (int channel) const noexcept
{
    if (isEmpty() || isXYZ)
        return {};

    if (dataType == DataType::Table || dataType == DataType::SliderPack)
        return { static_cast<float*> (data), (size_t) numSamples };

    // With two channels, channel 5 gives index 1 and channel -1 gives index 0. The check for an
    // empty view has ruled out a negative size, which the cast would turn into a huge one.
    return { static_cast<float* const*> (data)[juce::jlimit (0, numChannels - 1, channel)], (size_t) numSamples };
}

// The result does not share in storage, so it must not outlive the samples that this view keeps.
juce::AudioBuffer<float> ExternalData::toAudioBuffer() const
{
    if (isEmpty() || isXYZ)
        return {};

    if (dataType == DataType::AudioFile || dataType == DataType::DisplayBuffer)
        return { static_cast<float* const*> (data), numChannels, numSamples };

    auto* channel = static_cast<float*> (data);
    // The buffer copies the list of channel pointers, so the address of a local is enough here.
    return { &channel, 1, numSamples };
}

void ExternalData::setDisplayedValue (double position) const
{
    // Sent asynchronously, so the audio thread may call this.
    if (obj != nullptr)
        obj->sendDisplayIndexMessage ((float) position);
}

juce::String ExternalData::getDataTypeName (DataType type, bool plural)
{
    // Indexed by the enum's value, so the order must follow DataType.
    constexpr std::array names { "Table", "SliderPack", "AudioFile", "Filter", "DisplayBuffer" };

    if ((size_t) type < names.size())
        return juce::String (names[(size_t) type]) + (plural ? "s" : "");

    return type == DataType::ConstantLookup ? "ConstantLookup" : "";
}

ExternalData::DataType ExternalData::getDataTypeFromId (const juce::Identifier& singularName)
{
    // Compares with the singular names of the five stored types, so "Tables" and "ConstantLookup"
    // both give None.
    for (int i = 0; i < numDataTypes; ++i)
        if (singularName.toString() == getDataTypeName ((DataType) i))
            return (DataType) i;

    return DataType::None;
}

juce::Identifier ExternalData::getNumDataObjectsId (DataType type) { return "Num" + getDataTypeName (type, true); }

ExternalData::DataType ExternalData::getDataTypeOf (const vexa::ComplexDataUIBase* object) noexcept
{
    // A cast from null gives null, so a null object falls through to None. Classes derived from
    // these types match as well.
    if (dynamic_cast<const vexa::SliderPackData*> (object) != nullptr)
        return DataType::SliderPack;

    if (dynamic_cast<const vexa::Table*> (object) != nullptr)
        return DataType::Table;

    if (dynamic_cast<const vexa::MultiChannelAudioBuffer*> (object) != nullptr)
        return DataType::AudioFile;

    if (dynamic_cast<const vexa::FilterDataObject*> (object) != nullptr)
        return DataType::Filter;

    return dynamic_cast<const vexa::SimpleRingBuffer*> (object) != nullptr ? DataType::DisplayBuffer : DataType::None;
}

vexa::ComplexDataUIBase::Ptr ExternalData::createDataObject (DataType type)
{
    switch (type)
    {
        case DataType::Table: return new vexa::SampleLookupTable();
        case DataType::SliderPack: return new vexa::SliderPackData();
        case DataType::AudioFile: return new vexa::MultiChannelAudioBuffer();
        case DataType::Filter: return new vexa::FilterDataObject();
        case DataType::DisplayBuffer: return new vexa::SimpleRingBuffer();
        default: return nullptr;
    }
}
} // namespace plyx
