#pragma once

#include "data/ExternalDataHolder.h"
#include "scripting/content/ScriptComponent.h"

namespace vexa
{
/** Shows a table, a slider pack or an audio file: its own, a module's, or that of whatever it has been referred to. */
class ComplexDataScriptComponent : public ScriptComponent,
                                   public plyx::ExternalDataHolder,
                                   protected ComplexDataUIUpdaterBase::EventListener
{
public:
    using DataType = plyx::ExternalData::DataType;

    ~ComplexDataScriptComponent() override;

    /** Null if the holder has nothing at the index, or has since let go of what it had there. */
    ComplexDataUIBase::Ptr getUsedDataObject() const { return usedData.get().get(); }

    /** What it has been referred to, or else the connected module. Null while it shows its own data. */
    plyx::ExternalDataHolder* getLinkedHolder() const;

    /** Tells its listeners, on the thread that causes it, when another object is to be shown. */
    ComplexDataUIBase::SourceWatcher& getSourceWatcher() noexcept { return sourceWatcher; }

    /** Puts its own data into a slot of the script processor, and returns a reference to that. */
    juce::var registerAtParent (int index);

    /** Takes a data reference or another such component. -1 ends the referral. */
    void referToData (const juce::var&);

    juce::StringArray getOptionsFor (const juce::Identifier&) const override;
    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree&) override;

    int getNumDataObjects (DataType type) const override { return type == dataType ? 1 : 0; }
    Table* getTable (int) override;
    SliderPackData* getSliderPack (int) override;
    MultiChannelAudioBuffer* getAudioFile (int) override;
    FilterDataObject* getFilterData (int) override { return nullptr; }
    SimpleRingBuffer* getDisplayBuffer (int) override { return nullptr; }
    bool confirmDataObject() const override { return true; }

protected:
    /** A type's constructor ends with refreshUsedData(). */
    ComplexDataScriptComponent (Content&, const juce::ValueTree& node, DataType, int indexPropertyOfType);

    template <typename Data>
    juce::ReferenceCountedObjectPtr<Data> getUsedDataAs() const
    {
        return dynamic_cast<Data*> (getUsedDataObject().get());
    }

    void refreshUsedData();
    void applyProperty (int index, const juce::var&, juce::NotificationType) override;
    void onComplexDataEvent (ComplexDataUIUpdaterBase::EventType, juce::var) override {}

    /** The owning sound generator, below which the modules that can be chosen lie. */
    const Processor* findOwnerSynth() const;

    /** Each type's destructor calls it first: another thread may tell this component of an event until it returns, and one
        that comes while a type's part is being destroyed would reach an object that is no longer that type.
    */
    void stopListening();

private:
    ComplexDataUIBase* resolveUsedData() const;
    /** What the holder getters give: resolved anew, and shown from then on when it has changed. */
    ComplexDataUIBase* resolveAndKeepUsedData();
    bool leadsTo (const ComplexDataScriptComponent&) const;

    const DataType dataType;
    const int indexProperty;
    const ComplexDataUIBase::Ptr ownData;
    Guarded<juce::WeakReference<ComplexDataUIBase>> usedData; // a module's, which it may replace, or ownData
    Guarded<juce::WeakReference<plyx::ExternalDataHolder>> linkedHolder;
    ComplexDataUIBase::SourceWatcher sourceWatcher;
    WeakListenerList<ComplexDataScriptComponent> referrers;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ComplexDataScriptComponent)
};
} // namespace vexa
