#pragma once

#include "scripting/language/ScriptHost.h"
#include "scripting/language/syntax/Statement.h"

namespace vexa::script
{
/** A statement such as ".set (x, 1)" at the start of a block, which is undone however the block is left.
    Anywhere else it is done and never undone. By itself it does nothing, like most of the kinds that are only for debugging.
*/
class ScopedBlockStatement : public Statement
{
public:
    /** One run of the statement. Leaves the scope when it is destroyed, if it has entered. */
    class Activation
    {
    public:
        Activation (const ScopedBlockStatement& owner, const Scope& enclosing) : statement (owner), scope (enclosing) {}
        ~Activation();

        void enter();

        const ScopedBlockStatement& statement;
        const Scope& scope;

        /** What the statement needs to undo itself. */
        Value saved;
        bool wasBypassed = false, needsExit = false;

    private:
        JUCE_DECLARE_NON_COPYABLE (Activation)
    };

    using Statement::Statement;

    ExecutionResult execute (const Scope&, Value*) const override;

    /** The parser drops these from the start of a block. */
    virtual bool isDebugOnly() const { return true; }

    void setCondition (Expression::Ptr);

protected:
    virtual void enterScope (Activation&) const {}
    virtual void exitScope (Activation&) const {}

private:
    Expression::Ptr condition;
};

/** Its children are the target and the value. */
class ScopedSetter final : public ScopedBlockStatement
{
public:
    using ScopedBlockStatement::ScopedBlockStatement;
    bool isDebugOnly() const override { return false; }

private:
    void enterScope (Activation&) const override;
    void exitScope (Activation&) const override;
};

class ScopedBypasser final : public ScopedBlockStatement
{
public:
    using ScopedBlockStatement::ScopedBlockStatement;
    bool isDebugOnly() const override { return false; }

private:
    void enterScope (Activation&) const override;
    void exitScope (Activation&) const override;
};

class ScopedLocker final : public ScopedBlockStatement
{
public:
    ScopedLocker (SourceLocation place, ScriptHost::LockKind lockKind) : ScopedBlockStatement (std::move (place)), kind (lockKind) {}

    /** Takes nothing, since nothing would ever release it. */
    ExecutionResult execute (const Scope&, Value*) const override { return ExecutionResult::Completed; }
    bool isDebugOnly() const override { return false; }

private:
    void enterScope (Activation&) const override;
    void exitScope (Activation&) const override;

    const ScriptHost::LockKind kind;
};

class ScopedSuspender final : public ScopedBlockStatement
{
public:
    ScopedSuspender (SourceLocation place, dispatch::HashedPath deferred) : ScopedBlockStatement (std::move (place)), path (deferred) {}

    /** Holds nothing back, since nothing would ever let it go again. */
    ExecutionResult execute (const Scope&, Value*) const override { return ExecutionResult::Completed; }
    bool isDebugOnly() const override { return false; }

private:
    void enterScope (Activation&) const override;
    void exitScope (Activation&) const override;

    const dispatch::HashedPath path;
};

/** Evaluates its children. */
class ScopedDumper final : public ScopedBlockStatement
{
public:
    using ScopedBlockStatement::ScopedBlockStatement;

private:
    void enterScope (Activation&) const override;
};

/** Its children are the expected value and the actual one. */
class ScopedBefore final : public ScopedBlockStatement
{
public:
    using ScopedBlockStatement::ScopedBlockStatement;

private:
    void enterScope (Activation&) const override;
};
} // namespace vexa::script
