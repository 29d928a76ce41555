#include "scripting/language/runtime/LocalVariables.h"

#include "scripting/language/values/Release.h"
#include "scripting/language/values/ScriptValues.h"

namespace vexa::script
{
LocalVariables::LocalVariables (int numPlaces) noexcept : size (numPlaces)
{
    jassert (size <= capacity);
    std::fill_n (declared, size, false);
    std::uninitialized_default_construct_n (values, size);
}

LocalVariables::~LocalVariables()
{
    // As a scope object lets go of its variables: a chain of arrays or objects is taken apart in a loop.
    for (int i = 0; i < size; ++i)
        releaseInLoop (values[i]);

    std::destroy_n (values, size);
}

void LocalVariables::declare (int index, juce::var value)
{
    if (declared[index])
        return replaceValue (values[index], std::move (value));

    values[index] = std::move (value);
    declared[index] = true;
}

juce::DynamicObject::Ptr LocalVariables::toObject (const juce::Array<juce::Identifier>& names) const
{
    juce::DynamicObject::Ptr object = new PlainObject;

    for (int i = 0; i < size; ++i)
        if (declared[i])
            setScriptProperty (*object, names[i], values[i]);

    return object;
}
} // namespace vexa::script
