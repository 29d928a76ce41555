#pragma once

#include "scripting/language/syntax/Statement.h"

#include <string_view>

namespace vexa::script
{
/** The node for an arithmetic, bitwise, logical or comparing operator, such as "+" or "===". */
Expression::Ptr makeBinaryOperator (SourceLocation, std::string_view symbol, Expression::Ptr left, Expression::Ptr right);

/** What a comparing operator gives for the value of its left operand, which has been worked out already. */
bool compareWithLeft (const Expression& comparison, const Scope&, const Value& left);

/** condition ? first : second */
class ConditionalOp final : public Expression
{
public:
    using Expression::Expression;

    Value evaluate (const Scope& scope) const override { return choose (scope).read (scope); }
    void assignValue (const Scope& scope, const Value& value) const override { choose (scope).assignValue (scope, value); }
    bool hasConstantValue() const override { return areAllChildrenConstant(); }
    bool mayShowScope() const override { return false; }

private:
    const Expression& choose (const Scope& scope) const { return operand (operand (0).readTruth (scope) ? 1 : 2); }
};

class IsDefinedTest final : public Expression
{
public:
    using Expression::Expression;

    Value evaluate (const Scope& scope) const override { return Value (operand (0).read (scope).isDefined()); }
    bool hasConstantValue() const override { return areAllChildrenConstant(); }
    bool mayShowScope() const override { return false; }
    /** A pass is offered the operand, but the operand stays. */
    bool canReplaceChild (int) const override { return false; }
};

/** target = value */
class Assignment final : public Expression
{
public:
    Assignment (SourceLocation, Expression::Ptr target, Expression::Ptr value);

    Value evaluate (const Scope&) const override;
    ExecutionResult execute (const Scope&, Value*) const override;
    bool mayShowScope() const override { return false; }

    /** Leaves the node without its value, fit only to be destroyed. */
    Expression::Ptr releaseValue() { return Expression::Ptr (static_cast<Expression*> (children[1].release())); }

private:
    bool canReplaceChild (int index) const override { return index == 1; }

    /** For a register or a callback's local, which is written directly. */
    Value* const storage;
};

/** The operation of a compound assignment, given the value of its left operand, which is the target. */
class CompoundOperation
{
public:
    virtual Value combineWithLeft (const Scope&, const Value& left) const = 0;

protected:
    ~CompoundOperation() = default;
};

/** What the operator of the comparison gives for two numbers. */
forcedinline bool compareNumbers (Expression::Comparison comparison, Value::Number left, Value::Number right) noexcept
{
    const auto compare = [comparison] (auto a, auto b)
    {
        switch (comparison)
        {
            case Expression::Comparison::equal: return a == b;
            case Expression::Comparison::notEqual: return a != b;
            case Expression::Comparison::less: return a < b;
            case Expression::Comparison::lessOrEqual: return a <= b;
            case Expression::Comparison::greater: return a > b;
            case Expression::Comparison::greaterOrEqual: return a >= b;
            case Expression::Comparison::none: break;
        }

        return false;
    };

    return left.isIntegerLike() && right.isIntegerLike() ? compare (left.getInteger(), right.getInteger())
                                                         : compare (left.toDouble(), right.toDouble());
}

/** The truth of a condition. Where that compares a number, read where it is kept or worked out in registers, with one read
    where it is kept, the comparison is made here, without a call to its node; anything else goes as it would there.
*/
forcedinline bool testCondition (const Expression& condition, const Scope& scope)
{
    using Comparison = Expression::Comparison;

    if (condition.getComparison() == Comparison::none)
        return condition.readTruth (scope);

    const auto& leftNode = static_cast<const Expression&> (*condition.childAt (0));
    const auto* right = static_cast<const Expression*> (condition.childAt (1))->findNumber (scope);
    Value::Number left;

    if (const auto* kept = leftNode.findNumber (scope); kept != nullptr && right != nullptr)
        left = kept->asNumber();
    else if (OtherValue other; right != nullptr && leftNode.givesNumbers())
    {
        if (left = leftNode.evaluateNumber (scope, other); ! left.isNumberLike())
            return compareWithLeft (condition, scope, other.take());
    }
    else
        return condition.readTruth (scope);

    // Working out the left operand may have given the right one something else.
    if (const auto number = right->asNumber(); number.isNumberLike())
        return compareNumbers (condition.getComparison(), left, number);

    return compareWithLeft (condition, scope, Value (left));
}

/** "target += value" or "++target". Its one child is the operation, whose left operand is the target. */
class SelfAssignment : public Expression
{
public:
    SelfAssignment (SourceLocation, Expression::Ptr operation);

    Value evaluate (const Scope&) const override;

    /** As a statement, which needs no result. */
    ExecutionResult execute (const Scope&, Value*) const override;
    bool mayShowScope() const override { return false; }

    /** What execute() does where the node steps a register or a place of the running function that holds an integer, for
        a loop to do without a call; false, having done nothing, for any other case.
    */
    forcedinline bool stepInPlace (const Scope& scope) const noexcept { return stepInPlace (findStepped (scope)); }

    /** For a node that steps a register or a place of the running function that holds a variable: where that is kept. */
    forcedinline Value* findStepped (const Scope& scope) const noexcept
    {
        if (! isStep)
            return nullptr;

        return namedOperation != nullptr ? getTarget().findLocal (scope) : &getTarget() == directTarget ? storage : nullptr;
    }

    /** Steps what findStepped() found, where that holds an integer. */
    forcedinline bool stepInPlace (Value* stepped) const noexcept
    {
        if (stepped == nullptr || ! stepped->isIntegerLike())
            return false;

        *stepped = Value (juce::int64 (juce::uint64 (stepped->getInteger()) + juce::uint64 (step)));
        return true;
    }

protected:
    const Expression& getTarget() const noexcept { return static_cast<const Expression&> (*operand (0).childAt (0)); }

private:
    bool canReplaceChild (int) const override { return false; }

    /** The operation's value, worked out in registers where it is a number: for a target that holds one. */
    forcedinline Value evaluateOperation (const Scope& scope) const
    {
        OtherValue other;
        const auto number = operand (0).evaluateNumber (scope, other);
        return number.isNumberLike() ? Value (number) : other.take();
    }

    // A register or a callback's local is written directly, and one that steps by a constant integer is stepped in place.
    // The target is checked each time, since a pass may replace it inside the operation.
    const Expression* directTarget = nullptr;
    Value* storage = nullptr;

    /** For a target that is a name, looked up when it runs and read once where its variable is found. */
    const CompoundOperation* namedOperation = nullptr;
    juce::int64 step = 0;
    bool isStep = false;

    /** For "+=", which appends to a text in place where its right operand cannot change the target meanwhile. */
    bool isAddition = false;
    bool appendsInPlace (const Value& target) const { return isAddition && target.isString() && ! getRightOperand().mayAssign(); }
    const Expression& getRightOperand() const noexcept { return static_cast<const Expression&> (*operand (0).childAt (1)); }
};

/** "target++", which yields the old value. As a statement it is the same as "++target". */
class PostAssignment final : public SelfAssignment
{
public:
    using SelfAssignment::SelfAssignment;

    Value evaluate (const Scope&) const override;
};
} // namespace vexa::script
