#pragma once

#include "base/dispatch/SingleValueSource.h"
#include "base/threads/SpinReadWriteLock.h"

namespace vexa
{
class MainController;

/** One automatable value of a script's own data model. It passes each value on to module attributes and to other slots. */
class CustomAutomationData final : public juce::ReferenceCountedObject, public dispatch::SourceOwner
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<CustomAutomationData>;
    using List = juce::ReferenceCountedArray<CustomAutomationData>;

    class ConnectionBase
    {
    public:
        virtual ~ConnectionBase() = default;

        /** Whether the target still exists. */
        virtual bool isValid() const = 0;
        virtual juce::String getConnectionName() const = 0;
        virtual float getTargetValue() const = 0;
        virtual void setTargetValue (float, dispatch::DispatchType) = 0;

        /** Given once every connection of the slot's description was made. A cable's values reach only a slot that owns the
            connection; the others reach their targets without it.
        */
        virtual void setOwningSlot (CustomAutomationData&) {}
    };

    using ConnectionFilter = std::function<bool (const ConnectionBase&)>;

    /** The connection to a global cable. The node graph defines it, and the frontend makes it through CableConnections. */
    class CableConnection;

    /** A service that makes the connection of a "cableId" to the global cable of that id, which the node graph owns.
        Without it, or without its function, a "cableId" is an unknown target. The connection starts without an owning slot.
    */
    struct CableConnections
    {
        std::function<std::unique_ptr<ConnectionBase> (MainController&, const juce::String& cableId)> create;
    };

    /** The description has "ID", "min", "max", "middlePosition", "stepSize", "allowMidiAutomation", "allowHostAutomation" and
        "connections". A connection has a "processorId" and "parameterId", the "automationId" of an earlier slot, or a "cableId".
        A slot is always made; getResult() tells what was wrong with its description.
    */
    CustomAutomationData (const List& earlierSlots, MainController&, int index, const juce::var& description);

    const juce::String& getId() const noexcept { return id; }
    int getIndex() const noexcept { return valueSource.getIndex(); }
    const juce::Result& getResult() const noexcept { return result; }
    const juce::NormalisableRange<float>& getRange() const noexcept { return range; }
    bool allowsMidiAutomation() const noexcept { return allowMidiAutomation; }
    bool allowsHostAutomation() const noexcept { return allowHostAutomation; }
    const std::vector<std::unique_ptr<ConnectionBase>>& getConnections() const noexcept { return connections; }

    /** For listening to the value. */
    dispatch::SingleValueSource<float>& getValueSource() noexcept { return valueSource; }
    float getValue() const noexcept { return valueSource.getValue(); }

    /** Clamps and snaps. With DispatchType::none the value is only stored. Any thread. */
    void setValue (float, dispatch::DispatchType, const ConnectionFilter& = {});

    /** Takes the value of that connection's target, or of the nearest that exists. False if there is none. */
    bool updateFromConnectionValue (int preferredIndex);

private:
    juce::Result addConnection (const List& earlierSlots, MainController&, const juce::var& description);

    const juce::String id;
    const bool allowMidiAutomation, allowHostAutomation;
    juce::NormalisableRange<float> range;
    juce::Result result = juce::Result::ok();
    std::vector<std::unique_ptr<ConnectionBase>> connections;
    dispatch::SingleValueSource<float> valueSource;

    JUCE_DECLARE_WEAK_REFERENCEABLE (CustomAutomationData)
};
} // namespace vexa
