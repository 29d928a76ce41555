/*
 * Builds the nodes for binary operators and assignments, and evaluates them. makeBinaryOperator()
 * looks a symbol up in a table of factories; most entries make a BinaryOperator around a small
 * operation type, whose functions decide at compile time which operands it accepts. Integers are
 * tried first, then doubles, then buffers, objects and texts, and a pair without a function raises
 * an error. Assignments evaluate the value and then store it. A SelfAssignment owns a whole
 * operation, whose left operand is also its target, and has short cuts for counters, numbers and
 * growing texts.
 */
#include "scripting/language/syntax/Operators.h"

#include "data/VariantBuffer.h"
#include "scripting/language/objects/ObjectInterfaces.h"
#include "scripting/language/syntax/References.h"
#include "scripting/language/values/ScriptValues.h"

#include <cstring>

namespace vexa::script
{
namespace
{
using Int = juce::int64;
using Bits = juce::uint64;

// What a division or a modulo by zero gives, with a positive sign whatever the dividend: -1 / 0
// and 0 / 0 both end up here.
Value infinity() noexcept { return Value (std::numeric_limits<double>::infinity()); }

/** The low 32 bits of the nearest integer. */
Int roundToInt32 (double value) noexcept { return juce::roundToInt (value); }

// An operation has a function for each kind of operands that it accepts: onIntegers, onDoubles, onTexts, onBuffer (in place,
// for a number or a buffer) and onObjects.
struct Addition
{
    // Added as unsigned numbers, because overflow of signed ones is undefined. The sum wraps:
    // 9223372036854775807 + 1 gives -9223372036854775808.
    static Value onIntegers (Int a, Int b) noexcept { return Value (Int (Bits (a) + Bits (b))); }
    static Value onDoubles (double a, double b) noexcept { return Value (a + b); }
    static void onBuffer (VariantBuffer& buffer, const auto& other) { buffer.add (other); }

    static Value onTexts (const juce::String& a, const juce::String& b)
    {
        // A text keeps its UTF-8 form, which strlen() measures many times faster than the text counts itself.
        static_assert (JUCE_STRING_UTF_TYPE == 8);
        // The size is checked before the texts are joined, so a result that is too long is refused
        // before memory is taken for it.
        checkTextSize (std::strlen (a.toRawUTF8()) + std::strlen (b.toRawUTF8()));
        return Value (a + b);
    }
};

struct Subtraction
{
    // Wraps like the addition. There is no onTexts() here, so subtracting with a text raises an
    // error instead of converting it.
    static Value onIntegers (Int a, Int b) noexcept { return Value (Int (Bits (a) - Bits (b))); }
    static Value onDoubles (double a, double b) noexcept { return Value (a - b); }
    static void onBuffer (VariantBuffer& buffer, const auto& other) { buffer.subtract (other); }
};

struct Multiplication
{
    // Unsigned for the same reason as the addition: the low 64 bits of the product are kept.
    static Value onIntegers (Int a, Int b) noexcept { return Value (Int (Bits (a) * Bits (b))); }
    static Value onDoubles (double a, double b) noexcept { return Value (a * b); }
    static void onBuffer (VariantBuffer& buffer, const auto& other) { buffer.multiply (other); }
};

struct Division
{
    // Integers are divided as doubles, so 7 / 2 gives 3.5. Above 2^53 the conversion can round the
    // operands.
    static Value onIntegers (Int a, Int b) noexcept { return onDoubles ((double) a, (double) b); }
    // Testing the divisor first also keeps 0 / 0 from becoming NaN.
    static Value onDoubles (double a, double b) noexcept { return b == 0.0 ? infinity() : Value (a / b); }
};

struct Modulo
{
    // The processor traps on the lowest integer divided by -1.
    static Value onIntegers (Int a, Int b) noexcept
    {
        // By a power of two, as by "i % 2", the remainder is the dividend's low bits, with its sign.
        if (b > 0 && (b & (b - 1)) == 0)
        {
            // For b = 8 the mask is 7. A dividend of 13 gives 5; -13 is negated to 13, masked to 5
            // and negated again to -5. The first negation is unsigned, so that the lowest integer
            // can go through it too.
            const auto lowBits = Bits (b) - 1;
            return Value (a >= 0 ? Int (Bits (a) & lowBits) : -Int ((Bits() - Bits (a)) & lowBits));
        }

        // Here b is zero, negative or no power of two. The remainder takes the sign of the
        // dividend: -7 % 3 gives -1, and 7 % -3 gives 1.
        return b == 0 ? infinity() : Value (b == -1 ? Int() : a % b);
    }

    static Value onDoubles (double a, double b) noexcept
    {
        // Both operands are rounded first: 7.6 % 2.6 becomes 8 % 3, which is 2. A divisor such as
        // 0.4 rounds to zero and gives infinity. The division itself is done in 64 bits, where the
        // lowest 32-bit integer by -1 can't overflow.
        const auto divisor = roundToInt32 (b);
        return divisor == 0 ? infinity() : Value (int (roundToInt32 (a) % divisor));
    }
};

template <typename Combine>
struct Bitwise
{
    // Works on all 64 bits. Without an onDoubles(), a fraction such as 1.5 & 1 is refused, not
    // truncated.
    static Value onIntegers (Int a, Int b) noexcept { return Value (Combine() (a, b)); }
};

// Does nothing unless the first value can process buffers and the second is a buffer or an array;
// the shifts rely on that when they pass on pairs they don't know.
void processIfModule (const Value& module, const Value& buffers)
{
    if (auto* processor = module.getObjectAs<BufferProcessingObject>())
        if (buffers.getBuffer() != nullptr || buffers.getArray() != nullptr)
            processor->processBuffers (buffers.toVar());
}

struct LeftShift
{
    // Shifts the low 32 bits of a, and only the low five bits of the count matter: 1 << 33 gives
    // 2. The shift is unsigned and then made an int, so 1 << 31 gives -2147483648.
    static Value onIntegers (Int a, Int b) noexcept { return Value (int (juce::uint32 (a) << (b & 31))); }

    static Value onObjects (const Value& a, const Value& b)
    {
        // The left side is the destination. A buffer there is filled with a number or takes the
        // samples of another buffer, and ignores other values; anything that isn't a buffer is
        // tried as a module.
        if (a.getBuffer() == nullptr)
            processIfModule (a, b);
        else if (b.isNumberLike())
            a.getBuffer()->fill ((float) b.toDouble());
        else if (b.getBuffer() != nullptr)
            a.getBuffer()->copyFrom (*b.getBuffer());

        // The left operand is the result, so further shifts into the same destination can be
        // chained.
        return a;
    }
};

struct RightShift
{
    // The low 32 bits are taken as a signed number, so the sign is kept: -8 >> 1 gives -4.
    static Value onIntegers (Int a, Int b) noexcept { return Value (int (a) >> (b & 31)); }

    // Here the right side is the destination. A number on the left gets this far because
    // combineOthers() sends a number with a buffer on its right to the object functions.
    static Value onObjects (const Value& a, const Value& b)
    {
        // The fill sanitises the value, as the left shift does, so that no infinity or NaN reaches an audio buffer.
        if (b.getBuffer() != nullptr && a.isNumberLike())
            b.getBuffer()->fill ((float) a.toDouble());
        else if (b.getBuffer() != nullptr && a.getBuffer() != nullptr)
            a.getBuffer()->copyTo (*b.getBuffer());
        else
            processIfModule (a, b);

        return a;
    }
};

struct UnsignedRightShift
{
    // Zeros are shifted in from the top instead of the sign: -1 >>> 28 gives 15.
    static Value onIntegers (Int a, Int b) noexcept { return Value (int (juce::uint32 (a) >> (b & 31))); }
};

template <typename Compare>
struct Comparison
{
    static Value onIntegers (Int a, Int b) noexcept { return Value (Compare() (a, b)); }
    static Value onDoubles (double a, double b) noexcept { return Value (Compare() (a, b)); }
    // compare() gives a negative, zero or positive result, and comparing that with 0 yields the
    // wanted order. If just one operand is a number, both are compared as texts, so "10" < 9 is
    // true.
    static Value onTexts (const juce::String& a, const juce::String& b) { return Value (Compare() (a.compare (b), 0)); }
};

template <typename Compare>
struct Equality : Comparison<Compare>
{
    // The comparison with `true` lets one line serve both operators: equal_to passes the answer of
    // valuesEqual() on, and not_equal_to reverses it.
    static Value onObjects (const Value& a, const Value& b) { return Value (Compare() (valuesEqual (a.toVar(), b.toVar()), true)); }
};

class BinaryOperatorBase : public Expression
{
public:
    // `symbol` is a view and not a copy, so its text must outlive the node. operandsMayAssign uses
    // rightMayAssign, which is declared, and so initialised, before it.
    BinaryOperatorBase (SourceLocation place, std::string_view text, Expression::Ptr left, Expression::Ptr right)
        : Expression (std::move (place), std::move (left), std::move (right)),
          symbol (text),
          rightMayAssign (operand (1).mayAssign()),
          operandsMayAssign (operand (0).mayAssign() || rightMayAssign)
    {
    }

    bool hasConstantValue() const override { return areAllChildrenConstant(); }
    bool mayAssign() const override { return operandsMayAssign; }
    bool mayShowScope() const override { return false; }

protected:
    /** Whether a literal or a register on the left can be read where it is kept, after the right operand has run. */
    bool canReadLeftInPlace() const noexcept { return ! rightMayAssign; }

    // Raises the error for an operand kind that the operation has no function for, such as "'&' is
    // not allowed on the Double type". It never returns, so callers need no value after it.
    [[noreturn]] void refuse (const char* kind) const
    {
        location.raise ("'" + juce::String (symbol.data(), symbol.size()) + "' is not allowed on the " + kind + " type");
    }

private:
    const std::string_view symbol;
    // In "x + (x = 2)" the right operand changes x. Reading the left one in place would then see 2
    // instead of the earlier value, so these flags force a copy.
    const bool rightMayAssign, operandsMayAssign;
};

/** The value of a slower path, where a number is given as such, and any other value is put in `other`. */
template <typename Make>
Value::Number giveOther (OtherValue& other, Make&& make)
{
    ::new (static_cast<void*> (&other.value)) Value (make());
    // The value is built first, since its kind isn't known before. A number is then destroyed
    // again, so `other` holds a live value exactly when the returned kind is no number.
    const auto number = other.value.asNumber();

    if (number.isNumberLike())
        std::destroy_at (&other.value);

    return number;
}

// Matches the exact type of the operation, so changing the template arguments in the operator
// table without changing them here would quietly give `none`.
template <typename Operation>
constexpr Expression::Comparison comparisonOf() noexcept
{
    using Compared = Expression::Comparison;

    if constexpr (std::is_same_v<Operation, Equality<std::equal_to<>>>)
        return Compared::equal;
    else if constexpr (std::is_same_v<Operation, Equality<std::not_equal_to<>>>)
        return Compared::notEqual;
    else if constexpr (std::is_same_v<Operation, Comparison<std::less<>>>)
        return Compared::less;
    else if constexpr (std::is_same_v<Operation, Comparison<std::less_equal<>>>)
        return Compared::lessOrEqual;
    else if constexpr (std::is_same_v<Operation, Comparison<std::greater<>>>)
        return Compared::greater;
    else if constexpr (std::is_same_v<Operation, Comparison<std::greater_equal<>>>)
        return Compared::greaterOrEqual;
    else
        return Compared::none;
}

template <typename Operation>
class BinaryOperator final : public BinaryOperatorBase, public CompoundOperation
{
public:
    BinaryOperator (SourceLocation place, std::string_view text, Expression::Ptr left, Expression::Ptr right)
        : BinaryOperatorBase (std::move (place), text, std::move (left), std::move (right))
    {
        numbersInRegisters = true;
        comparison = comparisonOf<Operation>();
    }

    // Both forms run the same compute(); test() merely turns the result into a bool.
    Value evaluate (const Scope& scope) const override { return compute<Value> (scope); }
    bool test (const Scope& scope) const override { return compute<bool> (scope); }

    /** Each operand that is a number is read where it is kept, or worked out in registers; the first that is not sends the
        rest of the work down the usual path, out of line.
    */
    Value::Number evaluateNumber (const Scope& scope, OtherValue& other) const override
    {
        const auto& leftNode = operand (0);
        Value::Number left;

        // Three sources in order of cost: a number that is kept somewhere, a node that works in
        // registers, and a full read. The number is copied out, so nothing the right operand
        // assigns can change it.
        if (const auto* kept = leftNode.findNumber (scope))
            left = kept->asNumber();
        else if (leftNode.givesNumbers())
        {
            OtherValue leftOther;

            // leftOther is filled only when the kind is no number, and take() moves the value out.
            // The right operand hasn't run yet; combineOtherLeft() evaluates it, so it runs once
            // on either path.
            if (left = leftNode.evaluateNumber (scope, leftOther); ! left.isNumberLike())
                return combineOtherLeft (scope, leftOther.take(), other);
        }
        else if (const auto value = leftNode.read (scope); value.isNumberLike())
            left = value.asNumber();
        else
            return combineOtherLeft (scope, value, other);

        const auto& rightNode = operand (1);
        Value::Number right;

        if (const auto* kept = rightNode.findNumber (scope))
            right = kept->asNumber();
        else if (rightNode.givesNumbers())
        {
            OtherValue rightOther;

            // The left operand has already run and is handed over as a number, so that it isn't
            // evaluated a second time.
            if (right = rightNode.evaluateNumber (scope, rightOther); ! right.isNumberLike())
                return combineOtherRight (left, rightOther.take(), other);
        }
        else if (const auto value = rightNode.read (scope); value.isNumberLike())
            right = value.asNumber();
        else
            return combineOtherRight (left, value, other);

        if (const auto number = combineNumbers (left, right); number.isNumberLike())
            return number;

        // Reached by two numbers that the operation doesn't take as they are, such as 1.5 | 2, for
        // which combineOthers() raises the error.
        return giveOther (other, [&] { return combineOthers (Value (left), Value (right)); });
    }

    // A shift into a module runs its processing, which is not the script's own.
    bool mayShowScope() const override { return std::is_same_v<Operation, LeftShift> || std::is_same_v<Operation, RightShift>; }

    // For a caller that has already read the left value: only the right operand is evaluated.
    // compareWithLeft() and SelfAssignment::execute() use this to read a variable once.
    Value combineWithLeft (const Scope& scope, const Value& left) const override
    {
        const auto* right = operand (1).getFixedStorage();
        return right != nullptr ? combine (left, *right) : combine (left, operand (1).read (scope));
    }

private:
    /** What combine() gives for two numbers that the operation takes as they are; a kind that is no number for any other
        pair.
    */
    static forcedinline Value::Number combineNumbers (Value::Number a, Value::Number b) noexcept
    {
        // The order of the tests must match combine(), or the two paths could give different
        // results. Integers come first so that they stay exact.
        if (a.isIntegerLike() && b.isIntegerLike())
            return Operation::onIntegers (a.getInteger(), b.getInteger()).asNumber();

        // Compiled only for operations that have onDoubles(). An integer with a double is worked
        // out in doubles: 1 + 0.5 gives 1.5.
        if constexpr (requires { &Operation::onDoubles; })
            if (a.isNumberLike() && b.isNumberLike())
                return Operation::onDoubles (a.toDouble(), b.toDouble()).asNumber();

        // This kind is no value, but tells evaluateNumber() that the pair wasn't handled.
        return { Value::Kind::Other, {} };
    }

    // The slower paths of evaluateNumber(), each after what it has read or worked out so far.

    [[gnu::noinline]] Value::Number combineOtherLeft (const Scope& scope, const Value& left, OtherValue& other) const
    {
        const auto* right = operand (1).getFixedStorage();
        return giveOther (other, [&] { return right != nullptr ? combine (left, *right) : combine (left, operand (1).read (scope)); });
    }

    [[gnu::noinline]] Value::Number combineOtherRight (Value::Number left, const Value& right, OtherValue& other) const
    {
        // The right value is known not to be a number, so the tests for two numbers in combine()
        // can be skipped.
        return giveOther (other, [&] { return combineOthers (Value (left), right); });
    }

    /** Reads a literal or a register where it is kept, which saves copying the value. */
    template <typename Result>
    forcedinline Result compute (const Scope& scope) const
    {
        const auto* left = operand (0).getFixedStorage();
        const auto* right = operand (1).getFixedStorage();

        // The left operand may be read after the right one has run only if that can't assign to
        // anything.
        if (left != nullptr && canReadLeftInPlace())
            return right != nullptr ? as<Result> (combine (*left, *right)) : as<Result> (combine (*left, operand (1).read (scope)));

        // The left value is taken before the right operand is evaluated. With x at 1, "x + (x =
        // 2)" therefore gives 3.
        const auto leftValue = operand (0).read (scope);
        return right != nullptr ? as<Result> (combine (leftValue, *right)) : as<Result> (combine (leftValue, operand (1).read (scope)));
    }

    template <typename Result>
    static forcedinline Result as (Value value) noexcept
    {
        if constexpr (std::is_same_v<Result, bool>)
            return value.toBool();
        else
            return value;
    }

    forcedinline Value combine (const Value& a, const Value& b) const
    {
        if (a.isIntegerLike() && b.isIntegerLike())
            return Operation::onIntegers (a.getInteger(), b.getInteger());

        if constexpr (requires { &Operation::onDoubles; })
            if (a.isNumberLike() && b.isNumberLike())
                return Operation::onDoubles (a.toDouble(), b.toDouble());

        return combineOthers (a, b);
    }

    Value combineOthers (const Value& a, const Value& b) const
    {
        // Two numbers get here only if the operation lacks onDoubles() and at least one of them is
        // no integer.
        if (a.isNumberLike() && b.isNumberLike())
            refuse ("Double");

        // The left operand decides the path. The exception is a number with a buffer on its right,
        // which lets "0.5 >> buffer" reach the shift.
        if (a.isArrayOrObject() || (a.isNumberLike() && b.getBuffer() != nullptr))
            return combineArrayOrObject (a, b);

        // Everything else is joined or compared as text, so "a" + 1 gives "a1". Operations without
        // onTexts() refuse it.
        if constexpr (requires { &Operation::onTexts; })
            return Operation::onTexts (a.toString(), b.toString());
        else
            refuse ("String");
    }

    Value combineArrayOrObject (const Value& a, [[maybe_unused]] const Value& b) const
    {
        // The shifts and the equalities handle all such pairs themselves, so the code for buffers
        // below never runs for them.
        if constexpr (requires { &Operation::onObjects; })
            return Operation::onObjects (a, b);

        if constexpr (requires { Operation::onBuffer (*a.getBuffer(), 0.0f); })
        {
            if (auto* buffer = a.getBuffer())
            {
                // A right operand that isn't a buffer is converted to a number and applied to all
                // samples. Two buffers must have the same size, which is checked before any sample
                // changes.
                if (b.getBuffer() == nullptr)
                    Operation::onBuffer (*buffer, (float) b.toDouble());
                else if (const auto& other = *b.getBuffer(); other.size() == buffer->size())
                    Operation::onBuffer (*buffer, other);
                else
                    location.raise ("Buffer size mismatch: " + juce::String (other.size()) + " vs. " + juce::String (buffer->size()));

                // The left buffer was changed in place and is itself the result: "buffer * 2"
                // alters that buffer and makes no new one.
                return a;
            }
        }

        // A number on the left of a buffer also ends here, with "Object" in the message, for
        // operations that work only on a left buffer.
        refuse (a.getArray() != nullptr ? "Array" : "Object");
    }
};

/** The right operand is not evaluated if the left one has the deciding truth value. */
template <bool decidingValue>
class LogicalOperator final : public BinaryOperatorBase
{
public:
    using BinaryOperatorBase::BinaryOperatorBase;

    // The result is a truth value and not one of the operands: 3 && 5 gives true.
    Value evaluate (const Scope& scope) const override { return Value (test (scope)); }

    bool test (const Scope& scope) const override
    {
        // For "&&" the deciding value is false: a false left side gives false at once, and
        // otherwise the truth of the right side is the answer. For "||" it is true.
        return operand (0).readTruth (scope) == decidingValue ? decidingValue : operand (1).readTruth (scope);
    }
};

template <bool resultIfEqual>
class StrictEquality final : public BinaryOperatorBase
{
public:
    using BinaryOperatorBase::BinaryOperatorBase;

    Value evaluate (const Scope& scope) const override
    {
        // Unlike in the other operators, the right operand is evaluated before the left one, which
        // matters if either has side effects.
        const auto right = operand (1).read (scope).toVar();
        // Comparing with resultIfEqual reverses the answer for "!==": equal values give true ==
        // false, which is false.
        return Value (strictEquals (operand (0).read (scope).toVar(), right) == resultIfEqual);
    }
};

using Factory = Expression::Ptr (*) (SourceLocation, std::string_view, Expression::Ptr, Expression::Ptr);

// Gives the constructors of all node types the one signature that the table can store.
template <typename Node>
Expression::Ptr make (SourceLocation location, std::string_view symbol, Expression::Ptr left, Expression::Ptr right)
{
    return std::make_unique<Node> (std::move (location), symbol, std::move (left), std::move (right));
}

// A symbol is matched as a whole, so ">>" and ">>>" don't get in each other's way and the order of
// the rows is free. The nodes keep views of these literals, which last as long as the program.
constexpr std::pair<std::string_view, Factory> operators[] { { "+", make<BinaryOperator<Addition>> },
                                                             { "-", make<BinaryOperator<Subtraction>> },
                                                             { "*", make<BinaryOperator<Multiplication>> },
                                                             { "/", make<BinaryOperator<Division>> },
                                                             { "%", make<BinaryOperator<Modulo>> },
                                                             { "&", make<BinaryOperator<Bitwise<std::bit_and<>>>> },
                                                             { "|", make<BinaryOperator<Bitwise<std::bit_or<>>>> },
                                                             { "^", make<BinaryOperator<Bitwise<std::bit_xor<>>>> },
                                                             { "<<", make<BinaryOperator<LeftShift>> },
                                                             { ">>", make<BinaryOperator<RightShift>> },
                                                             { ">>>", make<BinaryOperator<UnsignedRightShift>> },
                                                             { "==", make<BinaryOperator<Equality<std::equal_to<>>>> },
                                                             { "!=", make<BinaryOperator<Equality<std::not_equal_to<>>>> },
                                                             { "<", make<BinaryOperator<Comparison<std::less<>>>> },
                                                             { "<=", make<BinaryOperator<Comparison<std::less_equal<>>>> },
                                                             { ">", make<BinaryOperator<Comparison<std::greater<>>>> },
                                                             { ">=", make<BinaryOperator<Comparison<std::greater_equal<>>>> },
                                                             { "&&", make<LogicalOperator<false>> },
                                                             { "||", make<LogicalOperator<true>> },
                                                             { "===", make<StrictEquality<true>> },
                                                             { "!==", make<StrictEquality<false>> } };
} // namespace

bool compareWithLeft (const Expression& comparison, const Scope& scope, const Value& left)
{
    // The node must be a BinaryOperator: the logical and strict operators are no
    // CompoundOperation, and the cast of a reference throws std::bad_cast for them.
    return dynamic_cast<const CompoundOperation&> (comparison).combineWithLeft (scope, left).toBool();
}

Expression::Ptr makeBinaryOperator (SourceLocation location, std::string_view symbol, Expression::Ptr left, Expression::Ptr right)
{
    const auto* entry =
        std::find_if (std::begin (operators), std::end (operators), [symbol] (const auto& row) { return row.first == symbol; });
    // The symbol must be one of the table's, which the caller has to ensure; the assertion checks
    // it only in debug builds.
    jassert (entry != std::end (operators));
    // The table's own text is passed on, not `symbol`, because the node keeps a view of it and the
    // caller's text may not last as long.
    return entry->second (std::move (location), entry->first, std::move (left), std::move (right));
}

// `storage` stays null unless the target has a place that can be written directly; execute() then
// looks for a local or goes through assignValue().
Assignment::Assignment (SourceLocation place, Expression::Ptr target, Expression::Ptr value)
    : Expression (std::move (place), std::move (target), std::move (value)), storage (operand (0).getWritableStorage())
{
}

Value Assignment::evaluate (const Scope& scope) const
{
    // The value is worked out before the target is touched. It is also the result, without reading
    // the target again, so "a = b = 3" gives 3 to both.
    auto value = operand (1).read (scope);
    operand (0).assignValue (scope, value);
    return value;
}

// Used where nobody needs the result, so the value can go straight into its place without a copy
// to return.
ExecutionResult Assignment::execute (const Scope& scope, Value*) const
{
    // A register or a place of the function that holds a number likely takes one again.
    if (auto* place = storage != nullptr ? storage : operand (0).findLocal (scope);
        place != nullptr && place->isNumberLike() && operand (1).givesNumbers())
    {
        // The right side is finished before the place is overwritten, so "x = x + 1" still reads
        // the old x. If it turns out not to be a number, the value is taken from `other`.
        OtherValue other;
        const auto number = operand (1).evaluateNumber (scope, other);
        *place = number.isNumberLike() ? Value (number) : other.take();
    }
    else if (storage != nullptr)
        *storage = operand (1).read (scope);
    else
        operand (0).assignValue (scope, operand (1).read (scope));

    return ExecutionResult::Completed;
}

// Sorts the target into one of three kinds that execute() tells apart: a register, which sets
// directTarget and storage; a plain name, which sets namedOperation; and anything else, such as an
// element or a property, which returns early and keeps the defaults.
SelfAssignment::SelfAssignment (SourceLocation place, Expression::Ptr operation) : Expression (std::move (place), std::move (operation))
{
    const auto& target = getTarget();

    // directTarget records which node the storage belongs to. execute() uses the storage only
    // while the target is still that node.
    if ((storage = target.getWritableStorage()) != nullptr)
        directTarget = &target;
    else if (dynamic_cast<const UnqualifiedName*> (&target) == nullptr)
        return;

    const auto& changed = operand (0);

    if (directTarget == nullptr)
        namedOperation = dynamic_cast<const CompoundOperation*> (&changed);

    // The exact node types are tested, because the short cuts rely on how these two operations
    // behave for integers and texts.
    isAddition = dynamic_cast<const BinaryOperator<Addition>*> (&changed) != nullptr;
    const auto isSubtraction = dynamic_cast<const BinaryOperator<Subtraction>*> (&changed) != nullptr;

    if (const auto* amount = dynamic_cast<const LiteralValue*> (changed.childAt (1));
        amount != nullptr && amount->value.isIntegerLike() && (isAddition || isSubtraction))
    {
        // "i += 3" gives a step of 3 and "i -= 3" one of -3, so execute() always adds. The
        // negation is unsigned, so that the lowest integer doesn't overflow.
        const auto magnitude = (Bits) amount->value.getInteger();
        step = Int (isAddition ? magnitude : Bits() - magnitude);
        isStep = true;
    }
}

Value SelfAssignment::evaluate (const Scope& scope) const
{
    // The operation reads the target as its left operand, so the result is complete before
    // anything is assigned.
    auto value = operand (0).evaluate (scope);
    getTarget().assignValue (scope, value);
    return value;
}

ExecutionResult SelfAssignment::execute (const Scope& scope, Value*) const
{
    // The variable is read once. It stays where it is while the value is worked out, unless that may assign to something.
    if (namedOperation != nullptr)
    {
        // A place of the function stays where it is, whatever is assigned while the value is worked out.
        if (auto* local = getTarget().findLocal (scope))
        {
            // The kind is tested on each run, as a variable that counted before may hold a text or
            // a fraction now. The sum wraps like the normal addition. The last branch hands over a
            // copy of the local, because the right operand may assign to it while it runs.
            if (isStep && local->isIntegerLike())
                *local = Value (Int (Bits (local->getInteger()) + Bits (step)));
            else if (appendsInPlace (*local))
                local->appendText (getRightOperand().read (scope));
            else if (local->isNumberLike())
                *local = evaluateOperation (scope);
            else
                *local = namedOperation->combineWithLeft (scope, Value (*local));

            return ExecutionResult::Completed;
        }

        if (auto* variable = getTarget().findNamedVariable (scope))
        {
            // `variable` points into storage that an assignment may replace. It is therefore
            // written through only if the right operand can't assign; otherwise the result is
            // assigned by name, which looks the variable up again. The integer step needs no such
            // test, as its right operand is a literal.
            if (isAddition && variable->isString() && ! getRightOperand().mayAssign())
                Value::appendText (*variable, getRightOperand().read (scope));
            else if (const Value current (*variable); isStep && current.isIntegerLike())
                Value (Int (Bits (current.getInteger()) + Bits (step))).storeInto (*variable);
            else if (current.isNumberLike() && ! getRightOperand().mayAssign())
                evaluateOperation (scope).storeInto (*variable);
            else if (const auto result = namedOperation->combineWithLeft (scope, current);
                     ! static_cast<const Expression*> (operand (0).childAt (1))->mayAssign())
                result.storeInto (*variable);
            else
                getTarget().assignValue (scope, result);

            return ExecutionResult::Completed;
        }
    }

    // An element or a property: its operands are read as numbers where they are, "o.x += o.y" without a value between.
    if (directTarget == nullptr || &getTarget() != directTarget)
        getTarget().assignValue (scope, evaluateOperation (scope));
    else if (isStep && storage->isIntegerLike())
        *storage = Value (Int (Bits (storage->getInteger()) + Bits (step)));
    else if (appendsInPlace (*storage))
        storage->appendText (getRightOperand().read (scope));
    else if (storage->isNumberLike())
        *storage = evaluateOperation (scope);
    else
        *storage = operand (0).evaluate (scope);

    return ExecutionResult::Completed;
}

Value PostAssignment::evaluate (const Scope& scope) const
{
    // The old value is kept before the change and is the result: with i at 5, "i++" gives 5 and
    // leaves 6 behind.
    auto oldValue = getTarget().read (scope);
    SelfAssignment::evaluate (scope);
    return oldValue;
}
} // namespace vexa::script
