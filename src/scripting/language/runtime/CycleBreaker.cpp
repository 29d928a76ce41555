/*
 * Works out which arrays, objects and functions are kept alive only by one another, and empties
 * them. Each container found from add() becomes a node, gets one reference in held and waits in
 * unexplored until its members have been searched too. breakCycles() then compares each node's
 * reference count with the references that come from other nodes. leaveAlone() has to come before
 * add(), since its set is consulted at the moment an object is found.
 */
#include "scripting/language/runtime/CycleBreaker.h"

#include "scripting/language/runtime/FunctionObject.h"
#include "scripting/language/syntax/Calls.h"
#include "scripting/language/values/Release.h"

namespace vexa::script
{
namespace
{
juce::var toVar (const juce::var& value) { return value; }
juce::var toVar (const Value& value) { return value.toVar(); }
juce::var toVar (FunctionObject* function) { return static_cast<juce::ReferenceCountedObject*> (function); }

// Fits only an address stored from a ReferenceCountedObject pointer, as classifyObject() does. A
// FunctionObject has several bases, so a pointer to another of its types may hold a different
// address.
juce::ReferenceCountedObject* asObject (void* address) noexcept { return static_cast<juce::ReferenceCountedObject*> (address); }
juce::Array<juce::var>& asArray (void* address) noexcept { return *static_cast<juce::Array<juce::var>*> (address); }
} // namespace

CycleBreaker::~CycleBreaker()
{
    // If breakCycles() has run, nothing is left here. Otherwise this gives back only the
    // references that addFound() took, and the cycles stay.
    for (auto& value : held)
        releaseInLoop (value);
}

void CycleBreaker::leaveAlone (const juce::ReferenceCountedObject* object)
{
    if (object != nullptr)
        leftAlone.insert (object);
}

void CycleBreaker::add (const juce::var& value)
{
    addFound (value);
    explore();
}

void CycleBreaker::add (const Value& value)
{
    addFound (value);
    explore();
}

std::optional<CycleBreaker::Container> CycleBreaker::classify (const juce::var& value) const
{
    if (auto* elements = value.getArray())
        return countArrayHolders (*elements) > 0 ? std::optional (Container { Kind::Array, elements }) : std::nullopt;

    return classifyObject (value.getObject());
}

std::optional<CycleBreaker::Container> CycleBreaker::classify (const Value& value) const
{
    if (auto* elements = value.getArray())
        return countArrayHolders (*elements) > 0 ? std::optional (Container { Kind::Array, elements }) : std::nullopt;

    return classifyObject (value.getDynamicObject());
}

std::optional<CycleBreaker::Container> CycleBreaker::classify (FunctionObject* function) const { return classifyObject (function); }

std::optional<CycleBreaker::Container> CycleBreaker::classifyObject (juce::ReferenceCountedObject* object) const
{
    // Only the kinds whose every member a walk can see: any other object may hold values of its own.
    if (object == nullptr || leftAlone.contains (object))
        return std::nullopt;

    const auto& type = typeid (*object);

    if (type == typeid (FunctionObject))
        return Container { Kind::Function, object };

    if (type == typeid (PlainObject) || type == typeid (juce::DynamicObject))
        return Container { Kind::Object, object };

    return std::nullopt;
}

template <typename Slot>
std::optional<std::uint32_t> CycleBreaker::addFound (const Slot& slot)
{
    const auto container = classify (slot);

    if (! container.has_value())
        return std::nullopt;

    const auto [found, isNew] = indices.try_emplace (container->address, (std::uint32_t) nodes.size());

    if (isNew)
    {
        nodes.push_back (Node { *container });
        // Taken once for each container, however many slots lead to it: this is the 1 that
        // breakCycles() adds to innerHolders. It also keeps the stored address valid.
        held.push_back (toVar (slot));
        unexplored.push_back (found->second);
    }

    return found->second;
}

void CycleBreaker::explore()
{
    while (! unexplored.empty())
    {
        // A copy, because addFound() may grow nodes below and move its elements, which would leave
        // a reference dangling.
        const auto container = nodes[unexplored.back()].container;
        unexplored.pop_back();

        forEachMember (container, [this] (const auto& member) { addFound (member); });

        if (container.kind == Kind::Function)
            findLiteralsOf (static_cast<FunctionObject*> (asObject (container.address))->getBody());
    }
}

template <typename Visit>
void CycleBreaker::forEachMember (const Container& container, Visit&& visit) const
{
    if (container.kind == Kind::Array)
    {
        for (const auto& element : asArray (container.address))
            visit (element);

        return;
    }

    // Functions pass through here as well: they have properties of their own besides the captures
    // that follow.
    for (const auto& property : static_cast<juce::DynamicObject*> (asObject (container.address))->getProperties())
        visit (property.value);

    if (container.kind == Kind::Function)
        static_cast<FunctionObject*> (asObject (container.address))->forEachCapturedValue ([&] (const juce::var& value) { visit (value); });
}

const std::vector<std::uint32_t>& CycleBreaker::findLiteralsOf (const Statement* body)
{
    // Clones of a function share its body, whose literals each hold their value once.
    const auto [entry, isNew] = literalsOfBodies.try_emplace (body);
    auto& found = entry->second;

    if (! isNew)
        return found;

    // An explicit stack, so that deeply nested code cannot use up the thread's own.
    std::vector<const Statement*> pending { body };

    while (! pending.empty())
    {
        const auto* statement = pending.back();
        pending.pop_back();

        if (statement == nullptr)
            continue;

        std::optional<std::uint32_t> literal;

        if (const auto* value = dynamic_cast<const LiteralValue*> (statement))
            literal = addFound (value->value);
        else if (const auto* function = dynamic_cast<const AnonymousFunctionWithCapture*> (statement))
            literal = addFound (&function->getFunction());

        // Two literals that lead to the same node give two entries, since each holds a reference
        // that breakCycles() has to count.
        if (literal.has_value())
            found.push_back (*literal);

        for (int i = 0; i < statement->getNumChildren(); ++i)
            pending.push_back (statement->childAt (i));
    }

    return found;
}

int CycleBreaker::countHolders (const Container& container) const noexcept
{
    return container.kind == Kind::Array ? countArrayHolders (asArray (container.address))
                                         : asObject (container.address)->getReferenceCount();
}

void CycleBreaker::empty (const Container& container)
{
    // Whatever a member is, it is not freed here by recursion: a container among those found is still held by this.
    if (container.kind == Kind::Array)
    {
        juce::Array<juce::var> elements;
        elements.swapWith (asArray (container.address));

        for (auto& element : elements)
            releaseInLoop (element);

        return;
    }

    auto* object = static_cast<juce::DynamicObject*> (asObject (container.address));
    auto properties = std::exchange (object->getProperties(), {});
    releaseInLoop (properties);

    if (container.kind == Kind::Function)
        static_cast<FunctionObject*> (object)->setCapturedValues ({});
}

void CycleBreaker::breakCycles()
{
    // Who holds whom among the nodes, as it stands now that the engine has let go.
    std::vector<std::uint32_t> firstMember (nodes.size() + 1), members;

    for (size_t i = 0; i < nodes.size(); ++i)
    {
        // The members of node i lie from firstMember[i] up to firstMember[i + 1]. Nodes with 2, 0
        // and 3 members give 0, 2, 2, 5, where the 5 is written after the loop.
        firstMember[i] = (std::uint32_t) members.size();

        forEachMember (nodes[i].container,
                       [this, &members] (const auto& member)
                       {
                           if (const auto container = classify (member))
                               if (const auto found = indices.find (container->address); found != indices.end())
                               {
                                   members.push_back (found->second);
                                   ++nodes[found->second].innerHolders;
                               }
                       });
    }

    firstMember[nodes.size()] = (std::uint32_t) members.size();

    // Goes by body, not by function: if two clones each counted the literal they share,
    // innerHolders would exceed the real count and the literal would be kept.
    for (const auto& [body, literals] : literalsOfBodies)
        for (const auto index : literals)
            ++nodes[index].innerHolders;

    // A count beyond the holders among the nodes and this one's own is a holder elsewhere. One that comes short cannot be
    // told apart, so it is kept too.
    std::vector<std::uint32_t> reached;

    // Two arrays that hold only each other each have a count of 2, one from the other and one from
    // held. With innerHolders at 1, 1 + 1 matches and both can go. If a global also holds the
    // first, its count is 3, so it is kept and the walk below saves the second.
    for (std::uint32_t i = 0; i < (std::uint32_t) nodes.size(); ++i)
        if (countHolders (nodes[i].container) != nodes[i].innerHolders + 1)
        {
            nodes[i].heldElsewhere = true;
            reached.push_back (i);
        }

    const auto reach = [&] (std::uint32_t index)
    {
        // Marking before pushing lets a node enter the list once at most, so the walk ends even on
        // a cycle.
        if (! std::exchange (nodes[index].heldElsewhere, true))
            reached.push_back (index);
    };

    while (! reached.empty())
    {
        const auto index = reached.back();
        reached.pop_back();

        for (auto member = firstMember[index]; member < firstMember[index + 1]; ++member)
            reach (members[member]);

        // forEachMember() leaves out the literals in the code, so they are followed here. Without
        // this, a function that survives could find its literals emptied.
        if (const auto& container = nodes[index].container; container.kind == Kind::Function)
            if (const auto literals = literalsOfBodies.find (static_cast<FunctionObject*> (asObject (container.address))->getBody());
                literals != literalsOfBodies.end())
                for (const auto literal : literals->second)
                    reach (literal);
    }

    for (const auto& node : nodes)
        if (! node.heldElsewhere)
            empty (node.container);

    // Comes after all the emptying, which needs the addresses in nodes to stay valid. From here on
    // they may dangle, so a second run is not possible.
    for (auto& value : std::exchange (held, {}))
        releaseInLoop (value);
}
} // namespace vexa::script
