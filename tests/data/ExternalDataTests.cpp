/*
 * Checks how typed data slots are named, counted and numbered, and how a view reaches the object
 * behind a slot. The holder owns two tables, a slider pack and a ring; its counts per type decide
 * the running slot numbers, and a write through a view lands in the holder's own object.
 */
#include "data/EventLog.h"
#include "data/ExternalDataHolder.h"
#include "data/SliderPackData.h"
#include "data/Table.h"
#include "data/ring/SimpleRingBuffer.h"

namespace plyx
{
namespace
{
using DataType = ExternalData::DataType;

struct Holder final : ExternalDataHolder
{
    // Indexed by the type's value, in the order tables, slider packs, audio files, filters,
    // display buffers. The ring comes after 2 + 1 + 0 + 0 other slots, so its absolute index is 3.
    int getNumDataObjects (DataType type) const override { return std::array { 2, 1, 0, 0, 1 }[(size_t) type]; }
    vexa::Table* getTable (int index) override { return index < 2 ? &tables[(size_t) index] : nullptr; }
    vexa::SliderPackData* getSliderPack (int) override { return &pack; }
    vexa::MultiChannelAudioBuffer* getAudioFile (int) override { return nullptr; }
    vexa::FilterDataObject* getFilterData (int) override { return nullptr; }
    vexa::SimpleRingBuffer* getDisplayBuffer (int) override { return &ring; }
    bool confirmDataObject() const override { return true; }

    std::array<vexa::SampleLookupTable, 2> tables;
    vexa::SliderPackData pack;
    vexa::SimpleRingBuffer ring;
};

TEST (ExternalData, TypesGoByTheirStoredNames)
{
    juce::StringArray countIds;

    ExternalData::forEachDataType (
        [&] (DataType type)
        {
            countIds.add (ExternalData::getNumDataObjectsId (type).toString());
            EXPECT_EQ (ExternalData::getDataTypeFromId (ExternalData::getDataTypeName (type)), type);
            EXPECT_EQ (ExternalData (ExternalData::createDataObject (type).get()).dataType, type);
        });

    EXPECT_EQ (countIds.joinIntoString (" "), "NumTables NumSliderPacks NumAudioFiles NumFilters NumDisplayBuffers");
    EXPECT_EQ (ExternalData::getNumDataObjectsId (DataType::ConstantLookup).toString(), "NumConstantLookup");
    EXPECT_EQ (ExternalData::getNumDataObjectsId (DataType::None).toString(), "Num");
    EXPECT_EQ (ExternalData::getDataTypeFromId ("Filters"), DataType::None);
}

TEST (ExternalDataHolder, HandsANodeEverySlotInOrder)
{
    struct
    {
        void setExternalData (const ExternalData& view, int index)
        {
            const auto buffer = view.toAudioBuffer();
            slots << index << ":" << buffer.getNumChannels() << "x" << buffer.getNumSamples() << " ";
        }

        juce::String slots;
    } node;

    Holder holder;
    holder.ring.setRingBufferSize (2, 600);
    holder.setAllExternalData (node);

    // Types with a count of 0 take up no slot. The pack shows 16 samples, one per slider, and the
    // ring the size set above.
    EXPECT_EQ (node.slots, "0:1x512 1:1x512 2:1x16 3:2x600 ");
    EXPECT_EQ (holder.getAbsoluteIndex (DataType::DisplayBuffer, 0), 3);
    EXPECT_EQ (holder.getAbsoluteIndex (DataType::Table, 1), 1);
}

TEST (ExternalDataHolder, AViewReachesItsObjectAndAMissingOneIsEmpty)
{
    Holder holder;
    vexa::test::EventLog log (holder.pack);

    const auto view = holder.getData (DataType::SliderPack, 0);
    // Channel 3 still reaches the pack's values. The write itself raises no event, so the tick
    // below finds just the index.
    view.getChannelBlock (3)[2] = 0.25f;
    view.setDisplayedValue (2.0);
    EXPECT_EQ (holder.pack.getValue (2), 0.25f);
    EXPECT_EQ (log.tick(), "index 2");

    // A type with a count of 0 and one outside the five counted types both give an empty view, on
    // which a displayed value has no effect.
    for (const auto type : { DataType::AudioFile, DataType::ConstantLookup })
    {
        const auto missing = holder.getData (type, 0);
        missing.setDisplayedValue (1.0);
        EXPECT_EQ (missing.dataType, DataType::None);
        EXPECT_TRUE (missing.getChannelBlock (0).empty());
        EXPECT_EQ (missing.toAudioBuffer().getNumChannels(), 0);
    }
}
} // namespace
} // namespace plyx
