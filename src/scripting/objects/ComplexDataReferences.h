#pragma once

#include "data/ComplexDataUIBase.h"
#include "scripting/content/ContentSeams.h"
#include "scripting/language/objects/ObjectInterfaces.h"
#include "scripting/language/objects/WeakCallbackHolder.h"

namespace vexa::ScriptingObjects
{
/** What a script holds of the data in one slot of a module. Once the data is gone, setters do nothing and getters give 0 or "". */
class ScriptComplexDataReferenceBase : public ConstScriptingObject, public ComplexDataReference
{
public:
    using DataType = plyx::ExternalData::DataType;

    ~ScriptComplexDataReferenceBase() override;

    DataType getDataType() const override { return kind; }
    int getIndex() const override { return index; }
    plyx::ExternalDataHolder* getHolder() const override { return holder; }
    ComplexDataUIBase* getData() const noexcept { return data; }

    bool objectExists() const override { return data != nullptr; }
    bool objectDeleted() const override { return data == nullptr; }
    juce::String describeName() const override;

    /** What the function gives for the data, or the empty value of that type if the data is gone. */
    template <typename Data, typename Function>
    auto with (Function&& function) const
    {
        auto* object = dynamic_cast<Data*> (data.get());
        return object != nullptr ? function (*object) : decltype (function (*object))();
    }

protected:
    /** Without a holder, the slot is one of the script processor's own. */
    ScriptComplexDataReferenceBase (ScriptHost*, DataType, int index, plyx::ExternalDataHolder*);

    /** The two callbacks, the display position and linkTo. */
    void addSharedMethods();

private:
    /** A member rather than a base, so that a thread that tells it of an event never reaches a reference whose type is being
        destroyed: it leaves the data before its own destruction begins.
    */
    struct Listener final : ComplexDataUIUpdaterBase::EventListener
    {
        explicit Listener (ScriptComplexDataReferenceBase& referenceToTell) : reference (referenceToTell) {}
        void onComplexDataEvent (ComplexDataUIUpdaterBase::EventType type, juce::var value) override
        {
            reference.handleEvent (type, value);
        }
        ScriptComplexDataReferenceBase& reference;
    };

    void handleEvent (ComplexDataUIUpdaterBase::EventType, const juce::var& value);
    void setCallback (WeakCallbackHolder&, const juce::var& function);
    void linkTo (const juce::var& other);
    void attach();
    void detach();

    const DataType kind;
    const int index;
    const juce::WeakReference<plyx::ExternalDataHolder> holder;
    juce::WeakReference<ComplexDataUIBase> data;

    juce::CriticalSection callbackLock;
    WeakCallbackHolder displayCallback, contentCallback;
    Listener listener { *this };
};

/** A reference of that kind; void if there is no such kind. */
juce::var createComplexDataReference (ScriptHost*, plyx::ExternalData::DataType, int index, plyx::ExternalDataHolder* = nullptr);

class ScriptTableData final : public ScriptComplexDataReferenceBase
{
public:
    static constexpr auto dataType = DataType::Table;

    ScriptTableData (ScriptHost*, int slot, plyx::ExternalDataHolder* = nullptr);
    juce::Identifier getObjectName() const override { return "Table"; }

private:
    void setTablePointsFromArray (const juce::var&);
};

class ScriptSliderPackData final : public ScriptComplexDataReferenceBase, public AssignableObject
{
public:
    static constexpr auto dataType = DataType::SliderPack;

    ScriptSliderPackData (ScriptHost*, int slot, plyx::ExternalDataHolder* = nullptr);
    juce::Identifier getObjectName() const override { return "SliderPackData"; }

    void assign (int slider, const juce::var& value) override { setValue (slider, (float) value, assignIsUndoable); }
    juce::var getAssignedValue (int slider) const override;

private:
    void setValue (int slider, float value, bool withUndo);

    /** From an array, a buffer, or one number for all. */
    void setAllValues (const juce::var&, bool withUndo);

    bool assignIsUndoable = false;
};

class ScriptAudioFile final : public ScriptComplexDataReferenceBase
{
public:
    static constexpr auto dataType = DataType::AudioFile;

    ScriptAudioFile (ScriptHost*, int slot, plyx::ExternalDataHolder* = nullptr);
    juce::Identifier getObjectName() const override { return "AudioFile"; }

private:
    /** An empty range unloads the file. */
    void setRange (int start, int end);
    juce::var getContent() const;
};

class ScriptRingBuffer final : public ScriptComplexDataReferenceBase
{
public:
    static constexpr auto dataType = DataType::DisplayBuffer;

    ScriptRingBuffer (ScriptHost*, int slot, plyx::ExternalDataHolder* = nullptr);
    juce::Identifier getObjectName() const override { return "ScriptRingBuffer"; }

private:
    juce::var getReadBuffer() const;
    juce::var getResizedBuffer (int numSamples, const juce::var& unusedMode) const;
    void copyReadBuffer (const juce::var& target) const;
    void setRingBufferProperties (const juce::var&);

    /** The peaks of the read buffer between two values (held to -1 ... 1) from a start sample, fitted into an area. */
    juce::var createPath (const juce::var& area, const juce::var& sourceRange, double normalisedStartValue) const;
};
} // namespace vexa::ScriptingObjects
