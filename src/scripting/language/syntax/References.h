#pragma once

#include "scripting/language/syntax/Statement.h"

// The leaves of the tree: literals and the kinds of variable, with their declarations.
namespace vexa::script
{
/** Also stands for the constant of an API class. */
class LiteralValue final : public Expression
{
public:
    LiteralValue (SourceLocation place, const juce::var& literal) : Expression (std::move (place)), value (literal)
    {
        fixedStorage = &value;
    }

    Value evaluate (const Scope&) const override { return value; }
    bool hasConstantValue() const override { return true; }
    bool mayShowScope() const override { return false; }

    const Value value;
};

/** A name that the parser does not know, and that is looked up through the callers' scopes each time. */
class UnqualifiedName final : public Expression
{
public:
    UnqualifiedName (SourceLocation place, juce::Identifier id) : Expression (std::move (place)), name (std::move (id))
    {
        variableName = &name;
        variableHint = &hint;
    }

    Value evaluate (const Scope&) const override;
    void assignValue (const Scope&, const Value&) const override;
    juce::Identifier referencedName() const override { return name; }
    const Value* findStorage (const Scope& scope) const override { return findLocal (scope); }
    bool mayAssign() const override { return false; }
    bool mayShowScope() const override { return false; }

    /** Its place among the variables of a function that keeps them out of its scope object, or -1. */
    void setLocalIndex (int index) noexcept { localIndex = index; }

    /** The variable that it names now, or null; also null where that is one of the places of the running function. */
    juce::var* findVariable (const Scope& scope) const noexcept { return findNamedVariable (scope); }

    const juce::Identifier name;

    /** Whether assigning to it makes a root variable when there is none. */
    bool mayCreateVariable = false;

private:
    const SymbolHint hint;
};

/** A variable whose place is fixed at compile time. */
struct Variable
{
    juce::Identifier name;
    Value value;
};

/** A constant, a register, or a callback's parameter or local. It keeps the owner of the variable alive, since a function
    can outlive its engine.
*/
class VariableReference final : public Expression
{
public:
    enum class Kind
    {
        Constant,
        Register,
        CallbackParameter,
        CallbackLocal
    };

    VariableReference (SourceLocation, Kind, Variable&, juce::ReferenceCountedObject& owner);

    Value evaluate (const Scope&) const override { return variable.value; }
    void assignValue (const Scope&, const Value&) const override;
    Value* getWritableStorage() const noexcept override { return isWritable() ? &variable.value : nullptr; }
    bool hasConstantValue() const override { return kind == Kind::Constant && ! variable.value.isArrayOrObject(); }
    juce::Identifier referencedName() const override { return kind == Kind::CallbackParameter ? juce::Identifier() : variable.name; }
    bool mayShowScope() const override { return false; }

    const Kind kind;

private:
    bool isWritable() const noexcept { return kind == Kind::Register || kind == Kind::CallbackLocal; }

    Variable& variable;
    const juce::var owner;
};

/** A parameter or a local of the running inline function. */
class FrameReference final : public Expression
{
public:
    FrameReference (SourceLocation place, juce::Identifier id, int slotIndex, bool isLocal)
        : Expression (std::move (place)), name (std::move (id)), slot (slotIndex), isAssignable (isLocal)
    {
    }

    Value evaluate (const Scope& scope) const override { return *findStorage (scope); }
    void assignValue (const Scope&, const Value&) const override;
    juce::Identifier referencedName() const override { return name; }
    const Value* findStorage (const Scope&) const override;
    bool mayAssign() const override { return false; }
    bool mayShowScope() const override { return false; }

private:
    const juce::Identifier name;
    const int slot;
    const bool isAssignable;
};

class GlobalReference final : public Expression
{
public:
    GlobalReference (SourceLocation place, juce::Identifier id) : Expression (std::move (place)), name (std::move (id)) {}

    Value evaluate (const Scope&) const override;
    void assignValue (const Scope&, const Value&) const override;
    bool mayShowScope() const override { return false; }

private:
    const juce::Identifier name;
};

/** Declares a variable in the innermost scope. */
class VarStatement final : public Statement
{
public:
    VarStatement (SourceLocation place, juce::Identifier id, Expression::Ptr initialValue)
        : Statement (std::move (place), std::move (initialValue)), name (std::move (id))
    {
    }

    ExecutionResult execute (const Scope&, Value*) const override;
    bool mayShowScope() const override { return false; }

    const juce::Identifier& getName() const noexcept { return name; }

    /** Its place among the variables of a function that keeps them out of its scope object, or -1. */
    int localIndex = -1;

private:
    const juce::Identifier name;
};

/** Gives a constant its value, which no assignment can. */
class ConstVarStatement final : public Statement
{
public:
    ConstVarStatement (SourceLocation place, Variable& declared, juce::ReferenceCountedObject& space, Expression::Ptr initialValue)
        : Statement (std::move (place), std::move (initialValue)), constant (declared), owner (&space)
    {
    }

    ExecutionResult execute (const Scope&, Value*) const override;
    bool mayShowScope() const override { return false; }

private:
    Variable& constant;
    const juce::var owner;
};
} // namespace vexa::script
