/*
 * Makes a change at the start of a block and takes it back when the block is left. The syntax
 * nodes are const while they run, so the state of one run lives in an Activation: enter() tests
 * the condition and calls the kind's enterScope(), which stores what the undo needs and sets
 * needsExit. The Activation's destructor calls exitScope() if that flag is set. A kind with
 * nothing to undo leaves the flag alone.
 */
#include "scripting/language/syntax/ScopedStatements.h"

#include "scripting/language/objects/ObjectInterfaces.h"
#include "scripting/language/runtime/RootObject.h"

namespace vexa::script
{
namespace
{
ScriptHost* hostOf (const ScopedBlockStatement::Activation& activation) noexcept { return activation.scope.getRoot().host; }
} // namespace

void ScopedBlockStatement::Activation::enter()
{
    if (statement.condition == nullptr || statement.condition->readTruth (scope))
        statement.enterScope (*this);
}

ScopedBlockStatement::Activation::~Activation()
{
    const auto report = [this] (const juce::String& message)
    {
        if (auto* host = hostOf (*this))
            host->writeToConsole (statement.location.locationText() + " - Error at scope cleanup: " + message);
    };

    // A destructor is noexcept by default, so an exception that got out of here would end the
    // program. Errors of the undo go to the console instead.
    try
    {
        if (needsExit)
            statement.exitScope (*this);
    }
    catch (const Error& error)
    {
        report (error.message);
    }
    catch (const juce::String& message)
    {
        report (message);
    }
    catch (const juce::Result& failure)
    {
        report (failure.getErrorMessage());
    }
    catch (const Breakpoint&)
    {
        report ("BREAKPOINT");
    }
    catch (const std::exception& exception)
    {
        report (exception.what());
    }
}

// Calls enterScope() directly and so skips the condition. Clearing needsExit afterwards keeps the
// change, but if enterScope() throws once the flag is set, the destructor still undoes it.
ExecutionResult ScopedBlockStatement::execute (const Scope& scope, Value*) const
{
    Activation activation (*this, scope);
    enterScope (activation);
    activation.needsExit = false;
    return ExecutionResult::Completed;
}

void ScopedBlockStatement::setCondition (Expression::Ptr newCondition)
{
    // The condition is not among the children, so its height is counted here, before the move
    // empties the pointer.
    growAbove (newCondition->getHeight());
    condition = std::move (newCondition);
}

void ScopedSetter::enterScope (Activation& activation) const
{
    activation.saved = operand (0).read (activation.scope);
    operand (0).assignValue (activation.scope, operand (1).read (activation.scope));
    // Set last, so an assignment that throws is not followed by a restore.
    activation.needsExit = true;
}

void ScopedSetter::exitScope (Activation& activation) const { operand (0).assignValue (activation.scope, activation.saved); }

void ScopedBypasser::enterScope (Activation& activation) const
{
    activation.saved = operand (0).read (activation.scope);
    auto* broadcaster = activation.saved.getObjectAs<BypassableObject>();

    if (broadcaster == nullptr)
        location.raise ("expression is not a broadcaster");

    // Set before the bypass is changed, but after the check, since exitScope() uses the object in
    // saved without testing for null.
    activation.needsExit = true;
    activation.wasBypassed = broadcaster->isBypassed();
    broadcaster->setBypassedByScope (true);
}

void ScopedBypasser::exitScope (Activation& activation) const
{
    auto& broadcaster = *activation.saved.getObjectAs<BypassableObject>();

    // An object that was bypassed before and still is needs nothing. If the block itself lifted
    // that bypass, it is set again below, without resending.
    if (broadcaster.isBypassed() == activation.wasBypassed)
        return;

    broadcaster.setBypassedByScope (activation.wasBypassed);

    if (! activation.wasBypassed)
        broadcaster.resendLastMessageAfterScope();
}

void ScopedLocker::enterScope (Activation& activation) const
{
    // Indexed by kind, so the order must follow ScriptHost::LockKind.
    static constexpr const char* names[] { "MessageLock", "ScriptLock", "SampleLock", "IteratorLock", "AudioLock" };

    try
    {
        if (auto* host = hostOf (activation))
            activation.needsExit = host->acquireScriptedLock (kind);
    }
    catch (const juce::String& reason)
    {
        location.raise (juce::String ("Error at acquiring ") + names[(size_t) kind] + ": " + reason);
    }
}

// Needs no null check: needsExit is set only by a host that reported the lock as taken.
void ScopedLocker::exitScope (Activation& activation) const { hostOf (activation)->releaseScriptedLock (kind); }

void ScopedSuspender::enterScope (Activation& activation) const
{
    if (auto* host = hostOf (activation))
    {
        host->setDispatchDeferred (path, true);
        activation.needsExit = true;
    }
}

void ScopedSuspender::exitScope (Activation& activation) const { hostOf (activation)->setDispatchDeferred (path, false); }

void ScopedDumper::enterScope (Activation& activation) const
{
    for (const auto& child : children)
        child->execute (activation.scope, nullptr);
}

void ScopedBefore::enterScope (Activation& activation) const
{
    const auto expected = operand (0).read (activation.scope).toVar();
    const auto actual = operand (1).read (activation.scope).toVar();

    if (! valuesEqual (expected, actual))
        location.raise ("assert before failed. Expected: " + expected.toString() + ", actual: " + actual.toString());
}
} // namespace vexa::script
