/*
 * Keeps a list of properties whose position is their index, and converts it to and from a dynamic
 * object. Saving skips values equal to their default, and loading fills those gaps from the same
 * defaults, so both directions must agree on them.
 */
#include "base/values/ObjectWithDefaultProperties.h"

namespace vexa
{
juce::var ObjectWithDefaultProperties::toDynamicObject() const
{
    const juce::var object (new juce::DynamicObject());

    for (int index = 0; index < (int) properties.size(); ++index)
        storePropertyInObject (object, index, properties[(size_t) index].value.getValue(), getDefaultProperty (index));

    return object;
}

void ObjectWithDefaultProperties::fromDynamicObject (const juce::var& object)
{
    // A property that the object lacks goes back to its default instead of keeping its current
    // value.
    for (int index = 0; index < (int) properties.size(); ++index)
        getPropertyValue (index) = getPropertyWithDefault (object, index);
}

juce::Identifier ObjectWithDefaultProperties::getDefaultablePropertyId (int index) const
{
    // A negative index turns into a huge size_t, so one comparison covers both ends.
    return (size_t) index < properties.size() ? properties[(size_t) index].id : juce::Identifier();
}

juce::var ObjectWithDefaultProperties::getDefaultProperty (int index) const
{
    return (size_t) index < properties.size() ? properties[(size_t) index].defaultValue : juce::var();
}

juce::var ObjectWithDefaultProperties::getPropertyWithDefault (const juce::var& object, int index) const
{
    return object.getProperty (getDefaultablePropertyId (index), getDefaultProperty (index));
}

void ObjectWithDefaultProperties::storePropertyInObject (const juce::var& object, int index, const juce::var& value,
                                                         const juce::var& defaultValue) const
{
    const auto id = getDefaultablePropertyId (index);
    // A void default counts as none, so the value is then stored whatever it is.
    const auto isDefault = ! defaultValue.isVoid() && ! defaultValue.isUndefined() && value == defaultValue;

    if (auto* target = object.getDynamicObject(); target != nullptr && id.isValid() && ! isDefault)
        target->setProperty (id, value);
}

void ObjectWithDefaultProperties::registerProperty (const juce::Identifier& id, const juce::var& defaultValue)
{
    // Adding to the end of a deque leaves references from getPropertyValue() valid.
    properties.push_back ({ id, defaultValue, juce::Value (defaultValue) });
}
} // namespace vexa
