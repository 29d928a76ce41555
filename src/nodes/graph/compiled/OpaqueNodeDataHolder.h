#pragma once

#include "data/ExternalDataHolder.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <vector>

namespace nodalis
{
class NodeBase;
class OpaqueNode;

namespace data::pimpl
{
class dynamic_base;
}

/** The data slots of a compiled node hosted in an interpreted network: one slot for each object that the node declares,
    kept in the hosting node's tree, whose objects reach the node with their index within their kind.

    It answers the network's data queries for the node, and rebinds when another slot of the network changes how an
    object is used. For the thread that edits the network; the node receives each object under its write lock.
*/
class OpaqueNodeDataHolder final : public plyx::ExternalDataHolderWithForcedUpdate,
                                   public plyx::ExternalDataHolderWithForcedUpdate::ForcedUpdateListener
{
public:
    /** Makes the slots, kind by kind, binds them to the hosting node, and hands the node each object. */
    OpaqueNodeDataHolder (OpaqueNode&, NodeBase& hostingNode);
    ~OpaqueNodeDataHolder() override;

    /** Whether the node declares any data object, and so needs a holder at all. */
    static bool isNeeded (const OpaqueNode&);

    int getNumDataObjects (plyx::ExternalData::DataType) const override;
    vexa::Table* getTable (int index) override;
    vexa::SliderPackData* getSliderPack (int index) override;
    vexa::MultiChannelAudioBuffer* getAudioFile (int index) override;
    vexa::FilterDataObject* getFilterData (int index) override;
    vexa::SimpleRingBuffer* getDisplayBuffer (int index) override;
    bool confirmDataObject() const override { return false; }

    /** What a slot sends: the object and its index within its kind. */
    void setExternalData (const plyx::ExternalData&, int index);

    /** Passes a rebuild on to the holder's own listeners. */
    void forceRebuild (plyx::ExternalData::DataType, int index) override;

    /** The slots, all tables first, then slider packs, audio files, filters and display buffers. */
    int getNumSlots() const noexcept { return (int) slots.size(); }
    data::pimpl::dynamic_base* getSlot (int position) const noexcept;

    /** One editor for each slot. Defined with the editors of the graph. */
    class Editor;

    /** The last object that a slot sent. */
    const plyx::ExternalData& getLastData() const noexcept { return lastData; }

private:
    data::pimpl::dynamic_base* getSlot (plyx::ExternalData::DataType, int index) const noexcept;

    plyx::ExternalData lastData;
    OpaqueNode& opaqueNode;
    juce::WeakReference<NodeBase> parentNode;
    juce::WeakReference<plyx::ExternalDataHolderWithForcedUpdate> networkHolder;
    std::vector<std::unique_ptr<data::pimpl::dynamic_base>> slots;

    JUCE_DECLARE_WEAK_REFERENCEABLE (OpaqueNodeDataHolder)
};
} // namespace nodalis
