#pragma once

#include "data/ExternalDataHolder.h"

namespace vexa
{
class MainController;

/** Mixed into a module that has tables, slider packs, audio files or display data. */
class ProcessorWithExternalData : public plyx::ExternalDataHolder
{
public:
    using DataType = plyx::ExternalData::DataType;

    explicit ProcessorWithExternalData (MainController* mainController) : dataController (mainController) {}

    /** An object that works with the controller's pools, updater and undo manager. Null for a type that has no objects. */
    ComplexDataUIBase::Ptr createAndInitNewData (DataType) const;

    /** Only notes the link. A subclass that stores objects replaces its own first. */
    void linkTo (DataType, ExternalDataHolder& source, int sourceIndex, int destinationIndex) override;

    /** Whether the slot has been either end of a link. */
    bool isLinked (DataType type, int index) const { return links.contains ({ type, index }); }

    FilterDataObject* getFilterData (int) override { return nullptr; }

    bool confirmDataObject() const override { return true; }

protected:
    /** The slot holds another module's object now. */
    virtual void referenceShared (DataType, int /*index*/) {}

    MainController* const dataController;

private:
    juce::Array<std::pair<DataType, int>> links;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ProcessorWithExternalData)
};

//==============================================================================
/** Keeps the objects, in a list for each type. Any thread may look one up; the audio thread must not keep it beyond a block. */
class ProcessorWithStoredData : public ProcessorWithExternalData
{
public:
    int getNumDataObjects (DataType) const override;

    Table* getTable (int index) override;
    SliderPackData* getSliderPack (int index) override;
    MultiChannelAudioBuffer* getAudioFile (int index) override;
    FilterDataObject* getFilterData (int index) override;
    SimpleRingBuffer* getDisplayBuffer (int index) override;

    /** Does nothing unless both slots exist. */
    void linkTo (DataType, ExternalDataHolder& source, int sourceIndex, int destinationIndex) override;

protected:
    using ProcessorWithExternalData::ProcessorWithExternalData;

    virtual ComplexDataUIBase* getObject (DataType, int index);
    void addObjects (DataType, int count);

    /** Pads the list with empty slots if need be. */
    void store (DataType, int index, ComplexDataUIBase::Ptr);

    /** Exchanges all objects with another module. */
    void swapObjects (ProcessorWithStoredData& other);

private:
    std::array<std::vector<ComplexDataUIBase::Ptr>, plyx::ExternalData::numDataTypes> objects;
    mutable SpinLock objectsLock;
};

/** A fixed number of tables and slider packs, and one display buffer. */
class ProcessorWithStaticExternalData : public ProcessorWithStoredData
{
public:
    ProcessorWithStaticExternalData (MainController*, int numTables, int numSliderPacks);
};

/** Objects of one type. */
class ProcessorWithSingleStaticExternalData : public ProcessorWithStoredData
{
public:
    ProcessorWithSingleStaticExternalData (MainController*, DataType, int count);

    /** A destination beyond the last slot appends one. */
    void linkTo (DataType, ExternalDataHolder& source, int sourceIndex, int destinationIndex) override;

private:
    const DataType dataType;
};

class SliderPackProcessor : public ProcessorWithSingleStaticExternalData
{
public:
    SliderPackProcessor (MainController* controller, int count)
        : ProcessorWithSingleStaticExternalData (controller, DataType::SliderPack, count)
    {
    }
};

/** Creates an object when its slot is first asked for, which is therefore no job for the audio thread. */
class ProcessorWithDynamicExternalData : public ProcessorWithStoredData
{
public:
    /** Of each type. Scripts and presets name the indexes, so there has to be a limit. */
    static constexpr int maxNumSlots = 4096;

    explicit ProcessorWithDynamicExternalData (MainController* controller) : ProcessorWithStoredData (controller) {}

    /** An index beyond the last slot appends one. An object of another type empties the slot. */
    void registerExternalObject (DataType, int index, ComplexDataUIBase::Ptr);

    /** The number of objects of each type, without their content. */
    void saveComplexDataTypeAmounts (juce::ValueTree&) const;
    void restoreComplexDataTypes (const juce::ValueTree&);

protected:
    ComplexDataUIBase* getObject (DataType, int index) override;

private:
    std::mutex creationLock;
};
} // namespace vexa
