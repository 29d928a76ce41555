#pragma once

#include "scripting/language/syntax/Statement.h"

namespace vexa::script
{
/** parent.member */
class DotOperator final : public Expression
{
public:
    DotOperator (SourceLocation, Expression::Ptr parent, juce::Identifier name);

    Value evaluate (const Scope&) const override;
    Value::Number evaluateNumber (const Scope&, OtherValue&) const override;
    void assignValue (const Scope&, const Value&) const override;
    bool mayShowScope() const override { return false; }

    const Expression& getParent() const noexcept { return operand (0); }

    const juce::Identifier member;

private:
    void childReplaced (int) override { keptParent = getParent().getFixedStorage(); }

    Value readMember (const Value& parent) const;
    void writeProperty (juce::DynamicObject&, const Value&) const;

    /** Stores a number into a plain object's property that holds one, and says whether that was so. */
    bool storeNumber (juce::DynamicObject*, const Value&) const noexcept;

    const bool readsLength;

    /** Where a literal, a constant or a register that is the parent keeps its value. */
    const Value* keptParent = nullptr;
};

/** object[index] */
class ArraySubscript final : public Expression
{
public:
    ArraySubscript (SourceLocation, Expression::Ptr object, Expression::Ptr index);

    Value evaluate (const Scope&) const override;
    Value::Number evaluateNumber (const Scope&, OtherValue&) const override;
    void assignValue (const Scope&, const Value&) const override;
    bool mayShowScope() const override { return false; }

private:
    /** The object where it is kept, if evaluating the index cannot replace it there. */
    const Value* borrowObject (const Scope& scope) const { return indexMayAssign ? nullptr : operand (0).findStorage (scope); }

    /** The array that a literal, a constant, a register, a place of the function or a named variable holds, read where it
        is kept; null for any other object, and where evaluating the index could replace it there.
    */
    forcedinline juce::Array<juce::var>* borrowKeptArray (const Scope& scope) const noexcept
    {
        if (indexMayAssign)
            return nullptr;

        if (keptObject != nullptr)
            return keptObject->getArray();

        const auto& object = operand (0);

        if (const auto* local = object.findLocal (scope))
            return local->getArray();

        const auto* variable = object.findNamedVariable (scope);
        return variable != nullptr ? readArrayOf (*variable) : nullptr;
    }

    static juce::Array<juce::var>* readArrayOf (const juce::var&) noexcept;

    /** An index that is kept somewhere is read there, without a copy. */
    forcedinline int readIndex (const Scope& scope) const
    {
        return keptIndex != nullptr ? keptIndex->toInt() : operand (1).read (scope).toInt();
    }

    Value readElement (const Scope&, const Value& object) const;
    Value readArrayElement (const Scope& scope, const juce::Array<juce::var>& array) const
    {
        return readArrayElement (array, readIndex (scope));
    }
    void writeElement (const Scope&, const Value& object, const Value& value) const;

    /** Grows the array to take an index past its end; a negative index is ignored. */
    static void writeArrayElement (juce::Array<juce::var>&, int index, const Value& value);

    static forcedinline Value readArrayElement (const juce::Array<juce::var>& array, int index)
    {
        return juce::isPositiveAndBelow (index, array.size()) ? Value (array.getReference (index)) : Value();
    }
    juce::Identifier getPropertyName (const Scope&) const;

    void childReplaced (int) override { learnOperands(); }
    void learnOperands();

    bool indexMayAssign = true;

    /** Where a literal, a constant or a register that is the object or the index keeps its value. */
    const Value *keptObject = nullptr, *keptIndex = nullptr;

    /** For an index that is a literal text. */
    juce::Identifier literalName;
};

/** Its children are the values. */
class ObjectDeclaration final : public Expression
{
public:
    using Expression::Expression;

    Value evaluate (const Scope&) const override;
    bool mayShowScope() const override { return false; }
    void addProperty (const juce::Identifier& name, Expression::Ptr value);

private:
    std::vector<juce::Identifier> names;
};

class ArrayDeclaration final : public Expression
{
public:
    using Expression::Expression;

    Value evaluate (const Scope&) const override;
    bool mayShowScope() const override { return false; }
};
} // namespace vexa::script
