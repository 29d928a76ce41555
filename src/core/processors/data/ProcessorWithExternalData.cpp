/*
 * Stores the data objects of a module in one list per type, creates them, and shares them between
 * modules. Changes to a single slot go through store(), which replaces or appends under the locks,
 * while lookups take the spin lock just for the moment of reading. Linking puts the source's
 * object into the destination slot, then notes the link at both ends. The static classes fill
 * their lists in the constructor; the dynamic one creates an object when a slot is first looked
 * up.
 */
#include "core/processors/data/ProcessorWithExternalData.h"

#include "core/controller/MainController.h"
#include "data/FilterDataObject.h"
#include "data/SliderPackData.h"
#include "data/Table.h"
#include "data/audio/MultiChannelAudioBuffer.h"
#include "data/ring/SimpleRingBuffer.h"
#include "pools/PooledAudioFileDataProvider.h"

namespace vexa
{
namespace
{
using plyx::ExternalData;

// Guards the array of lists: a type outside 0 to numDataTypes - 1 would index past its end.
bool hasObjects (ExternalData::DataType type) noexcept { return juce::isPositiveAndBelow ((int) type, ExternalData::numDataTypes); }
} // namespace

ComplexDataUIBase::Ptr ProcessorWithExternalData::createAndInitNewData (DataType type) const
{
    auto object = ExternalData::createDataObject (type);

    if (object == nullptr)
        return nullptr;

    if (auto* audioFile = dynamic_cast<MultiChannelAudioBuffer*> (object.get()))
        audioFile->setProvider (new PooledAudioFileDataProvider (dataController));

    object->setGlobalUIUpdater (dataController->getGlobalUIUpdater());
    object->setUndoManager (dataController->getControlUndoManager());
    return object;
}

// Each side notes its own slot, not the partner. Linking the source's slot 2 to slot 0 here adds {
// type, 2 } there and { type, 0 } here, and repeating it adds nothing. A source that is some other
// kind of holder leaves no note, and referenceShared() is not called.
void ProcessorWithExternalData::linkTo (DataType type, ExternalDataHolder& source, int sourceIndex, int destinationIndex)
{
    if (auto* other = dynamic_cast<ProcessorWithExternalData*> (&source))
    {
        other->links.addIfNotAlreadyThere ({ type, sourceIndex });
        links.addIfNotAlreadyThere ({ type, destinationIndex });
        referenceShared (type, destinationIndex);
    }
}

//==============================================================================
int ProcessorWithStoredData::getNumDataObjects (DataType type) const
{
    const std::scoped_lock guard (objectsLock);
    return hasObjects (type) ? (int) objects[(size_t) type].size() : 0;
}

ComplexDataUIBase* ProcessorWithStoredData::getObject (DataType type, int index)
{
    const std::scoped_lock guard (objectsLock);
    const auto& list = objects[(size_t) type];
    return juce::isPositiveAndBelow (index, list.size()) ? list[(size_t) index].get() : nullptr;
}

// The static_casts in these getters rely on a list holding objects of its own type and no other,
// which whoever calls store() has to ensure. As getObject() is virtual, the same getters create
// missing objects in the dynamic subclass.
Table* ProcessorWithStoredData::getTable (int index) { return static_cast<Table*> (getObject (DataType::Table, index)); }
SliderPackData* ProcessorWithStoredData::getSliderPack (int index)
{
    return static_cast<SliderPackData*> (getObject (DataType::SliderPack, index));
}

MultiChannelAudioBuffer* ProcessorWithStoredData::getAudioFile (int index)
{
    return static_cast<MultiChannelAudioBuffer*> (getObject (DataType::AudioFile, index));
}

FilterDataObject* ProcessorWithStoredData::getFilterData (int index)
{
    return static_cast<FilterDataObject*> (getObject (DataType::Filter, index));
}

SimpleRingBuffer* ProcessorWithStoredData::getDisplayBuffer (int index)
{
    return static_cast<SimpleRingBuffer*> (getObject (DataType::DisplayBuffer, index));
}

void ProcessorWithStoredData::addObjects (DataType type, int count)
{
    for (int i = 0; i < count; ++i)
        store (type, getNumDataObjects (type), createAndInitNewData (type));
}

// Looks up the old object with the base class's getObject() on purpose. The dynamic override would
// create one for the empty slot, and would lock creationLock again on a thread that already holds
// it.
void ProcessorWithStoredData::store (DataType type, int index, ComplexDataUIBase::Ptr object)
{
    if (! hasObjects (type) || index < 0)
        return;

    // The audio thread may be using the object that is replaced until the end of its block.
    const auto isReplacing = ProcessorWithStoredData::getObject (type, index) != nullptr;
    const LockHelpers::ScopedTypeLock audioLock (dataController, LockHelpers::Type::AudioLock, isReplacing);
    const std::scoped_lock guard (objectsLock);

    auto& list = objects[(size_t) type];
    // Grows the list but never shrinks it. Storing at index 3 in a list of one gives four slots,
    // with 1 and 2 empty.
    list.resize (std::max (list.size(), (size_t) index + 1));
    // The swap leaves the old object in the parameter, which outlives the two local locks. If this
    // was its last reference, it is deleted after both are released.
    std::swap (list[(size_t) index], object);
}

void ProcessorWithStoredData::swapObjects (ProcessorWithStoredData& other)
{
    // Taking both locks in one scoped_lock avoids a deadlock when two threads swap the same pair
    // in opposite directions.
    const std::scoped_lock guard (objectsLock, other.objectsLock);
    objects.swap (other.objects);
}

void ProcessorWithStoredData::linkTo (DataType type, ExternalDataHolder& source, int sourceIndex, int destinationIndex)
{
    if (! juce::isPositiveAndBelow (destinationIndex, getNumDataObjects (type)))
        return;

    if (auto* shared = source.getComplexBaseType (type, sourceIndex))
    {
        // The object has to be in place before the base class notes the link, because that calls
        // referenceShared(), which promises that the slot already holds it.
        store (type, destinationIndex, shared);
        ProcessorWithExternalData::linkTo (type, source, sourceIndex, destinationIndex);
    }
}

//==============================================================================
ProcessorWithStaticExternalData::ProcessorWithStaticExternalData (MainController* controller, int numTables, int numSliderPacks)
    : ProcessorWithStoredData (controller)
{
    addObjects (DataType::Table, numTables);
    addObjects (DataType::SliderPack, numSliderPacks);
    addObjects (DataType::DisplayBuffer, 1);
}

ProcessorWithSingleStaticExternalData::ProcessorWithSingleStaticExternalData (MainController* controller, DataType type, int count)
    : ProcessorWithStoredData (controller), dataType (type)
{
    addObjects (type, count);
}

void ProcessorWithSingleStaticExternalData::linkTo (DataType type, ExternalDataHolder& source, int sourceIndex, int destinationIndex)
{
    if (type != dataType || destinationIndex < 0 || ! juce::isPositiveAndBelow (sourceIndex, source.getNumDataObjects (type)))
        return;

    if (auto* shared = source.getComplexBaseType (type, sourceIndex))
    {
        // With two objects, destination 5 becomes 2 and appends a third, while destination 1
        // replaces the second. The link is noted under the adjusted index, so isLinked() must be
        // asked about that one.
        destinationIndex = std::min (destinationIndex, getNumDataObjects (type));
        store (type, destinationIndex, shared);
        ProcessorWithExternalData::linkTo (type, source, sourceIndex, destinationIndex);
    }
}

//==============================================================================
ComplexDataUIBase* ProcessorWithDynamicExternalData::getObject (DataType type, int index)
{
    if (auto* existing = ProcessorWithStoredData::getObject (type, index))
        return existing;

    if (! juce::isPositiveAndBelow (index, maxNumSlots))
        return nullptr;

    const std::scoped_lock guard (creationLock);

    // Checked again under the lock, since another thread may have filled the slot after the first
    // look. Without this, the second thread would replace an object that the first has already
    // handed out.
    if (ProcessorWithStoredData::getObject (type, index) == nullptr)
        store (type, index, createAndInitNewData (type));

    return ProcessorWithStoredData::getObject (type, index);
}

void ProcessorWithDynamicExternalData::registerExternalObject (DataType type, int index, ComplexDataUIBase::Ptr object)
{
    // With two objects, index 7 becomes 2 and appends. A slot emptied by a mismatched type gets a
    // fresh object at the next lookup.
    store (type, std::min (index, getNumDataObjects (type)), ExternalData::getDataTypeOf (object.get()) == type ? object : nullptr);
}

void ProcessorWithDynamicExternalData::saveComplexDataTypeAmounts (juce::ValueTree& tree) const
{
    ExternalData::forEachDataType (
        [&] (DataType type)
        {
            // The count includes empty slots. If slot 3 alone was ever used, 4 is saved, and
            // restoring creates all four.
            if (const auto count = getNumDataObjects (type); count > 0)
                tree.setProperty (ExternalData::getNumDataObjectsId (type), count, nullptr);
        });
}

void ProcessorWithDynamicExternalData::restoreComplexDataTypes (const juce::ValueTree& tree)
{
    ExternalData::forEachDataType (
        [&] (DataType type)
        {
            // A missing property reads as 0 and creates nothing, and a count of 10000 is cut to
            // 4096. Objects that exist already stay, even beyond the count.
            const auto count = std::min ((int) tree[ExternalData::getNumDataObjectsId (type)], maxNumSlots);

            for (int i = 0; i < count; ++i)
                getObject (type, i);
        });
}
} // namespace vexa
