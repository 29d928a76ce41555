#pragma once

#include "data/ComplexDataUIBase.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <span>

namespace plyx
{
/** How a node sees a data object: where the samples are, and how many.

    A view is a snapshot. It shares ownership of samples that the object may replace, so it can go out of date but never
    dangles. It does not own the object. Assigning over a view can free samples, which is no job for the audio thread.
*/
struct ExternalData
{
    enum class DataType
    {
        Table = 0,
        SliderPack = 1,
        AudioFile = 2,
        Filter = 3,
        DisplayBuffer = 4,
        None = 5,
        ConstantLookup = 6 ///< Only a name: no holder stores these.
    };

    static constexpr int numDataTypes = (int) DataType::None;

    /** The icons of the data types. Defined with the editors. */
    class Factory;

    ExternalData() = default;

    /** Waits for a writer on another thread. */
    explicit ExternalData (vexa::ComplexDataUIBase*);

    /** Also a block that claims fewer samples than none, which nothing may read. */
    bool isEmpty() const noexcept { return dataType == DataType::None || numSamples <= 0 || numChannels == 0 || data == nullptr; }

    /** A channel past the last gives the last. Empty for an XYZ set. */
    std::span<float> getChannelBlock (int channel) const noexcept;

    /** Refers to the samples, without copying them. */
    juce::AudioBuffer<float> toAudioBuffer() const;

    /** Tells the object's editors where the node is reading. */
    void setDisplayedValue (double position) const;

    /** For a ScopedTryReadLock. Null for an empty view. */
    vexa::SpinReadWriteLock* getDataLock() const noexcept { return obj != nullptr ? &obj->getDataLock() : nullptr; }

    static juce::String getDataTypeName (DataType, bool plural = false);
    static DataType getDataTypeFromId (const juce::Identifier& singularName);

    /** The property under which a holder stores its count, as in "NumTables". */
    static juce::Identifier getNumDataObjectsId (DataType);

    static DataType getDataTypeOf (const vexa::ComplexDataUIBase*) noexcept;

    /** Null for a type that has no objects. */
    static vexa::ComplexDataUIBase::Ptr createDataObject (DataType);

    template <typename Function>
    static void forEachDataType (Function&& function)
    {
        for (int i = 0; i < numDataTypes; ++i)
            function ((DataType) i);
    }

    DataType dataType = DataType::None;
    int numSamples = 0; ///< Per channel. For an XYZ set, the number of its items.
    int numChannels = 0;
    bool isXYZ = false;

    /** The floats of a table or slider pack, the channel pointers of an audio file or display buffer, or the XYZ items. */
    void* data = nullptr;

    vexa::ComplexDataUIBase* obj = nullptr;
    double sampleRate = 0.0; ///< Of an audio file.
    std::shared_ptr<const void> storage;
};
} // namespace plyx
