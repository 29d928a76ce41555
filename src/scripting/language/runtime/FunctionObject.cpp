/*
 * Runs script functions and decides where their variables live. arrangeVariables() looks through
 * the parsed body and either gives each name a numbered place in LocalVariables or leaves the
 * variables in a scope object, where they are found by name. invoke() follows that decision, so
 * the arrangement must match the body before a call. Both ways check the stack and the abort state
 * first, and both attach the variables to a Breakpoint that passes through.
 */
#include "scripting/language/runtime/FunctionObject.h"

#include "scripting/language/debug/DebugEntries.h"
#include "scripting/language/syntax/References.h"

namespace vexa::script
{
namespace
{
const juce::Identifier thisId ("this");

template <typename Visit>
void forEachNode (Statement& node, Visit&& visit)
{
    visit (node);

    for (int i = 0; i < node.getNumChildren(); ++i)
        forEachNode (*node.childAt (i), visit);
}
} // namespace

void FunctionObject::Definition::arrangeVariables() const
{
    localNames.clearQuick();
    parameterPlaces.clear();
    thisPlace = -1;
    keepsVariablesToItself = false;

    // A function that captures, or that runs anything which could show its scope, keeps its variables where callees,
    // "this" and the debugger find them by name.
    auto keepsToItself = ! hasCaptures;
    juce::Array<juce::Identifier> names (parameters);
    auto readsThis = false;

    // The whole body has to be seen before any place is given out, because a single node near its
    // end can still rule out numbered places.
    forEachNode (*body,
                 [&] (Statement& node)
                 {
                     keepsToItself = keepsToItself && ! node.mayShowScope();

                     if (const auto* declaration = dynamic_cast<const VarStatement*> (&node))
                         names.add (declaration->getName());
                     else if (const auto* name = dynamic_cast<const UnqualifiedName*> (&node))
                         readsThis = readsThis || name->name == thisId;
                 });

    // "this" comes first if it is read, then the parameters, then the declared names, each once.
    // For parameters a and b, a body that reads "this" and declares c and a gives this 0, a 1, b
    // 2, c 3, and parameterPlaces holds 1 and 2.
    juce::Array<juce::Identifier> places;

    if (readsThis)
        places.add (thisId);

    for (const auto& name : names)
        places.addIfNotAlreadyThere (name);

    if (keepsToItself = keepsToItself && places.size() <= LocalVariables::capacity; keepsToItself)
    {
        keepsVariablesToItself = true;
        localNames = places;
        thisPlace = places.indexOf (thisId);

        for (const auto& parameter : parameters)
            parameterPlaces.push_back (places.indexOf (parameter));
    }

    // Writes -1 as well, so that no node keeps a place from an earlier arrangement. A name that is
    // not among the places also gets -1.
    forEachNode (*body,
                 [&] (Statement& node)
                 {
                     if (auto* declaration = dynamic_cast<VarStatement*> (&node))
                         declaration->localIndex = keepsToItself ? places.indexOf (declaration->getName()) : -1;
                     else if (auto* name = dynamic_cast<UnqualifiedName*> (&node))
                         name->setLocalIndex (keepsToItself ? places.indexOf (name->name) : -1);
                 });
}

Value FunctionObject::invoke (const Scope& caller, const juce::var::NativeFunctionArgs& args,
                              const juce::NamedValueSet* capturedValues) const
{
    // The given captures can be ignored here, since a function that has captures never keeps its
    // variables to itself.
    if (definition->keepsVariablesToItself)
        return invokeWithLocals (caller, args);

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

    // Missing arguments become undefined and surplus ones are ignored: f (a, b) called with 5
    // alone gets a = 5 and b undefined.
    for (size_t i = 0; const auto& parameter : definition->parameters)
        setScriptProperty (variables.getProperties(), parameter, i < arguments.size() ? arguments[i++] : juce::var::undefined());

    // The function's own captures are copied under captureLock, so the lock is not held while they
    // are written into the scope.
    if (definition->hasCaptures)
        for (const auto& capture : capturedValues != nullptr ? *capturedValues : getCapturedValues())
            setScriptProperty (variables.getProperties(), capture.name, capture.value);

    Value result;
    body.execute (Scope (caller, variables), &result);
    return result;
}
catch (Breakpoint& hit)
{
    // The innermost function sets this first and the outer ones leave it. The pointer shares
    // ownership, so the variables outlive the call; the object must therefore be a
    // reference-counted one on the heap.
    if (hit.localScope == nullptr)
        hit.localScope = &variables;

    throw;
}

Value FunctionObject::invokeWithLocals (const Scope& caller, const juce::var::NativeFunctionArgs& args) const
{
    const auto& body = *definition->body;
    // Declared outside the try block so that the handler can still read the values.
    LocalVariables variables (definition->localNames.size());

    try
    {
        caller.execution.checkStack (body.location);
        caller.execution.checkAbort (body.location);

        if (definition->thisPlace >= 0)
            variables.declare (definition->thisPlace, Value (args.thisObject));

        for (int i = 0; const auto place : definition->parameterPlaces)
            variables.declare (place, i < args.numArguments ? Value (args.arguments[i++]) : Value::undefined());

        Value result;
        body.execute (Scope (caller, variables), &result);
        return result;
    }
    catch (Breakpoint& hit)
    {
        // The places end with this call, so their values go into a new object under their names.
        if (hit.localScope == nullptr)
            hit.localScope = variables.toObject (definition->localNames);

        throw;
    }
}

void FunctionObject::setCapturedValues (juce::NamedValueSet values)
{
    const juce::ScopedLock lock (captureLock);
    // The old set leaves in the parameter, which is destroyed after the lock is released, so
    // freeing its values does not hold up other threads.
    std::swap (captures, values);
}

void FunctionObject::forEachCapturedValue (const std::function<void (const juce::var&)>& visit) const
{
    const juce::ScopedLock lock (captureLock);

    // The visitor runs under the lock and must not call setCapturedValues(): on the same thread
    // the lock would let it in and the set would change during the loop.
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
