/*
 * Runs script functions whose parameters and locals sit in a frame on the stack, and keeps what
 * they last returned for the debugger. The header's invoke() template fills the frame and passes
 * it to run(), which executes the body in a copy of the caller's scope. The result goes into a
 * slot claimed by the calling thread, where describeValue() finds it.
 */
#include "scripting/language/runtime/InlineFunction.h"

#include "scripting/language/debug/DebugEntries.h"
#include "scripting/language/runtime/FunctionObject.h"

namespace vexa::script
{
// slotNames copies the member, as parameterNames has been moved from by then. This needs
// parameters to be declared before slotNames in the class.
InlineFunction::InlineFunction (juce::Identifier functionName, juce::Array<juce::Identifier> parameterNames, Location place)
    : name (std::move (functionName)), parameters (std::move (parameterNames)), slotNames (parameters), definition (std::move (place))
{
    jassert (parameters.size() <= maxSlots);
}

Value InlineFunction::invoke (const Scope& scope, std::span<const juce::var> arguments) const
{
    // With an undefined default instead of a void one, run() stores a value only if a return
    // statement was hit. Given one argument for two parameters, index 1 fails the test and yields
    // a void value.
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

    // A call from native code that returns nothing leaves the value of the call before.
    if (code.execute (scope, &result) == ExecutionResult::ReturnHit || defaultResult.getKind() == Value::Kind::Void)
        keepReturnValue (result);

    return result;
}
catch (Breakpoint& hit)
{
    // The innermost inline function fills this in; those further out find it set and leave it
    // alone as the exception passes through.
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
    // Declaring a local again gives its old slot. With two parameters, the first local gets slot
    // 2.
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
    // From here on invoke() returns its default result. No body may still be running, since a call
    // holds only a reference to it.
    body = nullptr;
    bodies.clear();

    // A returned value may hold the function.
    for (auto& slot : returnSlots)
        slot.lastReturnValue = juce::var();
}

InlineFunction::ReturnSlot* InlineFunction::findReturnSlot() const noexcept
{
    const auto thread = juce::Thread::getCurrentThreadId();

    for (auto& slot : returnSlots)
        if (slot.thread.load (std::memory_order_acquire) == thread)
            return &slot;

    return nullptr;
}

void InlineFunction::keepReturnValue (const Value& value) const
{
    auto* found = findReturnSlot();

    // A failed exchange writes the slot's owner into none, so each round starts with a fresh null.
    // A ninth thread finds no free slot and its value is dropped.
    for (auto i = returnSlots.begin(); found == nullptr && i != returnSlots.end(); ++i)
        if (juce::Thread::ThreadID none = nullptr; i->thread.compare_exchange_strong (none, juce::Thread::getCurrentThreadId()))
            found = &*i;

    if (found != nullptr)
        found->lastReturnValue = value.toVar();
}

juce::String InlineFunction::describeValue() const
{
    const auto* slot = findReturnSlot();
    return slot != nullptr ? slot->lastReturnValue.toString() : juce::String();
}

juce::String InlineFunction::describeName() const { return name.toString() + createParameterText (parameters); }
juce::String InlineFunction::getCallableDescription() const { return createParameterText (parameters); }
juce::AttributedString InlineFunction::describeInDetail() const { return createFunctionDescription (documentation, parameters); }

void InlineFunction::writeAsJSON (juce::OutputStream& out, int, bool, int)
{
    out << "\"inline function " << describeName() << '"';
}
} // namespace vexa::script
