/*
 * Finds a data slot in two ways: as the object behind a type and index, through the concrete
 * holder's typed getters, and as one number counted through all types, from the holder's object
 * counts.
 */
#include "data/ExternalDataHolder.h"

#include "data/FilterDataObject.h"
#include "data/SliderPackData.h"
#include "data/Table.h"
#include "data/audio/MultiChannelAudioBuffer.h"
#include "data/ring/SimpleRingBuffer.h"

namespace plyx
{
using DataType = ExternalData::DataType;

vexa::ComplexDataUIBase* ExternalDataHolder::getComplexBaseType (DataType type, int index)
{
    switch (type)
    {
        case DataType::Table: return getTable (index);
        case DataType::SliderPack: return getSliderPack (index);
        case DataType::AudioFile: return getAudioFile (index);
        case DataType::Filter: return getFilterData (index);
        case DataType::DisplayBuffer: return getDisplayBuffer (index);
        default: return nullptr;
    }
}

int ExternalDataHolder::getAbsoluteIndex (DataType type, int index) const
{
    // Adds up the objects of the types with a lower enum value. With two tables and tables as the
    // one lower type, slider pack 0 becomes 2. This matches the numbers in setAllExternalData() as
    // long as forEachDataType() visits the types in ascending order.
    ExternalData::forEachDataType ([&] (DataType other) { index += other < type ? getNumDataObjects (other) : 0; });
    return index;
}
} // namespace plyx
