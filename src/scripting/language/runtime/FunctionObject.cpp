#include "scripting/language/runtime/FunctionObject.h"

#include "scripting/language/debug/DebugEntries.h"

namespace vexa::script
{
namespace
{
const juce::Identifier thisId ("this");
}

Value FunctionObject::invoke (const Scope& caller, const juce::var::NativeFunctionArgs& args,
                              const juce::NamedValueSet* capturedValues) const
{
    const juce::DynamicObject::Ptr variables = new PlainObject;
    variables->setProperty (thisId, args.thisObject);

    auto result = invokeIn (*variables, caller, { args.arguments, (size_t) args.numArguments }, capturedValues);

    // A scope object that nothing else holds goes now, "this" with it; one that something still holds must be seen without.
    if (variables->getReferenceCount() > 1)
        variables->removeProperty (thisId);

    return result;
}

Value FunctionObject::invokeIn (juce::DynamicObject& variables, const Scope& caller, std::span<const juce::var> arguments,
                                const juce::NamedValueSet* capturedValues) const
try
{
    const auto& body = *definition->body;
    caller.execution.checkStack (body.location);
    caller.execution.checkAbort (body.location);

    for (size_t i = 0; const auto& parameter : definition->parameters)
        setScriptProperty (variables.getProperties(), parameter, i < arguments.size() ? arguments[i++] : juce::var::undefined());

    if (definition->hasCaptures)
        for (const auto& capture : capturedValues != nullptr ? *capturedValues : getCapturedValues())
            setScriptProperty (variables.getProperties(), capture.name, capture.value);

    Value result;
    body.execute (Scope (caller, variables), &result);
    return result;
}
catch (Breakpoint& hit)
{
    if (hit.localScope == nullptr)
        hit.localScope = &variables;

    throw;
}

void FunctionObject::setCapturedValues (juce::NamedValueSet values)
{
    const juce::ScopedLock lock (captureLock);
    std::swap (captures, values);
}

void FunctionObject::forEachCapturedValue (const std::function<void (const juce::var&)>& visit) const
{
    const juce::ScopedLock lock (captureLock);

    for (const auto& capture : captures)
        visit (capture.value);
}

juce::NamedValueSet FunctionObject::getCapturedValues() const
{
    const juce::ScopedLock lock (captureLock);
    return captures;
}

juce::String FunctionObject::describeName() const { return definition->name.toString() + createParameterText (definition->parameters); }

juce::AttributedString FunctionObject::describeInDetail() const
{
    return createFunctionDescription (definition->documentation, definition->parameters);
}

juce::String createParameterText (const juce::Array<juce::Identifier>& parameters)
{
    juce::StringArray names;

    for (const auto& parameter : parameters)
        names.add (parameter.toString());

    return "(" + names.joinIntoString (", ") + ")";
}
} // namespace vexa::script
