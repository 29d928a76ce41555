#pragma once

#include "scripting/language/syntax/Statement.h"

namespace vexa::script
{
/** parent.member */
class DotOperator final : public Expression
{
public:
    DotOperator (SourceLocation place, Expression::Ptr parent, juce::Identifier name)
        : Expression (std::move (place), std::move (parent)), member (std::move (name))
    {
    }

    Value evaluate (const Scope&) const override;
    void assignValue (const Scope&, const Value&) const override;
    bool mayShowScope() const override { return false; }

    const Expression& getParent() const noexcept { return operand (0); }

    const juce::Identifier member;

private:
    Value readMember (const Value& parent) const;
};

/** object[index] */
class ArraySubscript final : public Expression
{
public:
    ArraySubscript (SourceLocation, Expression::Ptr object, Expression::Ptr index);

    Value evaluate (const Scope&) const override;
    void assignValue (const Scope&, const Value&) const override;
    bool mayShowScope() const override { return false; }

private:
    /** The object where it is kept, if evaluating the index cannot replace it there. */
    const Value* borrowObject (const Scope& scope) const { return indexMayAssign ? nullptr : operand (0).findStorage (scope); }

    /** The array that a named variable holds, if evaluating the index cannot replace it there. */
    juce::Array<juce::var>* borrowNamedArray (const Scope&) const;

    Value readElement (const Scope&, const Value& object) const;
    Value readArrayElement (const Scope&, const juce::Array<juce::var>&) const;
    void writeElement (const Scope&, const Value& object, const Value& value) const;
    void writeArrayElement (const Scope&, juce::Array<juce::var>&, const Value& value) const;
    juce::Identifier getPropertyName (const Scope&) const;

    const bool indexMayAssign;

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
