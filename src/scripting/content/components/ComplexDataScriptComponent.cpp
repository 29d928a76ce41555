/*
 * Gives a script component one data object to show and keeps it listening to that object. A linked
 * holder comes first, then the connected module, and the component's own data only when there is
 * neither; resolveUsedData() makes that choice anew from the current index. refreshUsedData()
 * compares the result with the object in use and, when they differ, moves the listener, tells the
 * source watcher and passes the change on to the components that refer to this one. Property
 * changes, referrals and registration lead to that refresh.
 */
#include "scripting/content/components/ComplexDataScriptComponent.h"

#include "core/controller/KillStateHandler.h"
#include "core/controller/MainController.h"
#include "core/processors/ProcessorHelpers.h"
#include "core/processors/data/ProcessorWithExternalData.h"
#include "data/SliderPackData.h"
#include "data/Table.h"
#include "data/audio/MultiChannelAudioBuffer.h"
#include "scripting/content/ProcessorWithScriptingContent.h"

namespace vexa
{
ComplexDataScriptComponent::ComplexDataScriptComponent (Content& parent, const juce::ValueTree& node, DataType type,
                                                        int indexPropertyOfType)
    : ScriptComponent (parent, node),
      dataType (type),
      indexProperty (indexPropertyOfType),
      ownData (plyx::ExternalData::createDataObject (type))
{
    ownData->setGlobalUIUpdater (getMainController()->getGlobalUIUpdater());
    ownData->setUndoManager (getMainController()->getControlUndoManager());
    setHidden ({ macroControl, parameterId, linkedTo, isMetaParameter, pluginParameterName, automationID });

    // The data is chosen first, so that a stored layout's settings of it reach a module's data.
    setPriorityProperties ({ processorId, indexProperty });

    addMethod<&ComplexDataScriptComponent::referToData> ("referToData");
    addMethod<&ComplexDataScriptComponent::registerAtParent> ("registerAtParent");
}

ComplexDataScriptComponent::~ComplexDataScriptComponent() { stopListening(); }

void ComplexDataScriptComponent::stopListening()
{
    // The object is held weakly, so a module may have let go of it already. There is then no
    // listener list left to leave.
    if (const auto data = getUsedDataObject())
        data->getUpdater().removeEventListener (this);
}

// The index is ignored, as a component shows one object. A component of another data type gives
// null through the cast.
Table* ComplexDataScriptComponent::getTable (int) { return dynamic_cast<Table*> (resolveAndKeepUsedData()); }
SliderPackData* ComplexDataScriptComponent::getSliderPack (int) { return dynamic_cast<SliderPackData*> (resolveAndKeepUsedData()); }
MultiChannelAudioBuffer* ComplexDataScriptComponent::getAudioFile (int)
{
    return dynamic_cast<MultiChannelAudioBuffer*> (resolveAndKeepUsedData());
}

ComplexDataUIBase* ComplexDataScriptComponent::resolveAndKeepUsedData()
{
    auto* data = resolveUsedData();

    // The audio thread only reads: moving to another object changes listener lists.
    if (data != getUsedDataObject().get() && getMainController()->getKillStateHandler().getCurrentThread() != TargetThread::AudioThread)
        refreshUsedData();

    // The audio thread gets the new object too, while the listener stays with the previous one
    // until a later refresh on another thread.
    return data;
}

plyx::ExternalDataHolder* ComplexDataScriptComponent::getLinkedHolder() const
{
    // A referral wins over the processorId connection. The link is weak, so once its holder is
    // deleted the connected module takes over again.
    auto* holder = linkedHolder.get().get();
    return holder != nullptr ? holder : dynamic_cast<plyx::ExternalDataHolder*> (getConnectedProcessor());
}

ComplexDataUIBase* ComplexDataScriptComponent::resolveUsedData() const
{
    auto* holder = getLinkedHolder();
    // Own data is no fallback for a holder: a null from it is passed on as the result.
    return holder != nullptr ? holder->getComplexBaseType (dataType, getScriptObjectProperty (indexProperty)) : ownData.get();
}

void ComplexDataScriptComponent::refreshUsedData()
{
    auto* data = resolveUsedData();

    // An unchanged object ends the call here, so the listener isn't added again and the referrers
    // aren't told for nothing.
    if (data == getUsedDataObject().get())
        return;

    // Has to come before usedData is replaced, because stopListening() finds the old object
    // through it.
    stopListening();
    usedData.set (juce::WeakReference<ComplexDataUIBase> (data));

    if (data != nullptr)
        data->getUpdater().addEventListener (this);

    sourceWatcher.setNewSource (data);
    // Each referrer resolves anew and then tells its own referrers, so a chain of components
    // follows the change.
    referrers.call ([] (ComplexDataScriptComponent& referrer) { referrer.refreshUsedData(); });
}

void ComplexDataScriptComponent::applyProperty (int index, const juce::var& newValue, juce::NotificationType notification)
{
    // The base class goes first, because resolving reads the stored index and the connected
    // module.
    ScriptComponent::applyProperty (index, newValue, notification);

    if (index == processorId || index == indexProperty)
        refreshUsedData();
}

juce::var ComplexDataScriptComponent::registerAtParent (int index)
{
    auto* parent = getOwner() != nullptr ? dynamic_cast<ProcessorWithDynamicExternalData*> (&getOwner()->asProcessor()) : nullptr;

    // Without an owner whose processor has dynamic data slots there is nowhere to register, and
    // the script gets undefined.
    if (parent == nullptr)
        return juce::var::undefined();

    // The slot is given ownData itself, not a copy. The link is set before the index, since
    // applying the index runs the refresh, which would otherwise still resolve through the earlier
    // holder.
    parent->registerExternalObject (dataType, index, ownData);
    linkedHolder.set (parent);
    applyProperty (indexProperty, index, juce::sendNotification);
    return getOwner()->createDataReference (dataType, index);
}

bool ComplexDataScriptComponent::leadsTo (const ComplexDataScriptComponent& target) const
{
    // Walks from component to component; any other kind of holder ends the walk. If A refers to B
    // and B to C, A leads to C. The recursion ends because referToData() refuses a link that would
    // close a circle.
    const auto* next = dynamic_cast<const ComplexDataScriptComponent*> (getLinkedHolder());
    return this == &target || (next != nullptr && next->leadsTo (target));
}

void ComplexDataScriptComponent::referToData (const juce::var& source)
{
    // A data reference is unwrapped to its holder, which may itself be a component, so the check
    // for circles below covers both kinds of source.
    const auto* reference = objectAs<ComplexDataReference> (source);
    auto* holder = reference != nullptr ? reference->getHolder() : objectAs<ComplexDataScriptComponent> (source);
    auto* other = dynamic_cast<ComplexDataScriptComponent*> (holder);

    // -1 gets past this with a null holder, which clears the link further down.
    if (reference == nullptr && other == nullptr && ! (isInteger (source) && (int) source == -1))
        return;

    // Comes before the link is stored. leadsTo() is true at once for the component itself, so
    // referring to oneself is refused as well.
    if (other != nullptr && other->leadsTo (*this))
        return reportSoftError (other->getName().toString() + " already refers to " + getName().toString());

    if (reference != nullptr ? reference->getDataType() != dataType : other != nullptr && other->dataType != dataType)
        reportSoftError ("Data Type mismatch");

    linkedHolder.set (holder);

    if (other != nullptr)
        other->referrers.add (this);

    // Only a reference names a slot. With a component as source the index stays, since that
    // component's getters ignore it.
    if (reference != nullptr)
        setScriptObjectProperty (indexProperty, reference->getIndex());

    // Needed for a component or -1 as source, where the link changes but the index doesn't.
    refreshUsedData();
}

const Processor* ComplexDataScriptComponent::findOwnerSynth() const
{
    return getOwner() != nullptr ? ProcessorHelpers::findParentProcessorInTree (&getOwner()->asProcessor(), true) : nullptr;
}

juce::StringArray ComplexDataScriptComponent::getOptionsFor (const juce::Identifier& id) const
{
    return getPropertyIndex (id) == processorId ? ProcessorHelpers::getIdsOfProcessorsWithData (findOwnerSynth(), dataType)
                                                : ScriptComponent::getOptionsFor (id);
}

juce::ValueTree ComplexDataScriptComponent::exportAsValueTree() const
{
    auto control = ScriptComponent::exportAsValueTree();

    // The object in use is saved, so with a referral or a module the control carries their data
    // instead of its own.
    if (const auto data = getUsedDataObject())
        control.setProperty ("data", data->toBase64String(), nullptr);

    return control;
}

void ComplexDataScriptComponent::restoreFromValueTree (const juce::ValueTree& control)
{
    ScriptComponent::restoreFromValueTree (control);

    if (const auto data = getUsedDataObject())
        data->fromBase64String (control["data"]);
}
} // namespace vexa
