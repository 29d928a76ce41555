/*
 * Keeps a small set of floats or of events for a script, with one flag choosing which of two
 * separate stores the methods work on. Events are looked up through findEvent(), by a fixed
 * comparison or by a script function, while floats are compared directly. Scripts can also read
 * the floats through two buffers that look straight into the inline storage, so a change to the
 * floats must be followed by numbersChanged(), and both buffers are cut off when the stack dies.
 */
#include "scripting/objects/ScriptUnorderedStack.h"

#include "scripting/language/debug/DebugEntries.h"
#include "scripting/objects/ScriptingMessageHolder.h"

namespace vexa::ScriptingObjects
{
namespace
{
// Null for a value that is no message holder: insert() then refuses it and findEvent() finds
// nothing.
const ScriptingMessageHolder* asHolder (const juce::var& value) { return dynamic_cast<ScriptingMessageHolder*> (value.getObject()); }

bool matches (ScriptUnorderedStack::CompareMode mode, const VexaEvent& given, const VexaEvent& stored) noexcept
{
    using Mode = ScriptUnorderedStack::CompareMode;

    switch (mode)
    {
        case Mode::BitwiseEqual: return eventsMatch (given, stored, EventComparison::BitwiseEqual);
        case Mode::EventId: return eventsMatch (given, stored, EventComparison::EventId);
        case Mode::NoteNumberAndVelocity: return eventsMatch (given, stored, EventComparison::NoteNumberAndVelocity);
        // Any two notes of one channel, whatever their numbers, as long as neither number is 0.
        case Mode::NoteNumberAndChannel:
            return given.getNoteNumber() != 0 && stored.getNoteNumber() != 0 && given.getChannel() == stored.getChannel();
        case Mode::EqualData:
        case Mode::Custom:
        case Mode::None: return false;
    }

    return false;
}
} // namespace

// numbers is declared before the two views, so its storage exists when they point into it.
// wholeView spans all 128 slots for good, while usedView starts with length 0 and follows the
// count.
ScriptUnorderedStack::ScriptUnorderedStack (ScriptHost* host)
    : ConstScriptingObject (host),
      usedView (new VariantBuffer (numbers.begin(), 0)),
      wholeView (new VariantBuffer (&numbers[0], numSlots))
{
    using Self = ScriptUnorderedStack;

    addConstant ("BitwiseEqual", (int) CompareMode::BitwiseEqual);
    addConstant ("EventId", (int) CompareMode::EventId);
    addConstant ("NoteNumberAndVelocity", (int) CompareMode::NoteNumberAndVelocity);
    addConstant ("NoteNumberAndChannel", (int) CompareMode::NoteNumberAndChannel);
    addConstant ("EqualData", (int) CompareMode::EqualData);

    addMethod ("isEmpty", [] (Self& s) { return s.size() == 0; });
    addMethod<&Self::size> ("size");
    addMethod<&Self::asBuffer> ("asBuffer");
    addMethod<&Self::insert> ("insert");
    addMethod<&Self::remove> ("remove");
    addMethod<&Self::removeElement> ("removeElement");
    addMethod<&Self::contains> ("contains");
    addMethod<&Self::clear> ("clear");
    addMethod<&Self::setIsEventStack> ("setIsEventStack");
    addMethod<&Self::storeEvent> ("storeEvent");
    addMethod<&Self::removeIfEqual> ("removeIfEqual");
    addMethod<&Self::copyTo> ("copyTo");
}

ScriptUnorderedStack::~ScriptUnorderedStack()
{
    // A script may still hold either buffer, and their samples lie inside this object.
    usedView->detach();
    wholeView->detach();
}

juce::ReferenceCountedObjectPtr<DebugInformationBase> ScriptUnorderedStack::getChildElement (int index)
{
    return createIndexedEntry (*this, index);
}

void ScriptUnorderedStack::assign (int, const juce::var&) { reportSoftError ("Can't assign via index"); }

// An index outside the storage reads the nearest slot: -1 reads slot 0 and 200 reads slot 127.
// Slots past the count can be read too.
juce::var ScriptUnorderedStack::getAssignedValue (int index) const { return (double) numbers[std::clamp (index, 0, numSlots - 1)]; }

// Changes the length of the same buffer object, so a script that fetched asBuffer (false) once
// sees the new count.
void ScriptUnorderedStack::numbersChanged() noexcept { usedView->setExternalData (numbers.begin(), numbers.size()); }

bool ScriptUnorderedStack::insert (const juce::var& value)
{
    if (isEventStack)
    {
        const auto* holder = asHolder (value);

        // The duplicate check does not go through findEvent(), so neither the compare mode nor a
        // custom function has a say in it.
        if (holder == nullptr || events.size() >= maxElements || events.contains (holder->getMessageCopy()))
            return false;

        return events.insert (holder->getMessageCopy());
    }

    // A full stack (127, as for events above) refuses the value rather than report one that it drops as stored.
    if (numbers.size() >= maxElements || numbers.contains ((float) value))
        return false;

    // Values are narrowed to float here and before each search, so a 0.1 from the script finds the
    // 0.1 stored earlier.
    numbers.insert ((float) value);
    numbersChanged();
    return true;
}

bool ScriptUnorderedStack::remove (const juce::var& value)
{
    // At most one event goes, the first that findEvent() matches.
    if (isEventStack)
        return events.removeElement (findEvent (value));

    // One pass from the front: the last element that moves into a matching slot is not looked at again.
    const auto number = (float) value;
    bool removed = false;

    for (int i = 0; i < numbers.size(); ++i)
    {
        if (numbers[i] == number)
        {
            numbers.removeElement (i);
            removed = true;
        }
    }

    numbersChanged();
    return removed;
}

// With 1, 2, 3, removing index 0 leaves 3, 2, so a script that removes while it walks the indices
// must look at the same index again.
bool ScriptUnorderedStack::removeElement (int index)
{
    if (isEventStack)
        return events.removeElement (index);

    const auto removed = numbers.removeElement (index);
    numbersChanged();
    return removed;
}

bool ScriptUnorderedStack::contains (const juce::var& value) const
{
    return isEventStack ? findEvent (value) != -1 : numbers.contains ((float) value);
}

bool ScriptUnorderedStack::clear()
{
    // Taken before the clearing, as the result tells whether there was anything to clear.
    const auto hadAny = size() > 0;

    if (isEventStack)
        events.clear();
    else
    {
        numbers.clear();
        numbersChanged();
    }

    return hadAny;
}

juce::var ScriptUnorderedStack::asBuffer (bool getAllElements) const
{
    if (isEventStack)
        reportSoftError ("Can't use asBuffer on a stack for events");

    return juce::var (getAllElements ? wholeView.get() : usedView.get());
}

// The second argument is a script function or one of the constants 0 to 4. An undefined value
// converts to 0, which is BitwiseEqual.
void ScriptUnorderedStack::setIsEventStack (bool shouldBeEventStack, const juce::var& function)
{
    // Nothing moves between the two stores: what the other one holds stays there and shows again
    // after switching back.
    isEventStack = shouldBeEventStack;

    if (function.isObject())
    {
        mode = CompareMode::Custom;
        compareFunction = WeakCallbackHolder (getScriptHost(), this, function, 2);

        if (compareFunction)
        {
            compareFunction.holdCallableStrongly();
            // Made once, so that a search can refill this holder for each stored event rather than
            // allocate one.
            compareHolder = new ScriptingMessageHolder (getScriptHost());
        }

        return;
    }

    // A number that names no comparison installs none: the one installed before stays in use.
    if (const auto constant = (int) function; juce::isPositiveAndNotGreaterThan (constant, (int) CompareMode::EqualData))
        mode = (CompareMode) constant;
    else
        reportSoftError ("eventCompareFunction is not a valid compare constant");
}

int ScriptUnorderedStack::findEvent (const juce::var& value) const
{
    const auto* holder = asHolder (value);

    if (holder == nullptr)
        return -1;

    for (int i = 0; i < events.size(); ++i)
    {
        if (mode != CompareMode::Custom)
        {
            if (matches (mode, holder->getMessageCopy(), events[i]))
                return i;

            continue;
        }

        auto* own = dynamic_cast<ScriptingMessageHolder*> (compareHolder.getObject());

        // Without a function to ask, the search ends as not found.
        if (own == nullptr || ! compareFunction)
            return -1;

        // The function gets the stored event first and the one searched for second. The first
        // holder is overwritten in the next round, so a function that wants to keep the event must
        // copy it.
        own->setMessage (events[i]);
        const juce::var arguments[] = { compareHolder, value };
        juce::var result;

        // A call that fails counts as no match, and the search goes on.
        if (compareFunction.callSynchronously (arguments, 2, &result).wasOk() && (bool) result)
            return i;
    }

    return -1;
}

// Copies the event at the index into the script's holder and leaves it in the stack.
bool ScriptUnorderedStack::storeEvent (int index, const juce::var& value)
{
    if (! isEventStack)
        return reportSoftError ("storeEvent does not work with float number stack"), false;

    auto* holder = dynamic_cast<ScriptingMessageHolder*> (value.getObject());

    if (holder == nullptr)
        return reportSoftError ("holder must be a MessageHolder"), false;

    if (! juce::isPositiveAndBelow (index, events.size()))
        return false;

    holder->setMessage (events[index]);
    return true;
}

bool ScriptUnorderedStack::removeIfEqual (const juce::var& value)
{
    if (! isEventStack)
        return reportSoftError ("removeIfEqual does not work with float number stack"), false;

    const auto index = findEvent (value);

    if (index == -1)
        return false;

    // An index was found, so the value is a holder. It receives the stored event, which may differ
    // from the given one in whatever the comparison ignores, and it must do so before the removal
    // puts another event into that slot.
    dynamic_cast<ScriptingMessageHolder*> (value.getObject())->setMessage (events[index]);
    return events.removeElement (index);
}

bool ScriptUnorderedStack::copyTo (const juce::var& target)
{
    if (auto* list = target.getArray())
    {
        list->clear();

        // Each event gets a holder of its own, so later changes to the stack do not reach the
        // list. Unlike a search or an insertion, this allocates.
        if (isEventStack)
            for (const auto& event : events)
                list->add (new ScriptingMessageHolder (getScriptHost(), event));
        else
            for (const auto number : numbers)
                list->add (number);

        return true;
    }

    if (auto* buffer = VariantBuffer::fromVar (target))
    {
        if (isEventStack)
            return reportSoftError ("Can't copy event stack to buffer"), false;

        // The buffer must be longer than the count: 3 numbers need at least 4 samples. As the
        // whole buffer is zeroed first, a 0 follows the last number.
        if (buffer->size() <= numbers.size())
            return false;

        const auto samples = buffer->getSamples();
        std::fill (samples.begin(), samples.end(), 0.0f);
        std::copy (numbers.begin(), numbers.end(), samples.begin());
        return true;
    }

    if (auto* other = dynamic_cast<ScriptUnorderedStack*> (target.getObject()); other != nullptr && other->isEventStack == isEventStack)
    {
        if (isEventStack)
        {
            other->events.clear();

            for (const auto& event : events)
                other->events.insert (event);
        }
        else
        {
            other->numbers.clear();

            for (const auto number : numbers)
                other->numbers.insert (number);

            // The other stack's view has to follow its new count as well.
            other->numbersChanged();
        }

        return true;
    }

    return reportSoftError ("No valid container"), false;
}
} // namespace vexa::ScriptingObjects
