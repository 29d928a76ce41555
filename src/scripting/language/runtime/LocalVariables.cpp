#include "scripting/language/runtime/LocalVariables.h"

#include "scripting/language/values/ScriptValues.h"

namespace vexa::script
{
LocalVariables::LocalVariables (int numPlaces) noexcept : size (numPlaces)
{
    jassert (size <= capacity);
    std::fill_n (declared, size, false);
    std::uninitialized_default_construct_n (values, size);
}

// A value takes a chain of arrays or objects apart in a loop when it lets go of it, as a scope object does.
LocalVariables::~LocalVariables() { std::destroy_n (values, size); }

void LocalVariables::declare (int index, const Value& value)
{
    values[index] = value;
    declared[index] = true;
}

juce::DynamicObject::Ptr LocalVariables::toObject (const juce::Array<juce::Identifier>& names) const
{
    juce::DynamicObject::Ptr object = new PlainObject;

    for (int i = 0; i < size; ++i)
        if (declared[i])
            setScriptProperty (*object, names[i], values[i].toVar());

    return object;
}
} // namespace vexa::script
