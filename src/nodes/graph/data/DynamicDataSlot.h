#pragma once

#include "base/valuetree/Listeners.h"
#include "data/ExternalDataHolder.h"
#include "nodes/runtime/VexaDspBase.h"

namespace vexa
{
class FilterDataObject;
class MultiChannelAudioBuffer;
class SimpleRingBuffer;
class SliderPackData;
class SampleLookupTable;
class Table;
} // namespace vexa

namespace nodalis
{
class NodeBase;
}

namespace nodalis::data
{
/** The node that hosts another in an interpreted network, or null. Out of line, since NodeBase is incomplete here. */
NodeBase* asNodeBase (NodeContext&) noexcept;

/** Where a slot sends the object that it binds: a node's setExternalData(). */
struct DataReceiver
{
    template <typename Node>
    static DataReceiver bind (Node& node) noexcept
    {
        return { &node, [] (void* n, const plyx::ExternalData& d, int index) { static_cast<Node*> (n)->setExternalData (d, index); } };
    }

    void* object = nullptr;
    void (*function) (void*, const plyx::ExternalData&, int) = nullptr;
};

namespace pimpl
{
/** The root of the slots. */
class base
{
public:
    virtual ~base() = default;

    /** Once, when the node has its place in a network. */
    virtual void initialise (NodeBase*) {}
};

/** Decides which object of one kind a node uses: its own embedded one, or the network's object of the number in its
    "Index" ("-1" for the embedded one). It keeps that choice, and the embedded object's content, under the node's
    "ComplexData", follows them through undo, and tells the editors that attach to it of each new object.

    For the thread that edits the network. The node receives each object under that object's write lock.
*/
class dynamic_base : public base,
                     public plyx::ExternalDataHolder,
                     public plyx::ExternalDataHolderWithForcedUpdate::ForcedUpdateListener,
                     public vexa::ComplexDataUIUpdaterBase::EventListener
{
public:
    dynamic_base (DataReceiver, plyx::ExternalData::DataType, int slotIndex);
    ~dynamic_base() override;

    void initialise (NodeBase*) override;

    virtual vexa::ComplexDataUIBase* getInternalData() const = 0;
    vexa::ComplexDataUIBase* getCurrentlyUsedData() const noexcept { return currentlyUsedData.get(); }

    int getIndex() const;
    plyx::ExternalData::DataType getDataType() const noexcept { return type; }
    juce::ValueTree getSlotTree() const { return cTree; }
    NodeBase* getParentNode() const noexcept { return parentNode.get(); }

    /** Editors register here, to be told of each new object. */
    vexa::ComplexDataUIBase::SourceWatcher& getSourceWatcher() noexcept { return sourceWatcher; }

    // The slot as a holder of its one object, for an editor.
    int getNumDataObjects (plyx::ExternalData::DataType) const override;
    vexa::Table* getTable (int) override;
    vexa::SliderPackData* getSliderPack (int) override;
    vexa::MultiChannelAudioBuffer* getAudioFile (int) override;
    vexa::FilterDataObject* getFilterData (int) override;
    vexa::SimpleRingBuffer* getDisplayBuffer (int) override;
    bool confirmDataObject() const override { return true; }

    /** Another slot has changed how the network's object of this kind is used. */
    void forceRebuild (plyx::ExternalData::DataType, int index) override;

    void onComplexDataEvent (vexa::ComplexDataUIUpdaterBase::EventType, juce::var) override;

    /** Hands the node the object, and tells the editors. */
    void updateExternalData();

protected:
    /** Makes the object the one in use. */
    void bind (vexa::ComplexDataUIBase*, bool force = false);
    vexa::ComplexDataUIBase* resolve (int index) const;

    /** Lets go of the object without telling anybody, before the embedded one goes. */
    void unbind();

    juce::WeakReference<NodeBase> parentNode;
    juce::WeakReference<plyx::ExternalDataHolderWithForcedUpdate> forcedUpdateSource;
    juce::ValueTree cTree;

private:
    void propertyChanged (const juce::Identifier&, const juce::var&);

    const DataReceiver dataNode;

    /** Held, so that a holder that goes first leaves no dangling object behind. */
    vexa::ComplexDataUIBase::Ptr currentlyUsedData;
    vexa::ComplexDataUIBase::SourceWatcher sourceWatcher;
    const plyx::ExternalData::DataType type;
    const int index;
    vexa::valuetree::PropertyListener propertyListener;

    JUCE_DECLARE_WEAK_REFERENCEABLE (dynamic_base)
};

/** A slot with an embedded object of one class. */
template <typename DataClass>
class dynamicT : public dynamic_base
{
public:
    dynamicT (DataReceiver receiver, int slotIndex);
    ~dynamicT() override;

    vexa::ComplexDataUIBase* getInternalData() const override;

protected:
    juce::ReferenceCountedObjectPtr<DataClass> internalData;
};

extern template class dynamicT<vexa::SampleLookupTable>;
extern template class dynamicT<vexa::SliderPackData>;
extern template class dynamicT<vexa::MultiChannelAudioBuffer>;
extern template class dynamicT<vexa::FilterDataObject>;
extern template class dynamicT<vexa::SimpleRingBuffer>;
} // namespace pimpl

namespace dynamic
{
using table = pimpl::dynamicT<vexa::SampleLookupTable>;
using filter = pimpl::dynamicT<vexa::FilterDataObject>;

/** 16 sliders, or as many as "NumParameters" says. */
class sliderpack final : public pimpl::dynamicT<vexa::SliderPackData>
{
public:
    sliderpack (DataReceiver, int slotIndex);
    void initialise (NodeBase*) override;

private:
    vexa::valuetree::PropertyListener numSlidersListener;
};

/** The slider pack of "sliderbank": as many sliders as the node has outputs in its "SwitchTargets". */
class sliderbank_pack final : public pimpl::dynamicT<vexa::SliderPackData>
{
public:
    sliderbank_pack (DataReceiver, int slotIndex);
    void initialise (NodeBase*) override;

private:
    void updateNumSliders();

    juce::ValueTree outputs;
    vexa::valuetree::ChildListener outputListener;
};

/** Keeps "MinValue" and "MaxValue" and the buffer's range in step. */
class audiofile final : public pimpl::dynamicT<vexa::MultiChannelAudioBuffer>, public vexa::ComplexDataUIBase::SourceListener
{
public:
    audiofile (DataReceiver, int slotIndex);
    ~audiofile() override;

    void initialise (NodeBase*) override;
    void onComplexDataEvent (vexa::ComplexDataUIUpdaterBase::EventType, juce::var) override;
    void sourceHasChanged (vexa::ComplexDataUIBase* oldSource, vexa::ComplexDataUIBase* newSource) override;

private:
    vexa::valuetree::PropertyListener rangeListener;
    bool allowRangeSync = false;
};

/** Keeps the properties of the buffer's display, such as an analyser's size, in the slot's tree. */
class displaybuffer final : public pimpl::dynamicT<vexa::SimpleRingBuffer>
{
public:
    using dynamicT::dynamicT;

    void initialise (NodeBase*) override;

private:
    vexa::valuetree::PropertyListener displayListener;
};
} // namespace dynamic
} // namespace nodalis::data

namespace nodalis::wrap
{
/** A node with one data slot: the slot binds an object, and the node receives it. Everything else goes to the node. */
template <typename T, typename Slot>
class data : public VexaDspBase
{
public:
    static constexpr NodeTraits traits = T::traits;

    data() : slot (nodalis::data::DataReceiver::bind (node), 0) {}

    void createParameters (NodeParameterDataList& list) { node.createParameters (list); }

    /** Binds the slot to the hosting node, which must be a NodeBase. */
    void initialise (NodeContext& context)
    {
        node.initialise (context);
        slot.initialise (nodalis::data::asNodeBase (context));
    }

    void prepare (const PrepareSpecs& specs) { node.prepare (specs); }
    void setExternalData (const plyx::ExternalData& d, int slotIndex) { node.setExternalData (d, slotIndex); }
    void connectToRuntimeTarget (bool connect, const vexa::runtime_target::connection& c) { node.connectToRuntimeTarget (connect, c); }
    void reset() noexcept { node.reset(); }
    void setNonRealtime (bool isNonRealtime) noexcept { node.setNonRealtime (isNonRealtime); }
    void process (const ProcessDataDyn& block) noexcept { node.process (block); }
    void processFrame (Frame frame) noexcept { node.processFrame (frame); }
    void handleVexaEvent (vexa::VexaEvent& e) noexcept { node.handleVexaEvent (e); }
    bool handleModulation (double& value) noexcept { return node.handleModulation (value); }
    int getTailLengthSamples() const noexcept { return node.getTailLengthSamples(); }
    parameter::dynamic_base_holder* getParameterHolder() noexcept { return node.getParameterHolder(); }

    T node;
    Slot slot;
};
} // namespace nodalis::wrap
