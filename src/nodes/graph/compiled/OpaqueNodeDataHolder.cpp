/*
 * Gives a compiled node the data objects that its traits declare, through one slot for each. The
 * constructor first makes the slots, then registers with the network's data holder, and
 * initialises the slots last, since that already sends objects back through setExternalData to the
 * node. Queries go the other way: a kind and an index are turned into a position in the slot list,
 * and that slot is asked for its object.
 */
#include "nodes/graph/compiled/OpaqueNodeDataHolder.h"

#include "nodes/graph/data/DynamicDataSlot.h"
#include "nodes/graph/node/NodeBase.h"
#include "nodes/runtime/OpaqueNode.h"

namespace nodalis
{
namespace
{
using Type = plyx::ExternalData::DataType;

// Null for a kind without a slot class; the constructor then adds nothing for it.
std::unique_ptr<data::pimpl::dynamic_base> createSlot (Type type, data::DataReceiver receiver, int index)
{
    switch (type)
    {
        case Type::Table: return std::make_unique<data::dynamic::table> (receiver, index);
        case Type::SliderPack: return std::make_unique<data::dynamic::sliderpack> (receiver, index);
        case Type::AudioFile: return std::make_unique<data::dynamic::audiofile> (receiver, index);
        case Type::Filter: return std::make_unique<data::dynamic::filter> (receiver, index);
        case Type::DisplayBuffer: return std::make_unique<data::dynamic::displaybuffer> (receiver, index);
        default: return nullptr;
    }
}
} // namespace

OpaqueNodeDataHolder::OpaqueNodeDataHolder (OpaqueNode& node, NodeBase& hostingNode)
    : opaqueNode (node), parentNode (&hostingNode)
{
    const auto receiver = data::DataReceiver::bind (*this);

    plyx::ExternalData::forEachDataType (
        [&] (Type type)
        {
            // The order of insertion is what position lookups rely on: with two tables and one
            // slider pack, the tables sit at 0 and 1 and the slider pack at 2.
            for (int i = 0; i < getNumDataObjects (type); ++i)
                if (auto slot = createSlot (type, receiver, i))
                    slots.push_back (std::move (slot));
        });

    // A holder that is null or has no forced updates fails the cast; networkHolder then stays
    // empty and there is nothing to unregister later.
    if (auto* source = dynamic_cast<plyx::ExternalDataHolderWithForcedUpdate*> (hostingNode.getExternalDataHolder()))
    {
        networkHolder = source;
        source->addForcedUpdateListener (this);
    }

    // Each slot hands the node its object, with the slot's index within its kind, under the object's write lock.
    for (auto& slot : slots)
        slot->initialise (&hostingNode);
}

OpaqueNodeDataHolder::~OpaqueNodeDataHolder()
{
    // The network's holder may have gone first, in which case its weak reference reads null and
    // there is no listener list left to leave.
    if (auto* source = networkHolder.get(); source != nullptr && parentNode != nullptr)
        source->removeForcedUpdateListener (this);

    // Weak references to this holder read null from here on, so that nothing gets back to it
    // through one while the slots are torn down.
    masterReference.clear();
    slots.clear();
}

bool OpaqueNodeDataHolder::isNeeded (const OpaqueNode& node)
{
    for (int i = 0; i < plyx::ExternalData::numDataTypes; ++i)
        if (node.getTraits().numDataObjects[(Type) i] > 0)
            return true;

    return false;
}

// Read from the node's traits, so the factory has to initialise the node before its holder is
// built.
int OpaqueNodeDataHolder::getNumDataObjects (Type type) const { return opaqueNode.getTraits().numDataObjects[type]; }

data::pimpl::dynamic_base* OpaqueNodeDataHolder::getSlot (int position) const noexcept
{
    return juce::isPositiveAndBelow (position, slots.size()) ? slots[(size_t) position].get() : nullptr;
}

data::pimpl::dynamic_base* OpaqueNodeDataHolder::getSlot (Type type, int index) const noexcept
{
    // Checked against the count of that kind and not the total: with two tables and one slider
    // pack, table 2 is refused although position 2 holds a slot.
    if (! juce::isPositiveAndBelow (index, getNumDataObjects (type)))
        return nullptr;

    return getSlot (getAbsoluteIndex (type, index));
}

namespace
{
/** The object that the slot of that kind and index uses, through the slot's own getter. */
template <auto getter>
auto* objectOf (data::pimpl::dynamic_base* slot)
{
    // The index has already picked the slot, so the slot itself is asked for object 0.
    return slot != nullptr ? (slot->*getter) (0) : nullptr;
}
} // namespace

vexa::Table* OpaqueNodeDataHolder::getTable (int index)
{
    return objectOf<&data::pimpl::dynamic_base::getTable> (getSlot (Type::Table, index));
}

vexa::SliderPackData* OpaqueNodeDataHolder::getSliderPack (int index)
{
    return objectOf<&data::pimpl::dynamic_base::getSliderPack> (getSlot (Type::SliderPack, index));
}

vexa::MultiChannelAudioBuffer* OpaqueNodeDataHolder::getAudioFile (int index)
{
    return objectOf<&data::pimpl::dynamic_base::getAudioFile> (getSlot (Type::AudioFile, index));
}

vexa::FilterDataObject* OpaqueNodeDataHolder::getFilterData (int index)
{
    return objectOf<&data::pimpl::dynamic_base::getFilterData> (getSlot (Type::Filter, index));
}

vexa::SimpleRingBuffer* OpaqueNodeDataHolder::getDisplayBuffer (int index)
{
    return objectOf<&data::pimpl::dynamic_base::getDisplayBuffer> (getSlot (Type::DisplayBuffer, index));
}

void OpaqueNodeDataHolder::setExternalData (const plyx::ExternalData& block, int index)
{
    // One field serves the whole holder, so it keeps the object of whichever slot sent last,
    // without its index.
    lastData = block;
    opaqueNode.setExternalData (block, index);
}

// Neither the slots nor the node are touched here; kind and index go on unchanged.
void OpaqueNodeDataHolder::forceRebuild (Type type, int index) { sendForcedUpdate (this, type, index); }
} // namespace nodalis
