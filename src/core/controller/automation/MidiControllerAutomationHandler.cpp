/*
 * Routes incoming MIDI controllers to module attributes, custom automation slots or macros, and
 * handles learning, editing and storing of these assignments. A learned target waits in
 * unlearnedData until assignLearnedController pairs it with a controller number and adds an entry
 * to the table. handleControllerMessage then applies the entries that have the message's number.
 * Calls that take an index count in the order of getSortedEntries. lock guards the learning state,
 * popup settings, names and pending data, while an entry's range and inversion have their own
 * mappingLock.
 */
#include "core/controller/automation/MidiControllerAutomationHandler.h"

#include "core/controller/MainController.h"
#include "core/controller/automation/MPEData.h"
#include "core/controller/automation/StoredRange.h"
#include "core/processors/ProcessorHelpers.h"
#include "core/processors/synths/ModulatorSynthChain.h"

namespace vexa
{
/** Only the range and the inversion change once an entry is in the table. */
struct MidiControllerAutomationHandler::Entry
{
    explicit Entry (AutomationData assignment) : data (std::move (assignment)) {}

    AutomationData copy() const
    {
        const std::scoped_lock guard (mappingLock);
        return data;
    }

    float map (int controllerValue) const
    {
        const std::scoped_lock guard (mappingLock);
        const auto& range = data.parameterRange;
        // Example: with a step of 0.5 from 0, the unsnapped values 0.47 and 0.50 both become 0.5,
        // which lets apply skip the second.
        return (float) range.snapToLegalValue (getValueAtPosition (range, controllerValue / 127.0, data.inverted));
    }

    AutomationData data;
    mutable SpinLock mappingLock;
    std::atomic<float> lastValue { std::numeric_limits<float>::quiet_NaN() }; // differs from any first value
};

MidiControllerAutomationHandler::MidiControllerAutomationHandler (MainController& owner)
    : controller (owner), mpeData (std::make_unique<MPEData> (owner))
{
}

MidiControllerAutomationHandler::~MidiControllerAutomationHandler() = default;

//==============================================================================
bool MidiControllerAutomationHandler::handleControllerMessage (const VexaEvent& event)
{
    auto wasHandled = false;

    if (event.isController())
    {
        entries.forEach (
            [&] (const EntryPtr& entry)
            {
                // The |= evaluates apply even when an earlier entry has handled the message, so
                // one controller can drive several targets.
                if (entry->data.ccNumber == event.getControllerNumber())
                    wasHandled |= apply (*entry, event.getControllerValue());
            });
    }

    return wasHandled && consumeAutomatedControllers;
}

bool MidiControllerAutomationHandler::apply (Entry& entry, int controllerValue)
{
    const auto& data = entry.data;
    auto* processor = data.processor.get();

    if (! data.used || processor == nullptr)
        return false;

    // Lives until the return, so it covers the macro, slot and attribute calls below.
    const MainController::ScopedHostEchoDisabler notToTheHost (controller);

    if (data.macroIndex >= 0)
    {
        // The macro gets the controller's value as it came, without the division by 127; the
        // entry's range and inversion play no part.
        controller.getMainSynthChain()->setMacroControl (data.macroIndex, (float) controllerValue);
    }
    else if (const auto value = entry.map (controllerValue); entry.lastValue.exchange (value) != value && data.attribute >= 0)
    {
        // Reached when the mapped value differs from the last one. lastValue starts as NaN, which
        // is unequal to everything, so the first value gets through. An unchanged value is not set
        // again but still counts as handled.
        if (auto& presets = controller.getUserPresetModel(); presets.isUsingCustomDataModel())
            presets.setCustomAutomationValue (data.attribute, value);
        else
            processor->setAttribute (data.attribute, value, juce::sendNotification);
    }

    return true;
}

//==============================================================================
void MidiControllerAutomationHandler::activateMidiLearning (Processor* processor, int attribute, const Range& range, int macroIndex)
{
    const std::scoped_lock guard (lock);

    // Replaces any target that was still waiting, so one target learns at a time. fullRange keeps
    // the limits, while parameterRange can be changed later through setParameterRange.
    unlearnedData = {
        .processor = processor, .attribute = attribute, .macroIndex = macroIndex, .parameterRange = range, .fullRange = range, .used = true
    };
}

void MidiControllerAutomationHandler::assignLearnedController (int ccNumber)
{
    // Checked before the waiting target is taken, so a controller that is out of range or not
    // shown leaves learning active. isControllerNumberShown takes lock itself and must be called
    // before it is held below.
    if (! juce::isPositiveAndBelow (ccNumber, numControllers) || ! isControllerNumberShown (ccNumber))
        return;

    std::unique_lock guard (lock);
    // Taking and resetting the target in one step under the lock means that two controllers
    // arriving together cannot both be assigned to it.
    auto learned = std::exchange (unlearnedData, {});
    guard.unlock();

    if (! learned.used)
        return;

    // In exclusive mode the new target takes over the number, so its older entries go first; done
    // after the add, this would remove the new one too.
    if (exclusiveMode)
        entries.removeIf ([=] (const EntryPtr& entry) { return entry->data.ccNumber == ccNumber; });

    learned.ccNumber = ccNumber;
    addUnlessPresent (learned);
    sendChangeMessage();
}

void MidiControllerAutomationHandler::deactivateMidiLearning()
{
    const std::scoped_lock guard (lock);
    unlearnedData = {};
}

bool MidiControllerAutomationHandler::isLearningActive (const Processor* processor, int attribute) const
{
    const std::scoped_lock guard (lock);
    return unlearnedData.used && unlearnedData.targets (processor, attribute);
}

// An entry with the same number and target is kept as it is, so the range and inversion of added
// are dropped in that case.
void MidiControllerAutomationHandler::addUnlessPresent (const AutomationData& added)
{
    for (const auto& entry : getSortedEntries())
        if (entry->data.ccNumber == added.ccNumber && entry->data.targets (added.processor, added.attribute))
            return;

    entries.add (std::make_shared<Entry> (added));
}

void MidiControllerAutomationHandler::removeMidiControlledParameter (const Processor* processor, int attribute,
                                                                     juce::NotificationType notification)
{
    entries.removeIf ([=] (const EntryPtr& entry) { return entry->data.targets (processor, attribute); });

    // Only the plain type tells the editors; the others remove silently.
    if (notification == juce::sendNotification)
        sendChangeMessage();
}

void MidiControllerAutomationHandler::removeAllEntriesFor (const Processor* processor)
{
    const auto numBefore = entries.size();
    entries.removeIf ([=] (const EntryPtr& entry) { return entry->data.processor.get() == processor; });

    if (entries.size() != numBefore)
        sendChangeMessage();
}

void MidiControllerAutomationHandler::clear()
{
    entries.clear();
    deactivateMidiLearning();
    sendChangeMessage();
}

//==============================================================================
auto MidiControllerAutomationHandler::getSortedEntries() const -> std::vector<EntryPtr>
{
    std::vector<EntryPtr> sorted;
    entries.forEach ([&] (const EntryPtr& entry) { sorted.push_back (entry); });
    // A stable sort keeps entries with the same number in table order, so an index names the same
    // entry until the table changes.
    std::stable_sort (sorted.begin(), sorted.end(), [] (const auto& a, const auto& b) { return a->data.ccNumber < b->data.ccNumber; });
    return sorted;
}

auto MidiControllerAutomationHandler::findEntry (int index) const -> EntryPtr
{
    const auto sorted = getSortedEntries();
    // A negative index turns into a huge size_t and yields null, like one past the end.
    return (size_t) index < sorted.size() ? sorted[(size_t) index] : nullptr;
}

int MidiControllerAutomationHandler::getMidiControllerNumber (const Processor* processor, int attribute) const
{
    for (const auto& entry : getSortedEntries())
        if (entry->data.targets (processor, attribute))
            return entry->data.ccNumber;

    return -1;
}

auto MidiControllerAutomationHandler::getDataFromIndex (int index) const -> AutomationData
{
    const auto entry = findEntry (index);
    return entry != nullptr ? entry->copy() : AutomationData();
}

bool MidiControllerAutomationHandler::setParameterRange (int index, const Range& range)
{
    const auto entry = findEntry (index);

    if (entry == nullptr)
        return false;

    // The shared pointer from findEntry keeps the entry alive here even if it is removed from the
    // table meanwhile.
    const std::scoped_lock guard (entry->mappingLock);
    entry->data.parameterRange = range;
    return true;
}

bool MidiControllerAutomationHandler::setInverted (int index, bool shouldInvert)
{
    const auto entry = findEntry (index);

    if (entry == nullptr)
        return false;

    const std::scoped_lock guard (entry->mappingLock);
    entry->data.inverted = shouldInvert;
    return true;
}

//==============================================================================
void MidiControllerAutomationHandler::setControllerNumbersInPopup (const juce::BigInteger& numbers)
{
    const std::scoped_lock guard (lock);
    controllerNumbersInPopup = numbers;
}

bool MidiControllerAutomationHandler::hasSelectedControllerNumbers() const
{
    const std::scoped_lock guard (lock);
    return ! controllerNumbersInPopup.isZero();
}

bool MidiControllerAutomationHandler::isControllerNumberShown (int ccNumber) const
{
    const std::scoped_lock guard (lock);
    // An empty set means no restriction, so all numbers are shown.
    return controllerNumbersInPopup.isZero() || controllerNumbersInPopup[ccNumber];
}

bool MidiControllerAutomationHandler::canAssignControllerNumber (int ccNumber) const
{
    auto isTaken = false;
    entries.forEach ([&] (const EntryPtr& entry) { isTaken |= entry->data.ccNumber == ccNumber; });
    // A taken number is refused in exclusive mode alone; otherwise entries may share it.
    return juce::isPositiveAndBelow (ccNumber, numControllers) && isControllerNumberShown (ccNumber) && ! (exclusiveMode && isTaken);
}

void MidiControllerAutomationHandler::setControllerNumberNames (const juce::String& kindName, const juce::StringArray& namesByNumber)
{
    const std::scoped_lock guard (lock);
    controllerName = kindName;
    controllerNumberNames = namesByNumber;
}

juce::String MidiControllerAutomationHandler::getControllerName() const
{
    const std::scoped_lock guard (lock);
    return controllerName;
}

juce::String MidiControllerAutomationHandler::getControllerNumberName (int ccNumber) const
{
    const std::scoped_lock guard (lock);
    return juce::isPositiveAndBelow (ccNumber, controllerNumberNames.size()) ? controllerNumberNames[ccNumber]
                                                                             : "CC#" + juce::String (ccNumber);
}

//==============================================================================
juce::ValueTree MidiControllerAutomationHandler::exportAsValueTree() const
{
    // While pending data waits, it is exported in place of the table it is due to replace. The
    // guard ends with the if statement, and the copy keeps callers from changing pendingData.
    if (const std::scoped_lock guard (lock); pendingData.isValid())
        return pendingData.createCopy();

    juce::ValueTree tree (getPresetStateId());

    for (const auto& entry : getSortedEntries())
        if (const auto data = entry->copy(); data.used && data.processor != nullptr)
            tree.appendChild (exportEntry (data), nullptr);

    return tree;
}

juce::ValueTree MidiControllerAutomationHandler::exportEntry (const AutomationData& data) const
{
    // Written as text: the slot id first, then the attribute name, then the plain number.
    // readEntry tells a number from a name by whether it contains a letter. data.processor must
    // not be null, which exportAsValueTree has checked.
    auto attribute = controller.getUserPresetModel().getCustomAutomationId (data.attribute);

    if (attribute.isEmpty())
        attribute = data.processor->getIdentifierForParameterIndex (data.attribute).toString();

    // An empty text would be read back as attribute 0.
    if (attribute.isEmpty())
        attribute = juce::String (data.attribute);

    return { "Controller",
             { { "Controller", data.ccNumber },
               { "Processor", data.processor->getId() },
               { "MacroIndex", data.macroIndex },
               { "Start", data.parameterRange.start },
               { "End", data.parameterRange.end },
               { "FullStart", data.fullRange.start },
               { "FullEnd", data.fullRange.end },
               { "Skew", data.parameterRange.skew },
               { "Interval", data.parameterRange.interval },
               { "Attribute", attribute },
               { "Inverted", data.inverted } } };
}

void MidiControllerAutomationHandler::restoreFromValueTree (const juce::ValueTree& tree)
{
    // A tree of another type, an invalid one included, leaves the table untouched; loadPendingData
    // relies on this when nothing is pending.
    if (! tree.hasType (getPresetStateId()))
        return;

    entries.clear();
    deactivateMidiLearning();

    for (const auto& child : tree)
        if (const auto data = readEntry (child); juce::isPositiveAndBelow (data.ccNumber, numControllers))
            addUnlessPresent (data);

    // During an internal preset load the listeners have been called by the time this returns;
    // otherwise the message arrives later.
    if (controller.getUserPresetModel().isInternalPresetLoad())
        sendSynchronousChangeMessage();
    else
        sendChangeMessage();
}

auto MidiControllerAutomationHandler::readEntry (const juce::ValueTree& tree) const -> AutomationData
{
    const double start = tree["Start"], end = tree["End"], interval = tree["Interval"], skew = tree.getProperty ("Skew", 1.0);

    // A missing full range falls back to Start and End, and a missing controller number to 1.
    AutomationData data { .processor = ProcessorHelpers::findProcessorWithId (controller.getMainSynthChain(), tree["Processor"]),
                          .macroIndex = tree["MacroIndex"],
                          .ccNumber = tree.getProperty ("Controller", 1),
                          .parameterRange = makeStoredRange (start, end, interval, skew),
                          .fullRange =
                              makeStoredRange (tree.getProperty ("FullStart", start), tree.getProperty ("FullEnd", end), interval, skew),
                          .inverted = tree["Inverted"],
                          .used = true };

    const auto attribute = tree.getProperty ("Attribute", -1).toString();

    // "12" has no letter and becomes index 12, while "Gain2" goes on to the lookup by name.
    // Without a module there are no attribute names to compare.
    if (data.processor == nullptr || ! attribute.toLowerCase().containsAnyOf ("abcdefghijklmnopqrstuvwxyz"))
    {
        data.attribute = attribute.getIntValue();
        return data;
    }

    const auto& presets = controller.getUserPresetModel();
    data.attribute = presets.getCustomAutomationIndex (attribute);

    // With a custom data model the index is used as a slot's, even if an attribute has the same name.
    if (data.attribute >= 0 && presets.isUsingCustomDataModel())
        return data;

    // Counting down without a break lets the lowest index win if two attributes share the name.
    for (int i = data.processor->getNumAttributes(); --i >= 0;)
        if (data.processor->getIdentifierForParameterIndex (i).toString() == attribute)
            data.attribute = i;

    return data;
}

void MidiControllerAutomationHandler::setPendingData (const juce::ValueTree& tree)
{
    const std::scoped_lock guard (lock);
    pendingData = tree.createCopy();
}

void MidiControllerAutomationHandler::loadPendingData()
{
    std::unique_lock guard (lock);
    // lock must be free before restoreFromValueTree, which takes it again through
    // deactivateMidiLearning. pendingData is reset after the restore, so until then an export
    // still returns it.
    const auto tree = pendingData.createCopy();
    guard.unlock();

    restoreFromValueTree (tree);
    setPendingData ({});
}
} // namespace vexa
