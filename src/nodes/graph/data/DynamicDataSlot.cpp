/*
 * Chooses the data object, such as a table or an audio buffer, that a node works with, and hands
 * it over. An index in the slot's tree picks an object of the network's holder, or the embedded
 * one: resolve() turns it into an object, bind() moves the listener and updateExternalData() gives
 * the object to the node. Edits of an embedded object go into the tree as text, and changes of the
 * tree come back through propertyChanged(). The embedded object is bound on construction, so the
 * node has data before initialise() connects the slot to a network.
 */
#include "nodes/graph/data/DynamicDataSlot.h"

#include "core/controller/MainController.h"
#include "core/processors/Processor.h"
#include "core/services/XYZProviderRegistry.h"
#include "data/FilterDataObject.h"
#include "data/SliderPackData.h"
#include "data/Table.h"
#include "data/audio/MultiChannelAudioBuffer.h"
#include "data/ring/SimpleRingBuffer.h"
#include "nodes/graph/network/DspNetwork.h"
#include "nodes/graph/node/NodeBase.h"
#include "nodes/runtime/properties/PropertyIds.h"
#include "pools/PooledAudioFileDataProvider.h"

namespace nodalis::data
{
// Null for a context of another type; dynamic_base::initialise() then returns early and the slot
// stays on its embedded object.
NodeBase* asNodeBase (NodeContext& context) noexcept { return dynamic_cast<NodeBase*> (&context); }

namespace
{
// Any link of the chain may be missing, as for a slot without a parent node, so callers test the
// result for null.
vexa::MainController* getMainControllerOf (NodeBase* node)
{
    auto* network = node != nullptr ? node->getRootNetwork() : nullptr;
    auto* owner = network != nullptr ? network->getOwner() : nullptr;
    return owner != nullptr ? owner->getMainController() : nullptr;
}

/** "-1", the empty text and a missing value all mean that nothing is stored. */
juce::String readStoredText (const juce::var& value)
{
    const auto text = value.toString();
    return text == "-1" ? juce::String() : text;
}
} // namespace

namespace pimpl
{
using Type = plyx::ExternalData::DataType;

// Binds nothing yet, as getInternalData() is still pure virtual here; dynamicT does it once its
// object exists.
dynamic_base::dynamic_base (DataReceiver receiver, Type dataType, int slotIndex) : dataNode (receiver), type (dataType), index (slotIndex)
{
}

dynamic_base::~dynamic_base()
{
    if (auto* source = forcedUpdateSource.get())
        source->removeForcedUpdateListener (this);

    // Does nothing when dynamicT's destructor has already let go, as the pointer is null by then.
    unbind();
    masterReference.clear();
}

void dynamic_base::unbind()
{
    // The listener leaves before the reference is dropped, since that may have been the last one
    // and destroy the object with its updater.
    if (currentlyUsedData != nullptr)
        currentlyUsedData->getUpdater().removeEventListener (this);

    currentlyUsedData = nullptr;
}

void dynamic_base::initialise (NodeBase* node)
{
    parentNode = node;

    if (node == nullptr)
        return;

    // Without a holder, or with one that sends no forced updates, the cast gives null and the slot
    // simply hears nothing from other slots.
    if (auto* source = dynamic_cast<plyx::ExternalDataHolderWithForcedUpdate*> (node->getExternalDataHolder()))
    {
        forcedUpdateSource = source;
        source->addForcedUpdateListener (this);
    }

    auto* undoManager = node->getUndoManager();
    const auto singular = plyx::ExternalData::getDataTypeName (type, false);
    auto kindTree = node->getValueTree()
                        .getOrCreateChildWithName (PropertyIds::ComplexData, undoManager)
                        .getOrCreateChildWithName (plyx::ExternalData::getDataTypeName (type, true), undoManager);

    // Fills the list up to this slot's place: index 2 in an empty list adds children 0, 1 and 2.
    // Children already there keep their content, and new ones start on the embedded object with
    // nothing stored.
    while (kindTree.getNumChildren() <= index)
        kindTree.addChild (juce::ValueTree (singular, { { PropertyIds::Index, -1 }, { PropertyIds::EmbeddedData, -1 } }), -1, undoManager);

    cTree = kindTree.getChild (index);

    propertyListener.setCallback (cTree, { PropertyIds::Index, PropertyIds::EmbeddedData }, vexa::valuetree::AsyncMode::Synchronous,
                                  [this] (const juce::Identifier& id, const juce::var& value) { propertyChanged (id, value); });

    // Done here because updateExternalData() serves only the object in use, which may be one of
    // the network's.
    if (auto* controller = getMainControllerOf (node); controller != nullptr && getInternalData() != nullptr)
        getInternalData()->setGlobalUIUpdater (controller->getGlobalUIUpdater());

    // Forced, since with index -1 the embedded object is in use already. Without it bind() would
    // return early, and the object would miss the undo manager that can be found only now that the
    // parent node is set.
    bind (resolve (getIndex()), true);
}

// A missing tree or property counts as -1, the embedded object.
int dynamic_base::getIndex() const { return cTree.isValid() ? (int) cTree.getProperty (PropertyIds::Index, -1) : -1; }

// Falls back to the embedded object when there is no holder or it has nothing under that number.
// With index 3 and no such object, the tree still says 3 while the embedded one is in use.
vexa::ComplexDataUIBase* dynamic_base::resolve (int externalIndex) const
{
    if (externalIndex != -1)
    {
        auto* node = parentNode.get();
        auto* holder = node != nullptr ? node->getExternalDataHolder() : nullptr;

        if (holder != nullptr)
            if (auto* object = holder->getComplexBaseType (type, externalIndex))
                return object;
    }

    return getInternalData();
}

void dynamic_base::bind (vexa::ComplexDataUIBase* object, bool force)
{
    // Spares the node a second handover of the same object, unless the caller forces one.
    if (object == currentlyUsedData.get() && ! force)
        return;

    // Also runs for a forced bind of the same object, so the slot leaves and registers again
    // instead of registering twice.
    if (currentlyUsedData != nullptr)
        currentlyUsedData->getUpdater().removeEventListener (this);

    currentlyUsedData = object;

    if (currentlyUsedData != nullptr)
        currentlyUsedData->getUpdater().addEventListener (this);

    updateExternalData();
}

void dynamic_base::propertyChanged (const juce::Identifier& id, const juce::var& value)
{
    if (id == PropertyIds::Index)
        bind (resolve ((int) value));

    // Stored text concerns the embedded object alone, so it is ignored while an external index is
    // set.
    if (id == PropertyIds::EmbeddedData && getIndex() == -1)
    {
        const auto stored = readStoredText (value);

        // onComplexDataEvent() writes the object's own text into the tree, which leads back here.
        // Equal text ends that circle; after an undo the text differs and is loaded.
        if (auto* embedded = getInternalData(); embedded != nullptr && stored != readStoredText (embedded->toBase64String()))
            embedded->fromBase64String (stored);
    }

    // Every other slot that uses the same object of the network looks again.
    if (auto* source = forcedUpdateSource.get())
        source->sendForcedUpdate (this, type, getIndex());
}

void dynamic_base::forceRebuild (Type kind, int)
{
    // A slot on its embedded object has nothing to look up again. For the others, bind() returns
    // early if the holder still gives the same object.
    if (getIndex() != -1 && kind == type)
        bind (resolve (getIndex()));
}

void dynamic_base::onComplexDataEvent (vexa::ComplexDataUIUpdaterBase::EventType eventType, juce::var)
{
    using enum vexa::ComplexDataUIUpdaterBase::EventType;

    // Other events, such as a moved display index, change no content, so nothing needs storing or
    // handing over.
    if (eventType != ContentChange && eventType != ContentRedirected)
        return;

    // Only the embedded object is stored with the node; an object of the network's holder is not
    // copied into its tree.
    if (auto* node = parentNode.get(); node != nullptr && currentlyUsedData.get() == getInternalData())
        cTree.setProperty (PropertyIds::EmbeddedData, getInternalData()->toBase64String(), node->getUndoManager());

    updateExternalData();
}

void dynamic_base::updateExternalData()
{
    if (currentlyUsedData == nullptr)
        return;

    auto* controller = getMainControllerOf (parentNode.get());

    // An object of the network's holder may come without an updater, and its events from other threads would wait for
    // ever; one that has an updater keeps it.
    if (controller != nullptr)
        currentlyUsedData->setGlobalUIUpdater (controller->getGlobalUIUpdater());

    currentlyUsedData->setUndoManager (controller != nullptr ? controller->getControlUndoManager() : nullptr);

    const plyx::ExternalData block (currentlyUsedData.get());

    {
        // Keeps those who take the data lock out while the node changes over to the object. The
        // scope ends before the source watcher is told, so its listeners are not called under this
        // lock.
        const vexa::SpinReadWriteLock::ScopedWriteLock guard (currentlyUsedData->getDataLock());
        dataNode.function (dataNode.object, block, index);

        // A display buffer takes the kind of display that its new writer asks for.
        if (auto* ringBuffer = dynamic_cast<vexa::SimpleRingBuffer*> (currentlyUsedData.get()))
            ringBuffer->ensurePropertyObjectType();
    }

    sourceWatcher.setNewSource (currentlyUsedData.get());
}

int dynamic_base::getNumDataObjects (Type kind) const { return kind == type ? 1 : 0; }

template <typename DataClass>
static DataClass* asClass (vexa::ComplexDataUIBase* object)
{
    return dynamic_cast<DataClass*> (object);
}

// These getters ignore the index, since a slot has one object. A slot of another kind, or one
// without an object, gives null through the cast.
vexa::Table* dynamic_base::getTable (int) { return asClass<vexa::Table> (currentlyUsedData.get()); }
vexa::SliderPackData* dynamic_base::getSliderPack (int) { return asClass<vexa::SliderPackData> (currentlyUsedData.get()); }
vexa::MultiChannelAudioBuffer* dynamic_base::getAudioFile (int) { return asClass<vexa::MultiChannelAudioBuffer> (currentlyUsedData.get()); }
vexa::FilterDataObject* dynamic_base::getFilterData (int) { return asClass<vexa::FilterDataObject> (currentlyUsedData.get()); }
vexa::SimpleRingBuffer* dynamic_base::getDisplayBuffer (int) { return asClass<vexa::SimpleRingBuffer> (currentlyUsedData.get()); }

//==============================================================================
template <typename DataClass>
constexpr Type typeOf()
{
    // A table slot embeds a SampleLookupTable, though getTable() hands it out as a Table. A class
    // not named here would silently count as a display buffer, so a new kind needs its own branch.
    if constexpr (std::same_as<DataClass, vexa::SampleLookupTable>)
        return Type::Table;
    else if constexpr (std::same_as<DataClass, vexa::SliderPackData>)
        return Type::SliderPack;
    else if constexpr (std::same_as<DataClass, vexa::MultiChannelAudioBuffer>)
        return Type::AudioFile;
    else if constexpr (std::same_as<DataClass, vexa::FilterDataObject>)
        return Type::Filter;
    else
        return Type::DisplayBuffer;
}

template <typename DataClass>
dynamicT<DataClass>::dynamicT (DataReceiver receiver, int slotIndex)
    : dynamic_base (receiver, typeOf<DataClass>(), slotIndex), internalData (new DataClass())
{
    // Calls the receiver's setExternalData() at once, so the node must already be constructed;
    // wrap::data declares its node before its slot for this.
    bind (internalData.get(), true);
}

template <typename DataClass>
dynamicT<DataClass>::~dynamicT()
{
    // The listener has to go while this class is still whole: later an event could call
    // getInternalData() after its override is gone.
    unbind();
}

template <typename DataClass>
vexa::ComplexDataUIBase* dynamicT<DataClass>::getInternalData() const
{
    return internalData.get();
}

// The templates are defined in this file, so each data class needs a line here and its extern
// counterpart in the header.
template class dynamicT<vexa::SampleLookupTable>;
template class dynamicT<vexa::SliderPackData>;
template class dynamicT<vexa::MultiChannelAudioBuffer>;
template class dynamicT<vexa::FilterDataObject>;
template class dynamicT<vexa::SimpleRingBuffer>;
} // namespace pimpl

//==============================================================================
namespace dynamic
{
sliderpack::sliderpack (DataReceiver receiver, int slotIndex) : dynamicT (receiver, slotIndex) { internalData->setNumSliders (16); }

void sliderpack::initialise (NodeBase* node)
{
    dynamicT::initialise (node);

    numSlidersListener.setCallback (cTree, { PropertyIds::NumParameters }, vexa::valuetree::AsyncMode::Synchronous,
                                    [this] (const juce::Identifier&, const juce::var& value)
                                    {
                                        // An absent property arrives as void and leaves the 16
                                        // sliders of the constructor. The count goes to the pack
                                        // in use, which may be the network's.
                                        if (auto* pack = getSliderPack (0); pack != nullptr && ! value.isVoid())
                                            pack->setNumSliders ((int) value);
                                    });
}

sliderbank_pack::sliderbank_pack (DataReceiver receiver, int slotIndex) : dynamicT (receiver, slotIndex) { internalData->setNumSliders (16); }

void sliderbank_pack::initialise (NodeBase* node)
{
    dynamicT::initialise (node);

    if (node == nullptr)
        return;

    outputs = node->getValueTree().getOrCreateChildWithName (PropertyIds::SwitchTargets, node->getUndoManager());
    outputListener.setCallback (outputs, vexa::valuetree::AsyncMode::Synchronous, [this] (juce::ValueTree, bool) { updateNumSliders(); });
    // Takes in the outputs that the tree holds already; the listener follows later ones.
    updateNumSliders();
}

void sliderbank_pack::updateNumSliders()
{
    // With three outputs the pack gets three sliders; with none it keeps its number instead of
    // becoming empty.
    if (auto* pack = dynamic_cast<vexa::SliderPackData*> (getCurrentlyUsedData()); pack != nullptr && outputs.getNumChildren() > 0)
        pack->setNumSliders (outputs.getNumChildren());
}

audiofile::audiofile (DataReceiver receiver, int slotIndex) : dynamicT (receiver, slotIndex)
{
    getSourceWatcher().addSourceListener (this);
}

audiofile::~audiofile()
{
    // The engine's loader tells the file's listeners on its own thread when it has decoded the file, so this one leaves
    // before the destruction of its type begins.
    unbind();
    // The watcher belongs to dynamic_base and outlives this part of the object, so it must not
    // keep a pointer to it.
    getSourceWatcher().removeSourceListener (this);
}

void audiofile::initialise (NodeBase* node)
{
    // The provider is set before the base class begins to follow the tree, since stored content
    // may be loaded from then on.
    if (auto* controller = getMainControllerOf (node))
    {
        internalData->setProvider (new vexa::PooledAudioFileDataProvider (controller));
        controller->getService<vexa::XYZProviderRegistry>().offerTo (*internalData);
    }

    dynamicT::initialise (node);
    // Off until here, because the base class reports its object while it binds. Writing that
    // object's range then would replace the stored limits before the listener below could use
    // them.
    allowRangeSync = true;

    rangeListener.setCallback (cTree, { PropertyIds::MinValue, PropertyIds::MaxValue }, vexa::valuetree::AsyncMode::Synchronous,
                               [this] (const juce::Identifier&, const juce::var&)
                               {
                                   const auto min = (int) cTree[PropertyIds::MinValue];
                                   const auto max = (int) cTree[PropertyIds::MaxValue];

                                   // The limits arrive one at a time. Going from 0–4000 to
                                   // 5000–9000, the first change gives 5000 and 4000, which is
                                   // skipped, and the second sets the range. Absent limits both
                                   // read 0 and are skipped too.
                                   if (auto* buffer = getAudioFile (0); buffer != nullptr && max > min)
                                       buffer->setRange ({ min, max });
                               });
}

void displaybuffer::initialise (NodeBase* node)
{
    dynamicT::initialise (node);

    // Read after the base class has bound the buffer, as updateExternalData() settles the kind of
    // display and with it the properties to listen to.
    auto* ringBuffer = getDisplayBuffer (0);
    const auto ids = ringBuffer != nullptr ? ringBuffer->getPropertyIds() : juce::Array<juce::Identifier>();

    displayListener.setCallback (cTree, ids, vexa::valuetree::AsyncMode::Synchronous,
                                 [this] (const juce::Identifier& id, const juce::var& value)
                                 {
                                     // A property that the tree lacks comes as void, and the
                                     // buffer keeps its own value.
                                     if (auto* buffer = getDisplayBuffer (0); buffer != nullptr && ! value.isVoid())
                                         buffer->setProperty (id, value);
                                 });
}

void audiofile::sourceHasChanged (vexa::ComplexDataUIBase*, vexa::ComplexDataUIBase* newSource)
{
    auto* buffer = dynamic_cast<vexa::MultiChannelAudioBuffer*> (newSource);

    if (! allowRangeSync || buffer == nullptr || ! cTree.isValid())
        return;

    // A copy, since writing the first limit can reach the range listener and change the buffer
    // before the second is written.
    const auto range = buffer->getCurrentRange();
    cTree.setProperty (PropertyIds::MinValue, range.getStart(), buffer->getUndoManager());
    cTree.setProperty (PropertyIds::MaxValue, range.getEnd(), buffer->getUndoManager());
}

void audiofile::onComplexDataEvent (vexa::ComplexDataUIUpdaterBase::EventType eventType, juce::var value)
{
    dynamicT::onComplexDataEvent (eventType, value);

    // Display index events move only the position shown, so they leave the limits alone. Other
    // events may follow a newly loaded file, whose range then goes into the tree.
    if (eventType != vexa::ComplexDataUIUpdaterBase::EventType::DisplayIndex)
        sourceHasChanged (nullptr, getCurrentlyUsedData());
}
} // namespace dynamic
} // namespace nodalis::data
