/*
 * Carries out reads, assignments and declarations of script variables against the Scope passed in.
 * An unqualified name is searched for at run time, while the other references use a place, slot or
 * property name settled when the node was built. Targets that refuse a value raise an error here
 * or hand over to Expression::assignValue().
 */
#include "scripting/language/syntax/References.h"

#include "scripting/language/runtime/RootObject.h"
#include "scripting/language/values/Release.h"

namespace vexa::script
{
namespace
{
const juce::Identifier thisId ("this");
}

Value UnqualifiedName::evaluate (const Scope& scope) const
{
    if (const auto* local = findLocal (scope))
        return *local;

    const juce::var* value = findVariable (scope);

    // A variable found under this name wins; the execution's object is only the fallback, and a
    // null one ends as undefined.
    if (value == nullptr && name == thisId)
        value = scope.execution.getThisObject();

    return value != nullptr ? Value (*value) : Value::undefined();
}

void UnqualifiedName::assignValue (const Scope& scope, const Value& value) const
{
    // Same search order as evaluate(), so a write lands where a read would look. Creating a root
    // property comes last, since earlier it would bypass an existing variable.
    if (auto* local = findLocal (scope))
        *local = value;
    else if (auto* variable = findVariable (scope))
        value.storeInto (*variable);
    else if (mayCreateVariable)
        scope.getRoot().setProperty (name, value.toVar());
    else
        location.raise ("Unqualified assignments are not supported anymore. Use `var` or `const var` or `reg` for definitions");
}

VariableReference::VariableReference (SourceLocation place, Kind variableKind, Variable& referenced,
                                      juce::ReferenceCountedObject& variableOwner)
    : Expression (std::move (place)), kind (variableKind), variable (referenced), owner (&variableOwner)
{
    fixedStorage = &variable.value;
}

void VariableReference::assignValue (const Scope& scope, const Value& value) const
{
    // Registers and callback locals pass; a callback parameter reaches the last branch.
    if (isWritable())
        variable.value = value;
    else if (kind == Kind::Constant)
        location.raise ("Can't assign to this expression!");
    else
        Expression::assignValue (scope, value);
}

const Value* FrameReference::findStorage (const Scope& scope) const
{
    // evaluate() dereferences the result unchecked, so a missing frame must raise instead of
    // giving null.
    if (scope.frame == nullptr) [[unlikely]]
        location.raise ("Accessing parameter reference outside the function call");

    return scope.frame + slot;
}

void FrameReference::assignValue (const Scope& scope, const Value& value) const
{
    if (isAssignable && scope.frame != nullptr)
        scope.frame[slot] = value;
    else
        Expression::assignValue (scope, value);
}

Value GlobalReference::evaluate (const Scope& scope) const
{
    const auto& globals = scope.getRoot().data->globals;
    return globals != nullptr ? Value (globals->getProperty (name)) : Value();
}

void GlobalReference::assignValue (const Scope& scope, const Value& value) const
{
    // Without a globals object the value is dropped silently, and evaluate() gives an empty Value.
    if (const auto& globals = scope.getRoot().data->globals; globals != nullptr)
        setScriptProperty (*globals, name, value.toVar());
}

ExecutionResult VarStatement::execute (const Scope& scope, Value*) const
{
    // The initial value is read before either store. With localIndex 0 and locals present it goes
    // to place 0; with -1 it becomes a property of the scope's object.
    if (const auto value = operand (0).read (scope); localIndex >= 0 && scope.locals != nullptr)
        scope.locals->declare (localIndex, value);
    else
        setScriptProperty (scope.object.getProperties(), name, value.toVar());

    return ExecutionResult::Completed;
}

ExecutionResult ConstVarStatement::execute (const Scope& scope, Value*) const
{
    // Writes the variable directly, because VariableReference::assignValue() raises for a
    // constant.
    constant.value = operand (0).read (scope);
    return ExecutionResult::Completed;
}
} // namespace vexa::script
