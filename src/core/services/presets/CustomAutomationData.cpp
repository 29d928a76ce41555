/*
 * Builds an automation slot from its description and moves values between the slot and its
 * targets. The constructor resolves each connection to a module attribute, an earlier slot or a
 * global cable, and keeps a problem in the result. From then on setValue() carries a value
 * outwards, to the connections and then to the slot's listeners, while updateFromConnectionValue()
 * reads one target back into the slot.
 */
#include "core/services/presets/CustomAutomationData.h"

#include "base/values/FloatSanitizers.h"
#include "core/controller/MainController.h"
#include "core/processors/ProcessorHelpers.h"
#include "core/processors/synths/ModulatorSynthChain.h"

namespace vexa
{
namespace
{
using dispatch::DispatchType;

// Holds its module weakly, since the module may be deleted while the slot lives on.
class ProcessorConnection final : public CustomAutomationData::ConnectionBase
{
public:
    ProcessorConnection (Processor& target, int attribute) : processor (&target), index (attribute) {}

    bool isValid() const override { return processor != nullptr; }
    float getTargetValue() const override { return isValid() ? processor->getAttribute (index) : 0.0f; }

    juce::String getConnectionName() const override
    {
        return isValid() ? processor->getId() + "::" + processor->getIdentifierForParameterIndex (index).toString() : "Dangling connection";
    }

    void setTargetValue (float value, DispatchType type) override
    {
        // Other types notify asynchronously. DispatchType::none does not arrive from setValue(),
        // which returns before it reaches the connections.
        const auto isImmediate = type == DispatchType::sync || type == DispatchType::send;

        if (isValid())
            processor->setAttribute (index, value, isImmediate ? juce::sendNotificationSync : juce::sendNotificationAsync);
    }

private:
    const juce::WeakReference<Processor> processor;
    const int index;
};

// Owns a reference to the other slot, so the target cannot vanish and is always valid. As a slot
// can only connect to slots made before it, chains of these connections cannot form a circle.
class MetaConnection final : public CustomAutomationData::ConnectionBase
{
public:
    explicit MetaConnection (CustomAutomationData& slot) : target (slot) {}

    bool isValid() const override { return true; }
    juce::String getConnectionName() const override { return "Automation: " + target->getId(); }
    float getTargetValue() const override { return target->getValue(); }
    void setTargetValue (float value, DispatchType type) override { target->setValue (value, type); }

private:
    const CustomAutomationData::Ptr target;
};
} // namespace

// The value source is given the id, so the id has to stay declared before it in the class.
CustomAutomationData::CustomAutomationData (const List& earlierSlots, MainController& controller, int index, const juce::var& description)
    : id (description["ID"].toString()),
      allowMidiAutomation (description.getProperty ("allowMidiAutomation", true)),
      allowHostAutomation (description.getProperty ("allowHostAutomation", true)),
      valueSource (controller.getCustomAutomationSourceManager(), this, index, id)
{
    // Without these properties the range is 0 to 1 with no steps. In that range, a middlePosition
    // of 0.25 gives a skew of log (0.5) / log (0.25) = 0.5.
    range.start = description.getProperty ("min", 0.0);
    range.end = description.getProperty ("max", 1.0);
    range.interval = description.getProperty ("stepSize", 0.0);

    // Only a middle inside the range: at or beyond either end the skew would be infinite, negative or not a number.
    if (const float middle = description["middlePosition"];
        description.hasProperty ("middlePosition") && middle > range.start && middle < range.end)
        range.setSkewForCentre (middle);

    if (const auto* list = description["connections"].getArray())
    {
        for (int i = 0; i < list->size() && result.wasOk(); ++i)
            result = addConnection (earlierSlots, controller, list->getReference (i));

        // After a failed connection the cables that were connected before it still hear the slot, but it does not hear them.
        if (result.wasOk())
            for (const auto& connection : connections)
                connection->setOwningSlot (*this);
    }
    else
        result = juce::Result::fail ("No connections");

    // Checked last, so a missing ID replaces an earlier message.
    if (id.isEmpty())
        result = juce::Result::fail ("No ID");
}

// The first kind of target whose ids are filled in decides; if that target can't be found, the
// other kinds are not tried. A processorId without a parameterId counts as not given.
juce::Result CustomAutomationData::addConnection (const List& earlierSlots, MainController& controller, const juce::var& description)
{
    const auto processorId = description["processorId"].toString(), parameterId = description["parameterId"].toString();

    if (processorId.isNotEmpty() && parameterId.isNotEmpty())
    {
        auto* processor = ProcessorHelpers::findProcessorWithId (controller.getMainSynthChain(), processorId);
        const auto attribute = processor != nullptr ? processor->getParameterIndexForIdentifier (parameterId) : -1;

        if (attribute < 0)
            return juce::Result::fail ("Can't find processor / parameter with ID " + processorId + "." + parameterId);

        // The slot starts with its target's present value, without a notification; with several
        // modules the last one's value remains.
        valueSource.setValue (processor->getAttribute (attribute), DispatchType::none);
        connections.push_back (std::make_unique<ProcessorConnection> (*processor, attribute));
        return juce::Result::ok();
    }

    if (const auto automationId = description["automationId"].toString(); automationId.isNotEmpty())
    {
        for (auto* slot : earlierSlots)
            if (slot->getId() == automationId)
            {
                connections.push_back (std::make_unique<MetaConnection> (*slot));
                return juce::Result::ok();
            }

        return juce::Result::fail ("Can't find automation ID for meta automation: " + automationId);
    }

    const auto cableId = description["cableId"].toString();
    const auto* cables = controller.getServices().find<CableConnections>();

    if (cableId.isEmpty() || cables == nullptr || cables->create == nullptr)
        return juce::Result::fail ("unknown target type: " + juce::JSON::toString (description, true));

    connections.push_back (cables->create (controller, cableId));
    return juce::Result::ok();
}

void CustomAutomationData::setValue (float value, DispatchType type, const ConnectionFilter& filter)
{
    // std::clamp lets a NaN through, hence the sanitiser goes first, and its upper bound must not
    // lie below the lower one, hence the std::max. With 0 to 1 in steps of 0.25, 1.3 becomes 1.0
    // and 0.6 becomes 0.5.
    value =
        range.snapToLegalValue (std::clamp (FloatSanitizers::sanitizeFloatNumber (value), range.start, std::max (range.start, range.end)));
    // Stored ahead of the dispatch, so a target that asks the slot for its value meanwhile gets
    // the new one.
    valueSource.setValue (value, DispatchType::none);

    if (type == DispatchType::none)
        return;

    for (const auto& connection : connections)
        if (! filter || filter (*connection))
            connection->setTargetValue (value, type);

    valueSource.setValue (value, type);
}

bool CustomAutomationData::updateFromConnectionValue (int preferredIndex)
{
    // Has to come before the clamp, whose upper bound would be -1 here. With three connections, an
    // index of 7 reads the last and -1 the first.
    if (connections.empty())
        return false;

    auto value = connections[(size_t) std::clamp (preferredIndex, 0, (int) connections.size() - 1)]->getTargetValue();
    // Goes past setValue(), so the value is neither sent on to the connections nor clamped and
    // snapped to the range.
    valueSource.setValue (FloatSanitizers::sanitizeFloatNumber (value), DispatchType::sync);
    return true;
}
} // namespace vexa
