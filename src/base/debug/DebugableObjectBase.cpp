/*
 * Gives debugable objects their childless defaults, presents a plain script object's properties as
 * methods and constants, and derives type names and locations from script values.
 */
#include "base/debug/DebugInformation.h"

namespace vexa
{
DebugInformationBase::Ptr DebugableObjectBase::getChildElement (int) { return {}; }

DebugInformationBase::Ptr DebugableObjectBase::createMemberInfo (const juce::Identifier&) { return {}; }

// The wrapped object must not be null, as the listing and lookup below use it unchecked.
DynamicDebugableObjectWrapper::DynamicDebugableObjectWrapper (juce::DynamicObject::Ptr wrapped, juce::Identifier objectName,
                                                              juce::Identifier expressionName)
    : object (std::move (wrapped)), name (std::move (objectName)), expression (std::move (expressionName))
{
}

void DynamicDebugableObjectWrapper::listNames (juce::Array<juce::Identifier>& names, bool methods) const
{
    for (const auto& member : object->getProperties())
        if (member.value.isMethod() == methods)
            names.add (member.name);
}

juce::var DynamicDebugableObjectWrapper::getConstantAt (int index) const
{
    // Indices count constants only: with properties a = 1, a method f and b = 2, index 1 is b. The
    // list is built afresh on each call, so an index holds only until the properties change.
    juce::Array<juce::Identifier> names;
    listConstantNames (names);
    return object->getProperty (names[index]);
}

juce::String getVarTypeName (const juce::var& value)
{
    if (value.isArray())
        return "Array";

    // Comes before the isObject() test below, which would name such a value just "Object". For a
    // value without an object the cast yields null.
    if (const auto* debugable = dynamic_cast<const DebugableObjectBase*> (value.getObject()))
        return debugable->describeKind();

    return value.isBool()                     ? "bool"
           : value.isInt() || value.isInt64() ? "int"
           : value.isObject()                 ? "Object"
           : value.isDouble()                 ? "double"
           : value.isString()                 ? "String"
           : value.isMethod()                 ? "function"
                                              : "undefined";
}

void updateLocationFromValue (DebugableObjectBase::Location& location, const juce::var& value)
{
    // A location at position 0 is nowhere, so the caller's own is kept.
    if (const auto* debugable = dynamic_cast<const DebugableObjectBase*> (value.getObject()))
        if (const auto found = debugable->locate(); found.position != 0)
            location = found;
}
} // namespace vexa
