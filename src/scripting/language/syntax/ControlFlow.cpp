/*
 * Runs blocks, branches, switches, loops and returns. Control travels upwards as the outcome that
 * a statement gives back: a block stops at the first one that is not Completed, loops and switches
 * absorb a break, and a return passes through them to the caller. The returned value takes another
 * way, through the slot that is handed down to the return statement. A for-in loop puts a frame on
 * the stack and links it into a copy of the scope, where the loop's iterator name finds it again.
 */
#include "scripting/language/syntax/ControlFlow.h"

#include "data/VariantBuffer.h"
#include "scripting/language/fixobj/Array.h"
#include "scripting/language/syntax/Operators.h"
#include "scripting/language/values/Release.h"

namespace vexa::script
{
using Outcome = ExecutionResult;

// Scoped statements take the first numScoped places among the children, and the other functions
// tell the two kinds apart by index alone. So they must be added before any ordinary statement.
// With two scoped and three ordinary ones, ordinary execution starts at index 2.
void BlockStatement::addScopedStatement (Statement::Ptr statement)
{
    jassert (! hasOrdinaryStatements());
    addChild (std::move (statement));
    ++numScoped;
}

Outcome BlockStatement::execute (const Scope& scope, Value* returnSlot) const
{
    return numScoped == 0 ? executeStatements (scope, returnSlot) : executeWithinScoped (0, scope, returnSlot);
}

Outcome BlockStatement::executeStatements (const Scope& scope, Value* returnSlot) const
{
    for (auto statement = children.begin() + (std::ptrdiff_t) numScoped; statement != children.end(); ++statement)
        if (const auto outcome = (*statement)->execute (scope, returnSlot); outcome != Outcome::Completed)
            return outcome;

    return Outcome::Completed;
}

// Recursion keeps one activation per scoped statement on the stack, so they end in reverse order,
// whether the statements finish, return or throw. With two of them, index 0 and 1 are entered,
// index 2 runs the statements, then 1 ends before 0.
Outcome BlockStatement::executeWithinScoped (size_t index, const Scope& scope, Value* returnSlot) const
{
    if (index == numScoped)
        return executeStatements (scope, returnSlot);

    scope.execution.checkStack (location);

    ScopedBlockStatement::Activation activation (static_cast<const ScopedBlockStatement&> (*children[index]), scope);
    // Separate from the constructor: if enter() throws, the activation is already complete, so its
    // destructor still runs.
    activation.enter();
    return executeWithinScoped (index + 1, scope, returnSlot);
}

Outcome IfStatement::execute (const Scope& scope, Value* returnSlot) const
{
    // Child 2 is run without a test for null, so an "if" without an "else" needs a statement there
    // as well.
    return children[testCondition (operand (0), scope) ? 1 : 2]->execute (scope, returnSlot);
}

// The body is child 0, so label 0 is child 1, which explains the "+ 1" when labels are evaluated.
// The list of values gets its full size here and keeps it, so filling it later moves nothing.
CaseStatement::CaseStatement (SourceLocation place, Statement::Ptr body, std::vector<Expression::Ptr> labels)
    : Statement (std::move (place), std::move (body)), values (labels.size())
{
    for (auto& label : labels)
        addChild (std::move (label));
}

bool CaseStatement::matches (const Scope& scope, const juce::var& switchValue) const
{
    const auto evaluateLabel = [&] (size_t index) { return operand ((int) index + 1).read (scope).toVar(); };

    // The first run to arrive claims the evaluation, and the values are then kept for later runs.
    // The plain comparison in front spares those later runs the costlier exchange.
    if (auto expected = State::Unevaluated; state == expected && state.compare_exchange_strong (expected, State::Evaluating))
    {
        try
        {
            for (size_t i = 0; i < values.size(); ++i)
                values[i] = evaluateLabel (i);
        }
        catch (...)
        {
            // Without this the state would stay at Evaluating after an error, and the values could
            // never be kept.
            state = State::Unevaluated;
            throw;
        }

        // Set after the last value is written. A thread that reads Evaluated can therefore read
        // the values without a lock, as nothing writes to them again.
        state = State::Evaluated;
    }

    // Whoever arrives while another is still evaluating works the values out for itself.
    const auto isEvaluated = state == State::Evaluated;

    // Values that are not ready are evaluated one at a time, up to the first match. That also
    // covers a label whose own evaluation leads back to this case on the same thread.
    for (size_t i = 0; i < values.size(); ++i)
        if (isEvaluated ? valuesEqual (switchValue, values[i]) : valuesEqual (switchValue, evaluateLabel (i)))
            return true;

    return false;
}

// Must come after the last ordinary case, since execute() knows the default by its place at the
// end. It must be a CaseStatement too, because execute() casts it to one.
void SwitchStatement::addDefaultCase (Statement::Ptr defaultCase)
{
    addChild (std::move (defaultCase));
    hasDefault = true;
}

Outcome SwitchStatement::execute (const Scope& scope, Value* returnSlot) const
{
    const auto value = operand (0).read (scope).toVar();

    for (size_t i = 1; i < children.size(); ++i)
    {
        const auto& candidate = static_cast<const CaseStatement&> (*children[i]);

        // With a default and four children, index 3 is the default and is taken without asking
        // matches().
        if (! (hasDefault && i + 1 == children.size()) && ! candidate.matches (scope, value))
            continue;

        const auto outcome = candidate.execute (scope, returnSlot);

        if (outcome == Outcome::ReturnHit)
            return outcome;

        // The break ends here: the switch reports Completed, so a loop around it goes on.
        if (outcome == Outcome::BreakHit)
            break;
    }

    return Outcome::Completed;
}

Outcome LoopStatement::execute (const Scope& scope, Value* returnSlot) const
{
    // The children are not in the order in which they run: 0 starts the loop, 2 is the condition,
    // 3 the body and 1 the step after each round.
    const auto &iterator = *children[1], &body = *children[3];
    const auto& condition = operand (2);

    children[0]->execute (scope, nullptr);

    // The usual loop counts: "i++" or "i += 1" on a register or a place of the function, and "i < n" or the like, where
    // both are kept in such places or literals. Those places are found once; what they hold is read on every round.
    const auto& iteratorType = typeid (iterator);
    // The exact type is compared, so any other kind of step, even a class derived from these, is
    // executed in the ordinary way.
    const auto* step = iteratorType == typeid (PostAssignment) || iteratorType == typeid (SelfAssignment)
                           ? static_cast<const SelfAssignment*> (&iterator)
                           : nullptr;
    auto* stepped = step != nullptr ? step->findStepped (scope) : nullptr;

    const auto comparison = condition.getComparison();
    const Value *compared = nullptr, *comparedWith = nullptr;

    // The right side is looked up only if the left one was found, so a comparedWith that is not
    // null vouches for both.
    if (comparison != Expression::Comparison::none)
        if ((compared = static_cast<const Expression*> (condition.childAt (0))->findPlace (scope)) != nullptr)
            comparedWith = static_cast<const Expression*> (condition.childAt (1))->findPlace (scope);

    // The short way is for numbers alone, and their type is checked on each round, because the
    // body may store something else in the same place. With i from 0 and n = 3 the body runs for
    // 0, 1 and 2, and 3 < 3 ends the loop.
    const auto test = [&]
    {
        if (comparedWith != nullptr)
            if (const auto left = compared->asNumber(), right = comparedWith->asNumber(); left.isNumberLike() && right.isNumberLike())
                return compareNumbers (comparison, left, right);

        return testCondition (condition, scope);
    };

    // If stepInPlace() gives false, the whole step is executed instead. It must then have changed
    // nothing, or the round would count twice.
    const auto next = [&]
    {
        if (! (step != nullptr && step->stepInPlace (stepped)))
            iterator.execute (scope, nullptr);
    };

    // A do-loop tests its condition after a continue too, which would otherwise loop for ever.
    for (auto skipsTest = isDoLoop; std::exchange (skipsTest, false) || test(); next())
    {
        // Asked before the body on each round, so that a loop with an empty body can be aborted
        // too.
        scope.execution.checkAbort (location);
        const auto outcome = body.execute (scope, returnSlot);

        if (outcome == Outcome::ReturnHit)
            return outcome;

        if (outcome == Outcome::BreakHit)
            break;
    }

    return Outcome::Completed;
}

namespace
{
// Raises for anything that can't be iterated. IteratorName relies on this: when it has ruled out
// the other kinds, it uses the fixed array without a test for null.
int countElements (const Value& collection, const SourceLocation& location)
{
    if (const auto* array = collection.getArray())
        return array->size();

    if (const auto* buffer = collection.getBuffer())
        return buffer->size();

    if (auto* object = collection.getDynamicObject())
        return object->getProperties().size();

    if (const auto* fixed = collection.getObjectAs<fixobj::Array>())
        return fixed->size();

    location.raise ("no iterable type");
}
} // namespace

Outcome ForInStatement::execute (const Scope& scope, Value* returnSlot) const
{
    // Evaluated once and held here for the whole loop, because the frame only refers to it.
    // Assigning something else to the script's variable in the body does not change what is
    // iterated.
    const auto collection = operand (0).read (scope);
    LoopFrame frame { this, collection, 0, scope.loops };

    auto loopScope = scope;
    loopScope.loops = &frame;

    // The count is taken before the first round. Three elements give the indices 0 to 2, even if
    // the body appends more.
    for (const auto count = countElements (collection, location); frame.index < count; ++frame.index)
    {
        scope.execution.checkAbort (location);
        const auto outcome = children[1]->execute (loopScope, returnSlot);

        if (outcome == Outcome::ReturnHit)
            return outcome;

        if (outcome == Outcome::BreakHit)
            break;
    }

    return Outcome::Completed;
}

// Searches from the innermost loop outwards, so an outer loop's name skips the frames of loops
// inside it, and in a recursion the latest run of the same loop is found. Null if that loop isn't
// running: reading the name then gives an empty value, and assigning does nothing.
const LoopFrame* IteratorName::findFrame (const Scope& scope) const noexcept
{
    auto* frame = scope.loops;

    while (frame != nullptr && frame->loop != loop)
        frame = frame->outer;

    return frame;
}

// The collection and index live in the running loop's frame, not in the node, which recursive runs and other threads share.
Value IteratorName::evaluate (const Scope& scope) const
{
    const auto* frame = findFrame (scope);

    if (frame == nullptr)
        return {};

    if (const auto* array = frame->collection.getArray())
    {
        if (frame->index >= array->size())
            location.raise ("Loop iterator index invalid. Do not change the array in a for...in loop");

        return Value (array->getReference (frame->index));
    }

    if (const auto* buffer = frame->collection.getBuffer())
        return Value (buffer->getSampleAsVar (frame->index));

    // Reading gives the name of the property, whereas assigning changes its value. For { a: 5 }
    // the iterator reads "a", and assigning 7 to it makes a 7. If the body has removed properties,
    // an index past the end reads as an empty text.
    if (auto* object = frame->collection.getDynamicObject())
    {
        const auto& properties = object->getProperties();
        return Value (frame->index < properties.size() ? properties.getName (frame->index).toString() : juce::String());
    }

    return Value (frame->collection.getObjectAs<fixobj::Array>()->getAssignedValue (frame->index));
}

void IteratorName::assignValue (const Scope& scope, const Value& value) const
{
    const auto* frame = findFrame (scope);

    if (frame == nullptr)
        return;

    if (auto* array = frame->collection.getArray())
    {
        // Comes before the write, so an array is left unchanged if this raises an error.
        checkArrayNesting (value.toVar());

        if (frame->index < array->size())
            replaceValue (array->getReference (frame->index), value.toVar());
        else
            array->add (value.toVar());
    }
    else if (auto* buffer = frame->collection.getBuffer())
        buffer->setSample (frame->index, (float) value.toDouble());
    else if (auto* object = frame->collection.getDynamicObject())
    {
        if (auto* property = object->getProperties().getVarPointerAt (frame->index))
            replaceValue (*property, value.toVar());
    }
    else
        frame->collection.getObjectAs<fixobj::Array>()->assign (frame->index, value.toVar());
}

Outcome ReturnStatement::execute (const Scope& scope, Value* returnSlot) const
{
    // Without a slot the expression is not evaluated at all, so a caller that needs its side
    // effects has to pass one. The outcome is the same either way.
    if (returnSlot != nullptr)
        *returnSlot = operand (0).read (scope);

    return Outcome::ReturnHit;
}
} // namespace vexa::script
