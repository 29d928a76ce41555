/*
 * Stores what a script can reach on an object, and finds it by name. Methods lie in a vector
 * sorted by name and then by number of arguments; insertMethod() keeps that order, and the binary
 * search in findMethods() depends on it. A call runs from callMethod() through getMethod() to the
 * stored wrapper. Debug children are held weakly in a list of their own, which has a lock.
 */
#include "scripting/language/objects/ApiClass.h"

#include "base/debug/DebugInformation.h"

namespace vexa
{
namespace
{
/** Names are pooled, so the table is sorted by the address of their text. */
std::uintptr_t addressOf (const juce::Identifier& name) noexcept
{
    return reinterpret_cast<std::uintptr_t> (name.getCharPointer().getAddress());
}
} // namespace

// Neither the methods nor the constants have a fixed table, so that none past a table's end is dropped unreported.
void ApiClass::insertMethod (Method method)
{
    const auto isBefore = [] (const Method& a, const Method& b)
    { return std::pair (addressOf (a.name), a.numArguments) < std::pair (addressOf (b.name), b.numArguments); };

    // Inserting behind equal entries keeps the method added first in front, where getMethod()
    // meets it first.
    const auto position = std::upper_bound (methods.begin(), methods.end(), method, isBefore);
    methods.insert (position, std::move (method));
}

std::span<const ApiClass::Method> ApiClass::findMethods (const juce::Identifier& name) const noexcept
{
    // Methods of one name are neighbours, so the span runs from the first address not below the
    // name's to the first other name. For an unknown name both ends coincide and the span is
    // empty.
    const auto first = std::partition_point (methods.begin(), methods.end(),
                                             [&] (const Method& method) { return addressOf (method.name) < addressOf (name); });

    return { first, std::find_if (first, methods.end(), [&] (const Method& method) { return method.name != name; }) };
}

const ApiClass::Method& ApiClass::getMethod (const juce::Identifier& name, int numArguments) const
{
    const auto candidates = findMethods (name);

    for (const auto& method : candidates)
        if (method.numArguments == numArguments)
            return method;

    if (candidates.empty())
        throw juce::String ("function not found");

    // The front candidate takes the fewest arguments: with versions for 1 and 3, a call with 2
    // reports that 1 was expected.
    throw "argument amount mismatch: " + juce::String (numArguments) + ", Expected: " + juce::String (candidates.front().numArguments);
}

juce::var ApiClass::callMethod (const juce::Identifier& name, std::span<const juce::var> arguments)
{
    // The wrapper does not check the count, so the lookup by the span's size must come first.
    return getMethod (name, (int) arguments.size()).wrapper (*this, arguments.data());
}

void ApiClass::addConstant (const juce::Identifier& name, const juce::var& value)
{
    // The first value given for a name holds; set() alone would replace it.
    if (! constants.contains (name))
        constants.set (name, value);
}

juce::Identifier ApiClass::getConstantName (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, constants.size()) ? constants.getName (index) : juce::Identifier();
}

juce::var ApiClass::getConstantAt (int index) const
{
    return juce::isPositiveAndBelow (index, constants.size()) ? constants.getValueAt (index) : juce::var();
}

void ApiClass::addDebugChild (const juce::var& value)
{
    if (auto* child = objectAs<DebugableObjectBase> (value))
    {
        const juce::ScopedLock lock (debugChildLock);
        // Entries whose object is gone are dropped at each addition, so they do not pile up.
        std::erase (debugChildren, nullptr);

        if (std::find (debugChildren.begin(), debugChildren.end(), child) == debugChildren.end())
            debugChildren.emplace_back (child);
    }
}

juce::Array<juce::var> ApiClass::getDebugChildren() const
{
    const juce::ScopedLock lock (debugChildLock);
    juce::Array<juce::var> alive;

    // DebugableObjectBase has no reference count itself, so the cast looks for the counted side of
    // the object and skips one without it. The vars returned then keep the children alive.
    for (const auto& child : debugChildren)
        if (auto* object = dynamic_cast<juce::ReferenceCountedObject*> (child.get()))
            alive.add (object);

    return alive;
}

DebugInformationBase::Ptr ApiClass::getChildElement (int index)
{
    if (! juce::isPositiveAndBelow (index, constants.size()))
        return {};

    auto* entry = new SettableDebugInfo;
    entry->name = entry->codeToInsert = "%PARENT%." + constants.getName (index).toString();
    entry->valueText = constants.getValueAt (index).toString();
    entry->watchable = entry->autocompleteable = false;
    return entry;
}

void ApiClass::listMethodNames (juce::Array<juce::Identifier>& names) const
{
    for (const auto& method : methods)
        names.add (method.name);

    // The table is ordered by address, so the names are sorted by text here, along with any that
    // the array held before. A name with two argument counts appears twice.
    std::sort (names.begin(), names.end(), [] (const auto& a, const auto& b) { return a.toString() < b.toString(); });
}

void ApiClass::listConstantNames (juce::Array<juce::Identifier>& names) const
{
    for (const auto& constant : constants)
        names.add (constant.name);
}
} // namespace vexa
