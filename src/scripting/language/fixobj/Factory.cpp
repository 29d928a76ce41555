/*
 * Builds records, arrays and stacks over one shared layout, and passes a changed order on to the
 * containers among them. Whatever is made is also stored in a list, which keeps it alive and lets
 * setCompareFunction() find the arrays again. The factory edits only its own Comparer and hands
 * out const copies of it.
 */
#include "scripting/language/fixobj/Factory.h"

namespace vexa::fixobj
{
Factory::Factory (ScriptHost* owner, const juce::var& prototype)
    : ConstScriptingObject (owner), layout (std::make_shared<Layout> (prototype))
{
    addConstant ("prototype", prototype);
    addMethod<&Factory::create> ("create");
    addMethod<&Factory::createArray> ("createArray");
    addMethod<&Factory::createStack> ("createStack");
    addMethod<&Factory::setCompareFunction> ("setCompareFunction");
}

juce::var Factory::create()
{
    if (layout->getErrorText().isNotEmpty())
        return juce::var::undefined();

    return created.emplace_back (new ObjectReference (layout, allocateWords (layout->getNumWords())));
}

template <typename Container>
juce::var Factory::createContainer (int numElements)
{
    if (layout->getErrorText().isNotEmpty() || numElements < 0)
        return juce::var::undefined();

    // The product is taken in 64 bits: 100000 elements of 50000 words make 5000000000, which no
    // int holds.
    checkArraySize (numElements * (juce::int64) layout->getNumWords());
    return created.emplace_back (new Container (getScriptHost(), layout, std::make_shared<const Comparer> (*comparer), numElements));
}

juce::var Factory::createArray (int numElements) { return createContainer<Array> (numElements); }
juce::var Factory::createStack (int numElements) { return createContainer<Stack> (numElements); }

void Factory::setCompareFunction (const juce::var& order)
{
    if (isCallableObject (order))
    {
        // Members outrank the function in Comparer::compare(), so while any are set, this one
        // waits until they are cleared.
        comparer->function = WeakCallbackHolder (getScriptHost(), this, order, 2);
    }
    else if (! order.isString())
    {
        comparer->members.clear();
    }
    else
    {
        const auto names = juce::StringArray::fromTokens (order.toString(), ",", {});
        std::vector<MemoryLayoutItem> members;

        for (const auto& name : names)
            if (const auto* item = layout->findItem (toIdentifier (name)))
                members.push_back (*item);

        // With x unknown, "a,b,x" still orders by a and b, but "a,x" leaves one match of two names
        // and keeps the previous members.
        if (names.size() == 1 ? members.size() == 1 : members.size() >= 2 && members.size() <= 4)
            comparer->members = std::move (members);
    }

    // What was made before takes the new order too: each array its own copy, which a sort under way keeps till it ends.
    const auto shared = std::make_shared<const Comparer> (*comparer);

    // A Stack is an Array too, so this reaches both; plain records in the list are passed over.
    for (const auto& value : created)
        if (auto* array = objectAs<Array> (value))
            array->setComparer (shared);
}
} // namespace vexa::fixobj
