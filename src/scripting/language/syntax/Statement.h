#pragma once

#include "scripting/language/runtime/LocalVariables.h"
#include "scripting/language/runtime/Scope.h"

namespace vexa::script
{
class Expression;

/** Room for the value that Expression::evaluateNumber() leaves where it is no number. Whoever is given a kind that is no
    number owns the value there, and takes it out with take().
*/
union OtherValue
{
    OtherValue() noexcept {}
    ~OtherValue() {}

    Value take() noexcept
    {
        Value taken (value);
        std::destroy_at (&value);
        return taken;
    }

    Value value;
};

enum class ExecutionResult
{
    Completed,
    ReturnHit,
    BreakHit,
    ContinueHit
};

/** A node of the syntax tree. By itself it is the empty statement. Running a node does not change it. */
class Statement
{
public:
    using Ptr = std::unique_ptr<Statement>;

    /** Trees are run and destroyed by recursion, so a higher one is a compile error. */
    static constexpr int maxHeight = 500;

    template <typename... Children>
    explicit Statement (SourceLocation place, Children... initialChildren) : location (std::move (place))
    {
        (addChild (std::move (initialChildren)), ...);
    }

    virtual ~Statement() = default;

    /** A return statement fills the slot, which may be null. */
    virtual ExecutionResult execute (const Scope&, Value* /*returnSlot*/) const { return ExecutionResult::Completed; }

    /** Whether its value could be worked out ahead of time. */
    virtual bool hasConstantValue() const { return false; }

    /** Whether running the node itself, apart from its children, may call a function or hand the scope on, so that other code
        could see the variables of the function that it is in by name. Each kind that can't, says so; the empty statement and
        expression can't.
    */
    virtual bool mayShowScope() const;

    void addChild (Ptr);
    int getNumChildren() const noexcept { return (int) children.size(); }

    /** Null past the last. */
    Statement* childAt (int index) const noexcept { return (size_t) index < children.size() ? children[(size_t) index].get() : nullptr; }

    /** Puts the new node in the old one's place and hands the old one back in newChild. Returns false, and changes neither,
        where the old one is no child or the new one cannot stand in its place.
    */
    bool replaceChild (Ptr& newChild, const Statement* oldChild);

    int getHeight() const noexcept { return height; }

    /** Counts a tree that this node keeps alive without being its parent. */
    void growAbove (int otherHeight);

    const SourceLocation location;

protected:
    virtual bool canReplaceChild (int /*index*/) const { return true; }

    /** Told once a child has been replaced, for a node that keeps what it learnt of its children. */
    virtual void childReplaced (int /*index*/) {}

    const Expression& operand (int index) const noexcept;
    bool areAllChildrenConstant() const;

    std::vector<Ptr> children;

private:
    int height = 1;

    JUCE_DECLARE_NON_COPYABLE (Statement)
};

/** A node with a value. By itself it is undefined. */
class Expression : public Statement
{
public:
    using Ptr = std::unique_ptr<Expression>;
    using Statement::Statement;

    ExecutionResult execute (const Scope&, Value*) const override;

    virtual Value evaluate (const Scope&) const { return Value::undefined(); }
    virtual void assignValue (const Scope&, const Value&) const;

    /** The variable that it names, if a function can capture that. */
    virtual juce::Identifier referencedName() const { return {}; }

    /** Where its value is kept, if reading it takes no more than that. Saves a caller the copy. */
    virtual const Value* findStorage (const Scope&) const { return fixedStorage; }

    /** False only if evaluating it cannot assign to any variable. */
    virtual bool mayAssign() const { return fixedStorage == nullptr; }

    /** Where an assignment to it stores, if that is one place whatever runs it and assigning there is all that it does. */
    virtual Value* getWritableStorage() const noexcept { return nullptr; }

    /** Where a literal, a constant or a register keeps its value; null for any other node. */
    const Value* getFixedStorage() const noexcept { return fixedStorage; }

    /** As evaluate(), without a call for a literal, a constant, a register, or a name whose variable is found. */
    forcedinline Value read (const Scope& scope) const
    {
        if (fixedStorage != nullptr)
            return *fixedStorage;

        if (const auto* local = findLocal (scope))
            return *local;

        if (const auto* variable = findNamedVariable (scope))
            return Value (*variable);

        return evaluate (scope);
    }

    /** The truth of its value, which a comparison gives without making one. */
    virtual bool test (const Scope& scope) const { return evaluate (scope).toBool(); }

    forcedinline bool readTruth (const Scope& scope) const
    {
        if (fixedStorage != nullptr)
            return fixedStorage->toBool();

        if (! numbersInRegisters)
            return test (scope);

        OtherValue other;

        if (const auto number = evaluateNumber (scope, other); number.isNumberLike())
            return number.toBool();

        return other.take().toBool();
    }

    /** Its value where that is a number, in registers; any other value it puts in `other`, and gives that value's kind.
        Only a node whose givesNumbers() is true has one of its own: for any other, it is evaluate().
    */
    virtual Value::Number evaluateNumber (const Scope& scope, OtherValue& other) const
    {
        ::new (static_cast<void*> (&other.value)) Value (evaluate (scope));
        const auto number = other.value.asNumber();

        if (number.isNumberLike())
            std::destroy_at (&other.value);

        return number;
    }

    /** Whether it works out a number without making a value, as an operator on numbers does. */
    bool givesNumbers() const noexcept { return numbersInRegisters; }

    /** What an operator that compares compares by, so that a condition can compare two numbers itself. */
    enum class Comparison : std::uint8_t
    {
        none,
        equal,
        notEqual,
        less,
        lessOrEqual,
        greater,
        greaterOrEqual
    };

    Comparison getComparison() const noexcept { return comparison; }

    /** Where a literal, a constant, a register or a place of the running function that holds a variable keeps its value. */
    forcedinline const Value* findPlace (const Scope& scope) const noexcept { return fixedStorage != nullptr ? fixedStorage : findLocal (scope); }

    /** Where a literal, a constant, a register or a place of the running function keeps its value, if that is a number. */
    forcedinline const Value* findNumber (const Scope& scope) const noexcept
    {
        if (fixedStorage != nullptr)
            return fixedStorage->isNumberLike() ? fixedStorage : nullptr;

        const auto* local = findLocal (scope);
        return local != nullptr && local->isNumberLike() ? local : nullptr;
    }

    /** For a name, the variable that it stands for now; null if there is none, and for any other node. Asked of the child
        each time, since a pass may have replaced it. Also null for a name of one of the running function's own places,
        once it holds a variable: findLocal() gives that.
    */
    forcedinline juce::var* findNamedVariable (const Scope& scope) const noexcept
    {
        if (variableName == nullptr || (localIndex >= 0 && scope.locals != nullptr && scope.locals->isDeclared (localIndex)))
            return nullptr;

        return scope.findSymbol (*variableName, *variableHint);
    }

    /** For a name of one of the running function's places, its variable; null where it has none yet, and for any other node. */
    forcedinline Value* findLocal (const Scope& scope) const noexcept
    {
        return localIndex >= 0 && scope.locals != nullptr ? scope.locals->find (localIndex) : nullptr;
    }

protected:
    const Value* fixedStorage = nullptr;

    /** For a node that is a variable's name: the name, and where it was found last. */
    const juce::Identifier* variableName = nullptr;
    const SymbolHint* variableHint = nullptr;

    /** For a name: its place among the variables of a function that keeps them out of its scope object, or -1. */
    int localIndex = -1;

    /** Set by a kind that has an evaluateNumber() of its own. */
    bool numbersInRegisters = false;

    Comparison comparison = Comparison::none;
};

inline const Expression& Statement::operand (int index) const noexcept
{
    return static_cast<const Expression&> (*children[(size_t) index]);
}
} // namespace vexa::script
