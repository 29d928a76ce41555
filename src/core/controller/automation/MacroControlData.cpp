/*
 * Carries a macro's value to the parameters connected to it, and stores and restores those
 * connections. A macro divides its value by maxMacroValue to get a position; each connection maps
 * that position into its own range and writes the result to a module attribute or a custom
 * automation slot. Connections are shared pointers in a list, and code that removes several of
 * them works on a snapshot. addParameter and remove change the list first and announce it through
 * the owning broadcaster afterwards. Locks guard a connection's range and a macro's name.
 */
#include "core/controller/automation/MacroControlBroadcaster.h"
#include "core/controller/automation/MacroManager.h"
#include "core/controller/automation/StoredRange.h"
#include "core/controller/automation/UserPresetModel.h"
#include "core/processors/ProcessorHelpers.h"

namespace vexa
{
namespace
{
using Parameter = MacroControlBroadcaster::MacroControlledParameterData;
using Macro = MacroControlBroadcaster::MacroControlData;

juce::String getDefaultName (int macroIndex) { return "Macro " + juce::String (macroIndex + 1); }
} // namespace

// Both ranges start out equal. Later setRangeStart and setRangeEnd move the ends of range alone,
// while parameterRange keeps the limits given here. The id is kept beside the pointer so that an
// export can still name a module that is gone.
Parameter::MacroControlledParameterData (Processor& target, int parameterIndex, const juce::String& name, const Range& targetRange,
                                         bool isReadOnly, bool isCustom)
    : processor (&target),
      processorId (target.getId()),
      parameterName (name),
      parameter (parameterIndex),
      parameterRange (targetRange),
      range (targetRange),
      readOnly (isReadOnly),
      customAutomation (isCustom)
{
}

// Absent properties count as 0 unless a default is given, so a tree without low, high, step and
// skew passes 0, 1, 0 and 1 to makeStoredRange.
Parameter::MacroControlledParameterData (const Processor& root, const juce::ValueTree& tree)
    : processorId (tree["id"].toString()),
      parameterName (tree["parameter_name"].toString()),
      parameter (tree.getProperty ("parameter", -1)),
      parameterRange (makeStoredRange (tree["min"], tree.getProperty ("max", 1.0))),
      range (makeStoredRange (tree["low"], tree.getProperty ("high", 1.0), tree["step"], tree.getProperty ("skew", 1.0))),
      readOnly (tree.getProperty ("readonly", true)),
      inverted ((bool) tree["inverted"])
{
    processor = ProcessorHelpers::findProcessorWithId (&root, processorId);

    // The name decides over the stored index: if index 3 was saved as "Gain" and "Gain" is now
    // attribute 5, the names differ at 3 and the search sets 5.
    if (processor != nullptr && processor->getIdentifierForParameterIndex (parameter).toString() != parameterName)
        findParameterByName();
}

// Needs a processor, which the constructor checks before calling. When nothing has the name, the
// stored index stays.
void Parameter::findParameterByName()
{
    if (const auto& presets = processor->getMainController()->getUserPresetModel(); presets.isUsingCustomDataModel())
    {
        if (const auto slot = presets.getCustomAutomationIndex (parameterName); slot >= 0)
        {
            parameter = slot;
            customAutomation = true;
        }

        return;
    }

    for (int i = 0; i < processor->getNumAttributes(); ++i)
    {
        if (processor->getIdentifierForParameterIndex (i).toString() == parameterName)
        {
            parameter = i;
            return;
        }
    }
}

juce::ValueTree Parameter::exportAsValueTree() const
{
    // One copy taken under the lock, so that start, end, skew and step belong together even if
    // another thread moves an end meanwhile.
    const auto swept = getRange();

    return { "controlled_parameter",
             { { "id", processor != nullptr ? processor->getId() : processorId },
               { "parameter", parameter },
               { "parameter_name", parameterName },
               { "min", parameterRange.start },
               { "max", parameterRange.end },
               { "low", swept.start },
               { "high", swept.end },
               { "skew", swept.skew },
               { "step", swept.interval },
               { "inverted", isInverted() },
               { "readonly", readOnly } } };
}

// The result is in the units of range, ready to be written to the target; it is position that is
// the share of the way, such as 0.5 for half of maxMacroValue.
float Parameter::getNormalizedValue (double position) const
{
    const std::scoped_lock guard (rangeLock);
    return (float) getValueAtPosition (range, position, inverted);
}

void Parameter::setParameterValue (double position) const
{
    auto* target = getProcessor();

    if (target == nullptr || parameter < 0)
        return;

    // parameter is a slot index in this branch and an attribute index in the other, so
    // customAutomation must agree with it.
    if (customAutomation)
        target->getMainController()->getUserPresetModel().setCustomAutomationValue (parameter, getNormalizedValue (position));
    else
        target->setAttribute (parameter, getNormalizedValue (position), readOnly ? juce::sendNotificationSync : juce::dontSendNotification);
}

bool Parameter::matchesCustomAutomation (const juce::String& id) const
{
    return customAutomation && processor != nullptr && id.isNotEmpty()
           && processor->getMainController()->getUserPresetModel().getCustomAutomationId (parameter) == id;
}

MacroControlBroadcaster::Range Parameter::getRange() const
{
    const std::scoped_lock guard (rangeLock);
    return range;
}

void Parameter::setRangeStart (double start)
{
    const std::scoped_lock guard (rangeLock);
    range.start = start;
}

void Parameter::setRangeEnd (double end)
{
    const std::scoped_lock guard (rangeLock);
    range.end = end;
}

//==============================================================================
Macro::MacroControlData (MacroControlBroadcaster& broadcaster, int index)
    : owner (broadcaster), macroIndex (index), macroName (getDefaultName (index))
{
}

void Macro::setValue (float value)
{
    // A value that is not a number would be kept and handed to every connection: the macro keeps the one it has.
    if (std::isnan (value))
        return;

    // Stored before it is passed on, so that code reached from a connection already finds the new
    // value.
    currentValue = value;
    connections.forEach ([position = value / maxMacroValue] (const Connection& connection) { connection->setParameterValue (position); });
}

juce::String Macro::getMacroName() const
{
    const std::scoped_lock guard (nameLock);
    return macroName;
}

void Macro::setMacroName (const juce::String& name)
{
    const std::scoped_lock guard (nameLock);
    macroName = name;
}

MacroControlBroadcaster::Connection Macro::addParameter (Processor* processor, int parameterIndex, const juce::String& name,
                                                         const Range& range, bool readOnly, bool customAutomation,
                                                         juce::NotificationType notification)
{
    if (processor == nullptr)
        return nullptr;

    if (processor->getMainController()->getMacroManager().isExclusive())
    {
        const auto existing = getParameters();

        // Starting at 1 spares the first connection: with A, B and C connected, B and C go and the
        // new D leaves A and D. The snapshot is taken before the add, as the loop would otherwise
        // drop D too.
        for (size_t i = 1; i < existing.size(); ++i)
            remove (existing[i], juce::sendNotificationAsync);
    }

    auto connection = std::make_shared<Parameter> (*processor, parameterIndex, name, range, readOnly, customAutomation);
    connections.add (connection);
    // Announced after the add, because a listener told synchronously looks the connection up in
    // the macros.
    owner.sendMacroConnectionChangeMessage (macroIndex, processor, parameterIndex, true, notification);
    return connection;
}

// The reference has to come from a copy held outside the list, such as one from getParameters or
// findFirst, because the connection is still read after the list has let go of it. Null is
// accepted, as findFirst returns it when nothing matches.
void Macro::remove (const Connection& connection, juce::NotificationType notification)
{
    if (connection == nullptr)
        return;

    // Taken out before it is announced: a listener told synchronously asks what is left, and would find it still there.
    connections.remove (connection);

    if (auto* processor = connection->getProcessor())
    {
        processor->sendOtherChangeMessage (macroChangeSlot);
        owner.sendMacroConnectionChangeMessage (macroIndex, processor, connection->getParameter(), false, notification);
    }
}

// Removes the first match at most. For a custom automation, name is compared with the slot's id
// and processor is ignored; for the rest, a null processor stands for any module.
void Macro::removeParameter (const juce::String& name, const Processor* processor, juce::NotificationType notification)
{
    const auto matches = [&] (const Parameter& candidate)
    {
        if (candidate.isCustomAutomation())
            return candidate.matchesCustomAutomation (name);

        return (processor == nullptr || candidate.getProcessor() == processor) && candidate.getParameterName() == name;
    };

    remove (findFirst (matches), notification);
}

void Macro::removeParametersByIndex (const juce::Array<int>& indexes, juce::NotificationType notification)
{
    // Indexes refer to this snapshot. Removing 0 and 1 from A, B, C takes A and B; looking up
    // index 1 again after A had gone would take C.
    const auto all = getParameters();

    for (size_t i = 0; i < all.size(); ++i)
        if (indexes.contains ((int) i))
            remove (all[i], notification);
}

void Macro::removeAllParametersWithProcessor (const Processor* processor)
{
    for (const auto& connection : getParameters())
        if (connection->getProcessor() == processor)
            remove (connection, juce::sendNotificationAsync);
}

std::vector<MacroControlBroadcaster::Connection> Macro::getParameters() const
{
    std::vector<Connection> all;
    connections.forEach ([&] (const Connection& connection) { all.push_back (connection); });
    return all;
}

MacroControlBroadcaster::Connection Macro::findFirst (const std::function<bool (const Parameter&)>& matches) const
{
    Connection found;

    connections.forEach (
        [&] (const Connection& connection)
        {
            if (found == nullptr && matches (*connection))
                found = connection;
        });

    return found;
}

// The null test keeps a null processor from matching connections whose module is gone, since their
// getProcessor() is null as well.
MacroControlBroadcaster::Connection Macro::getParameterWithProcessorAndIndex (const Processor* processor, int parameterIndex) const
{
    return findFirst (
        [=] (const Parameter& candidate)
        { return processor != nullptr && candidate.getProcessor() == processor && candidate.getParameter() == parameterIndex; });
}

bool Macro::isDanglingParameter (int index) const
{
    const auto all = getParameters();
    // A negative index becomes a huge size_t and so counts as dangling, like one past the end.
    return (size_t) index >= all.size() || all[(size_t) index]->getProcessor() == nullptr;
}

juce::ValueTree Macro::exportAsValueTree() const
{
    juce::ValueTree tree ("macro",
                          { { "name", getMacroName() }, { "value", (double) getCurrentValue() }, { "midi_cc", getMidiController() } });

    for (const auto& connection : getParameters())
        if (connection->getProcessor() != nullptr)
            tree.appendChild (connection->exportAsValueTree(), nullptr);

    return tree;
}

void Macro::restoreFromValueTree (const juce::ValueTree& tree)
{
    const auto& root = owner.macroContainer;

    if (! root.getMainController()->getMacroManager().areMacrosNamedByScript())
        setMacroName (tree.getProperty ("name", getDefaultName (macroIndex)));

    // The old connections go first, and the value is stored without being sent: sent to them, it would move the targets
    // that the macro is dropping, so that clearing a macro set each of them to the start of its range (inverted, its end).
    connections.clear();
    currentValue = tree["value"];
    midiController = tree.getProperty ("midi_cc", -1);

    // A child whose module is not found still becomes a connection, with a null processor, and
    // isDanglingParameter reports it. Nothing is announced here.
    for (const auto& child : tree)
        connections.add (std::make_shared<Parameter> (root, child));
}
} // namespace vexa
