/*
 * Searches a graph of script values for references that lead back to where they began. checkValue
 * walks depth first through a value's own check, its properties and its elements, and checkChild
 * registers each reference before following it. registerReference keeps the list closed under
 * reachability, so a cycle shows up as a known pair in the opposite direction. A false result from
 * any of these stops the whole walk.
 */
#include "scripting/language/debug/CycleCheck.h"

#include "scripting/language/values/ScriptValues.h"

namespace vexa
{
namespace
{
constexpr auto maxDepth = 200;

bool isSameValue (const juce::var& a, const juce::var& b)
{
    // Arrays are the same only if they share their storage; equal contents are not enough. An
    // array never equals a value of another kind.
    return a.isArray() || b.isArray() ? a.getArray() == b.getArray() : a.equals (b);
}

/** What isSameValue compares for an object or an array; null for anything else. */
const void* getIdentity (const juce::var& value)
{
    if (const auto* elements = value.getArray())
        return elements;

    return value.isObject() ? static_cast<const void*> (value.getObject()) : nullptr;
}

// Looks one level deep. An array or object that holds only plain values can't be part of a cycle,
// so it is neither registered nor walked.
bool mayHoldReferences (const juce::var& value)
{
    if (objectAs<CyclicReferenceCheckBase> (value) != nullptr)
        return true;

    if (const auto* elements = value.getArray())
        return std::any_of (elements->begin(), elements->end(), [] (const auto& element) { return element.isObject(); });

    auto* object = value.getDynamicObject();
    return object != nullptr
           && std::any_of (object->getProperties().begin(), object->getProperties().end(),
                           [] (const auto& p) { return p.value.isObject(); });
}
} // namespace

void CycleCheckContext::showStatus (const juce::String& text) const
{
    if (onStatus != nullptr)
        onStatus (text);
}

bool CycleCheckContext::checkValue (const juce::var& value, const juce::String& id)
{
    // The old depth comes back on every way out of this method.
    const juce::ScopedValueSetter deeper (depth, depth + 1);
    ++numExamined;
    // Once set, the flag stays set here, so the calls further up also end with false.
    overflow |= depth > maxDepth;

    if (overflow)
        return false;

    if (auto* holder = objectAs<CyclicReferenceCheckBase> (value); holder != nullptr && ! holder->runCycleCheck (*this, id))
        return false;

    // Iterates over a copy of the set, so the loop stays valid if the object's properties change
    // during the walk.
    if (auto* object = value.getDynamicObject())
        for (const auto& property : juce::NamedValueSet (object->getProperties()))
            if (! checkChild (value, id, property.value, id + "." + property.name.toString()))
                return false;

    for (int i = 0; i < value.size(); ++i)
        if (! checkChild (value, id, juce::var (value[i]), id + "[" + juce::String (i) + "]"))
            return false;

    return mayGoOn();
}

bool CycleCheckContext::checkChild (const juce::var& parent, const juce::String& parentId, const juce::var& child,
                                    const juce::String& childId)
{
    // Registering must come before the descent: it is what stops the recursion when a reference
    // leads back to a value above.
    return ! mayHoldReferences (child) || (registerReference (parent, parentId, child, childId) && checkValue (child, childId));
}

bool CycleCheckContext::registerReference (const juce::var& parent, const juce::String& parentId, const juce::var& child,
                                           const juce::String& childId)
{
    // The number is fixed first because addIfNew appends to the list being read. With A -> B
    // known, registering B -> C adds A -> C and then B -> C. When C -> A follows, the known A -> C
    // reveals the cycle.
    for (size_t i = 0, numKnown = references.size(); i < numKnown; ++i)
    {
        const auto& known = references[i];

        if (! isSameValue (known.child, parent))
            continue;

        if (isSameValue (known.parent, child))
        {
            // The text has to be built before the lists are cleared, since known refers to an
            // entry of references.
            cycleText = "Reference: " + known.parentId + " -> " + childId;
            references.clear();
            knownPairs.clear();
            return false;
        }

        // This may move the list's storage, so known must not be used after it.
        addIfNew ({ known.parent, child, known.parentId });
    }

    addIfNew ({ parent, child, parentId });
    return true;
}

void CycleCheckContext::addIfNew (Reference added)
{
    // Two values with an address are looked up as a pair in knownPairs, which saves a search
    // through the list. Other values have to be compared with each entry.
    if (const auto parent = getIdentity (added.parent), child = getIdentity (added.child); parent != nullptr && child != nullptr)
    {
        if (knownPairs.emplace (parent, child).second)
            references.push_back (std::move (added));

        return;
    }

    const auto isSame = [&] (const Reference& known)
    { return isSameValue (known.parent, added.parent) && isSameValue (known.child, added.child); };

    if (std::none_of (references.begin(), references.end(), isSame))
        references.push_back (std::move (added));
}
} // namespace vexa
