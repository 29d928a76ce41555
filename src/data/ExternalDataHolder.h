#pragma once

#include "base/containers/WeakListenerList.h"
#include "data/ExternalData.h"

namespace vexa
{
class FilterDataObject;
class MultiChannelAudioBuffer;
class SimpleRingBuffer;
class SliderPackData;
class Table;
} // namespace vexa

namespace plyx
{
/** Owns data objects in slots that are numbered by type. A getter answers null for a slot that it doesn't have. */
class ExternalDataHolder
{
public:
    virtual ~ExternalDataHolder() = default;

    virtual int getNumDataObjects (ExternalData::DataType) const = 0;

    virtual vexa::Table* getTable (int index) = 0;
    virtual vexa::SliderPackData* getSliderPack (int index) = 0;
    virtual vexa::MultiChannelAudioBuffer* getAudioFile (int index) = 0;
    virtual vexa::FilterDataObject* getFilterData (int index) = 0;
    virtual vexa::SimpleRingBuffer* getDisplayBuffer (int index) = 0;

    /** Makes a slot share another holder's object, if this holder allows that. */
    virtual void linkTo (ExternalData::DataType, ExternalDataHolder& /*other*/, int /*otherIndex*/, int /*ownIndex*/) {}

    /** Whether the holder stands for the objects that it gives out. The holder of a module, of a script's control and a
        node's data slot answer true; the holder that a compiled node keeps for its own slots answers false. */
    virtual bool confirmDataObject() const = 0;

    vexa::ComplexDataUIBase* getComplexBaseType (ExternalData::DataType, int index);
    ExternalData getData (ExternalData::DataType type, int index) { return ExternalData (getComplexBaseType (type, index)); }

    /** The slot's number when all types are counted through. */
    int getAbsoluteIndex (ExternalData::DataType, int index) const;

    /** Calls the node's setExternalData() with a view of each slot and its absolute index. */
    template <typename Node>
    void setAllExternalData (Node& node)
    {
        int absoluteIndex = 0;

        ExternalData::forEachDataType (
            [&] (ExternalData::DataType type)
            {
                for (int i = 0; i < getNumDataObjects (type); ++i)
                    node.setExternalData (getData (type, i), absoluteIndex++);
            });
    }

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (ExternalDataHolder)
};

/** A holder whose users, such as the data slots of a network's nodes, rebind when one of them changes an object's use. */
class ExternalDataHolderWithForcedUpdate : public ExternalDataHolder
{
public:
    class ForcedUpdateListener
    {
    public:
        virtual ~ForcedUpdateListener() = default;

        /** The object of that kind and number may have changed. */
        virtual void forceRebuild (ExternalData::DataType, int index) = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (ForcedUpdateListener)
    };

    /** Once each. */
    void addForcedUpdateListener (ForcedUpdateListener* listener) { forcedUpdateListeners.add (listener); }
    void removeForcedUpdateListener (ForcedUpdateListener* listener) { forcedUpdateListeners.remove (listener); }

    /** Tells every listener but the sender. */
    void sendForcedUpdate (const ForcedUpdateListener* sender, ExternalData::DataType type, int index)
    {
        forcedUpdateListeners.call (
            [&] (ForcedUpdateListener& listener)
            {
                if (&listener != sender)
                    listener.forceRebuild (type, index);
            });
    }

private:
    vexa::WeakListenerList<ForcedUpdateListener> forcedUpdateListeners;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ExternalDataHolderWithForcedUpdate)
};
} // namespace plyx
