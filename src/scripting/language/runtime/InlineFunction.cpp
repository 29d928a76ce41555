#include "scripting/language/runtime/InlineFunction.h"

#include "scripting/language/debug/DebugEntries.h"
#include "scripting/language/runtime/FunctionObject.h"

namespace vexa::script
{
InlineFunction::InlineFunction (juce::Identifier functionName, juce::Array<juce::Identifier> parameterNames, Location place)
    : name (std::move (functionName)), parameters (std::move (parameterNames)), slotNames (parameters), definition (std::move (place))
{
    jassert (parameters.size() <= maxSlots);
}

Value InlineFunction::invoke (const Scope& scope, std::span<const juce::var> arguments) const
{
    return invoke (scope, Value::undefined(),
                   [&] (int index) { return (size_t) index < arguments.size() ? Value (arguments[(size_t) index]) : Value(); });
}

Value InlineFunction::run (const Statement& code, const Scope& caller, std::span<Value> frame, const Value& defaultResult) const
try
{
    caller.execution.checkStack (code.location);
    caller.execution.checkAbort (code.location);

    auto scope = caller;
    scope.frame = frame.data();

    auto result = defaultResult;
    code.execute (scope, &result);
    return result;
}
catch (Breakpoint& hit)
{
    if (hit.localScope == nullptr)
    {
        hit.localScope = new PlainObject;

        for (size_t i = 0; i < frame.size(); ++i)
            setScriptProperty (*hit.localScope, slotNames[(int) i], frame[i].toVar());
    }

    throw;
}

int InlineFunction::addLocal (const juce::Identifier& localName, const SourceLocation& location)
{
    for (int i = parameters.size(); i < slotNames.size(); ++i)
        if (slotNames[i] == localName)
            return i;

    if (slotNames.size() == maxSlots)
        location.raise ("Too many local variables");

    slotNames.add (localName);
    return slotNames.size() - 1;
}

void InlineFunction::setBody (Statement::Ptr newBody, const juce::String& comment)
{
    body = bodies.emplace_back (std::move (newBody)).get();
    documentation = comment;
}

void InlineFunction::releaseBodies()
{
    body = nullptr;
    bodies.clear();
}

juce::String InlineFunction::describeName() const { return name.toString() + createParameterText (parameters); }
juce::String InlineFunction::getCallableDescription() const { return createParameterText (parameters); }
juce::AttributedString InlineFunction::describeInDetail() const { return createFunctionDescription (documentation, parameters); }

void InlineFunction::writeAsJSON (juce::OutputStream& out, int, bool, int)
{
    out << "\"inline function " << describeName() << '"';
}
} // namespace vexa::script
