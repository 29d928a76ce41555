#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <deque>

namespace vexa
{
/** Properties by index, each with a default, that are stored as an object in which the defaults are left out. */
class ObjectWithDefaultProperties
{
public:
    virtual ~ObjectWithDefaultProperties() = default;

    virtual juce::var toDynamicObject() const;
    virtual void fromDynamicObject (const juce::var& object);

    virtual int getNumDefaultableProperties() const { return (int) properties.size(); }

    /** Null, or void, for an index out of range. */
    virtual juce::Identifier getDefaultablePropertyId (int index) const;
    virtual juce::var getDefaultProperty (int index) const;

    /** The object's member for that property, or else the default. */
    juce::var getPropertyWithDefault (const juce::var& object, int index) const;

    /** Sets the object's member for that property, unless the value is the given default. */
    void storePropertyInObject (const juce::var& object, int index, const juce::var& value, const juce::var& defaultValue = {}) const;

    /** The current value of a registered property. */
    juce::Value& getPropertyValue (int index) { return properties.at ((size_t) index).value; }
    const juce::Value& getPropertyValue (int index) const { return properties.at ((size_t) index).value; }

protected:
    /** Gives the property the next index. */
    void registerProperty (const juce::Identifier&, const juce::var& defaultValue);

private:
    struct Property
    {
        juce::Identifier id;
        juce::var defaultValue;
        juce::Value value;
    };

    std::deque<Property> properties;
};
} // namespace vexa
