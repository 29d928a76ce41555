#pragma once

#include "base/containers/UnorderedStack.h"
#include "base/events/VexaEvent.h"
#include "data/VariantBuffer.h"
#include "scripting/language/objects/ObjectInterfaces.h"
#include "scripting/language/objects/ScriptingObject.h"
#include "scripting/language/objects/WeakCallbackHolder.h"

namespace vexa::ScriptingObjects
{
class ScriptingMessageHolder;

/** The script object "UnorderedStack": up to 127 numbers, or up to 127 events, stored inline so that a realtime callback
    can fill and search it without allocating. Removal moves the last element into the gap. Takes no lock: one thread.
*/
class ScriptUnorderedStack final : public ConstScriptingObject, public AssignableObject
{
public:
    /** How two events of an event stack match; 5 is a script function. */
    enum class CompareMode
    {
        BitwiseEqual = 0,
        EventId = 1,
        NoteNumberAndVelocity = 2,
        NoteNumberAndChannel = 3,
        EqualData = 4,
        Custom = 5,
        None = -1
    };

    static constexpr int numSlots = 128, maxElements = 127;

    explicit ScriptUnorderedStack (ScriptHost*);
    ~ScriptUnorderedStack() override;

    juce::Identifier getObjectName() const override { return "UnorderedStack"; }
    juce::String describeValue() const override { return "Used: " + juce::String (size()); }
    int getChildCount() const override { return numbers.size(); }
    juce::ReferenceCountedObjectPtr<DebugInformationBase> getChildElement (int index) override;

    void assign (int index, const juce::var& value) override;
    juce::var getAssignedValue (int index) const override;

    int size() const noexcept { return isEventStack ? events.size() : numbers.size(); }

private:
    bool insert (const juce::var& value);
    bool remove (const juce::var& value);
    bool removeElement (int index);
    bool contains (const juce::var& value) const;
    bool clear();
    juce::var asBuffer (bool getAllElements) const;
    void setIsEventStack (bool shouldBeEventStack, const juce::var& compareFunction);
    bool storeEvent (int index, const juce::var& holder);
    bool removeIfEqual (const juce::var& holder);
    bool copyTo (const juce::var& target);

    /** The first stored event that matches the holder's, or -1. */
    int findEvent (const juce::var& holder) const;
    void numbersChanged() noexcept;

    UnorderedStack<float, numSlots> numbers;
    UnorderedStack<VexaEvent, numSlots> events;
    bool isEventStack = false;
    CompareMode mode = CompareMode::None;
    WeakCallbackHolder compareFunction;
    juce::var compareHolder;
    const VariantBuffer::Ptr usedView, wholeView;
};
} // namespace vexa::ScriptingObjects
