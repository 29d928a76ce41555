#pragma once

#include "scripting/language/syntax/ScopedStatements.h"

namespace vexa::script
{
/** Its children are its scoped statements and then its ordinary ones. */
class BlockStatement final : public Statement
{
public:
    bool mayShowScope() const override { return false; }
    using Statement::Statement;

    ExecutionResult execute (const Scope&, Value* returnSlot) const override;

    /** Only before any ordinary statement has been added. */
    void addScopedStatement (Statement::Ptr);
    bool hasOrdinaryStatements() const noexcept { return children.size() > numScoped; }

private:
    bool canReplaceChild (int index) const override { return (size_t) index >= numScoped; }

    ExecutionResult executeStatements (const Scope&, Value* returnSlot) const;
    ExecutionResult executeWithinScoped (size_t index, const Scope&, Value* returnSlot) const;

    size_t numScoped = 0;
};

/** Its children are the condition and the two branches. */
class IfStatement final : public Statement
{
public:
    bool mayShowScope() const override { return false; }
    using Statement::Statement;

    ExecutionResult execute (const Scope&, Value* returnSlot) const override;
};

/** Its children are the body and then the values that select it. The default case has no values. */
class CaseStatement final : public Statement
{
public:
    CaseStatement (SourceLocation, Statement::Ptr body, std::vector<Expression::Ptr> labels);

    ExecutionResult execute (const Scope& scope, Value* returnSlot) const override { return children[0]->execute (scope, returnSlot); }
    bool mayShowScope() const override { return false; }
    bool matches (const Scope&, const juce::var& switchValue) const;

private:
    enum class State
    {
        Unevaluated,
        Evaluating,
        Evaluated
    };

    // The language evaluates a case's values once, when it is first reached. That is the only thing that a node remembers.
    mutable std::atomic<State> state { State::Unevaluated };
    mutable std::vector<juce::var> values;
};

/** Its children are the value, the cases, and the default case if it has one. */
class SwitchStatement final : public Statement
{
public:
    bool mayShowScope() const override { return false; }
    using Statement::Statement;

    ExecutionResult execute (const Scope&, Value* returnSlot) const override;

    /** After the last case. */
    void addDefaultCase (Statement::Ptr);

private:
    bool canReplaceChild (int index) const override { return index == 0; }

    bool hasDefault = false;
};

/** A for, while or do loop. Its children are the initialiser, the iterator, the condition and the body. */
class LoopStatement final : public Statement
{
public:
    bool mayShowScope() const override { return false; }
    using Statement::Statement;

    ExecutionResult execute (const Scope&, Value* returnSlot) const override;

    bool isDoLoop = false;
};

/** Its children are the collection and the body. */
class ForInStatement final : public Statement
{
public:
    bool mayShowScope() const override { return false; }
    using Statement::Statement;

    ExecutionResult execute (const Scope&, Value* returnSlot) const override;
};

/** The variable of a for-in loop. Void where that loop is not running. */
class IteratorName final : public Expression
{
public:
    IteratorName (SourceLocation place, const Statement* owningLoop) : Expression (std::move (place)), loop (owningLoop) {}

    Value evaluate (const Scope&) const override;
    void assignValue (const Scope&, const Value&) const override;
    bool mayAssign() const override { return false; }
    bool mayShowScope() const override { return false; }

private:
    const LoopFrame* findFrame (const Scope&) const noexcept;

    /** Only ever compared: a function that was defined in the loop can outlive it. */
    const void* const loop;
};

class ReturnStatement final : public Statement
{
public:
    bool mayShowScope() const override { return false; }
    using Statement::Statement;

    ExecutionResult execute (const Scope&, Value* returnSlot) const override;
};

template <ExecutionResult result>
class JumpStatement final : public Statement
{
public:
    using Statement::Statement;

    ExecutionResult execute (const Scope&, Value*) const override { return result; }
    bool mayShowScope() const override { return false; }
};

using BreakStatement = JumpStatement<ExecutionResult::BreakHit>;
using ContinueStatement = JumpStatement<ExecutionResult::ContinueHit>;
} // namespace vexa::script
