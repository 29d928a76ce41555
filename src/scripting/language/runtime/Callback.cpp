/*
 * Runs a callback's body with parameters and locals that live in the Callback itself, not in a
 * frame for each run. setParameterValue() stores arguments ahead of time, runBody() moves them
 * into the parameters, executes the body and clears up. Since a nested run uses the same
 * variables, numRunning counts the depth and the outer values are saved and put back. The
 * debugging methods read those same variables.
 */
#include "scripting/language/runtime/Callback.h"

#include "scripting/language/debug/DebugEntries.h"
#include "scripting/language/values/ScriptValues.h"

namespace vexa::script
{
namespace
{
template <typename Variables>
Variable* findByName (Variables&& variables, const juce::Identifier& name) noexcept
{
    const auto found = std::find_if (variables.begin(), variables.end(), [&] (const Variable& variable) { return variable.name == name; });
    return found != variables.end() ? &*found : nullptr;
}

template <typename Variables>
juce::var toObject (const Variables& variables)
{
    const juce::DynamicObject::Ptr object = new PlainObject;

    for (const auto& variable : variables)
        object->setProperty (variable.name, variable.value.toVar());

    return object.get();
}
} // namespace

Callback::Callback (juce::Identifier callbackName, int parameterCount, double blockMs)
    : name (std::move (callbackName)), numParameters (juce::jlimit (0, maxParameters, parameterCount)), bufferDurationMs (blockMs)
{
}

Value Callback::runBody (const Execution& execution)
{
    // A run inside a run keeps the outer one's variables here, which only that case allocates.
    std::vector<Value> outerVariables;

    if (numRunning > 0)
        saveVariables (outerVariables);

    // Taking an argument also empties it, so a value is used for one run only. As arguments are
    // apart from the parameters, setting them for a nested run leaves the outer run's parameters
    // alone.
    for (size_t i = 0; i < parameters.size(); ++i)
        parameters[i].value = std::exchange (arguments[i], {});

    for (auto& local : locals)
        local.value = {};

    ++numRunning;

    // Has to run once on each way out. With two runs active the count falls to 1 and the outer
    // values return; from 1 it falls to 0 and all are cleared.
    const auto leave = [&]
    {
        --numRunning;

        if (numRunning > 0)
            restoreVariables (outerVariables);
        else
            resetLocals();
    };

    try
    {
        // Inside the try block, so that an error raised here still passes through leave().
        execution.checkStack (getBody()->location);

        const auto start = juce::Time::getMillisecondCounterHiRes();
        auto result = Value::undefined();
        getBody()->execute (Scope (execution), &result);
        // A run that ends in an exception does not get here and keeps the previous time.
        lastRunMs.store (juce::Time::getMillisecondCounterHiRes() - start, std::memory_order_relaxed);
        leave();
        return result;
    }
    catch (Breakpoint& hit)
    {
        // The innermost callback fills this in first, and outer ones leave it as it is. It must
        // happen before leave(), which clears or replaces the variables.
        if (hit.localScope == nullptr)
            hit.localScope = createBreakpointScope();

        leave();
        throw;
    }
    catch (...)
    {
        leave();
        throw;
    }
}

void Callback::saveVariables (std::vector<Value>& saved) const
{
    saved.reserve (parameters.size() + locals.size());

    for (const auto& parameter : parameters)
        saved.push_back (parameter.value);

    for (const auto& local : locals)
        saved.push_back (local.value);
}

void Callback::restoreVariables (std::vector<Value>& saved)
{
    auto next = saved.begin();

    for (auto& parameter : parameters)
        parameter.value = std::move (*next++);

    // Locals added during the nested run stand at the back and have no saved value, so they become
    // empty. The order must match saveVariables().
    for (auto& local : locals)
        local.value = next != saved.end() ? std::move (*next++) : Value();
}

juce::DynamicObject::Ptr Callback::createBreakpointScope()
{
    juce::DynamicObject::Ptr scope = new PlainObject;
    scope->setProperty ("args", toObject (getParameters()));
    scope->setProperty ("locals", toObject (locals));
    return scope;
}

void Callback::resetLocals()
{
    for (auto& parameter : parameters)
        parameter.value = {};

    for (auto& argument : arguments)
        argument = {};

    for (auto& local : locals)
        local.value = {};
}

void Callback::forEachValue (const std::function<void (const Value&)>& visit) const
{
    for (const auto& parameter : parameters)
        visit (parameter.value);

    for (const auto& argument : arguments)
        visit (argument);

    for (const auto& local : locals)
        visit (local.value);
}

void Callback::setBody (Statement::Ptr body, bool hasStatements)
{
    // Earlier bodies go once none can be running, so that a callback defined anew again and again does not grow.
    if (numRunning == 0)
        bodies.clear();

    bodies.push_back (std::move (body));
    defined = hasStatements;
}

void Callback::releaseBodies()
{
    // Unlike setBody(), this does not look at numRunning, so the caller must make sure that no
    // body is running.
    defined = false;
    bodies.clear();
}

void Callback::setParameterValue (int index, const juce::var& value)
{
    // Indexes out of range are ignored.
    if (juce::isPositiveAndBelow (index, maxParameters))
        arguments[(size_t) index] = Value (value);
}

Variable* Callback::findParameter (const juce::Identifier& id) noexcept { return findByName (getParameters(), id); }
Variable* Callback::findLocal (const juce::Identifier& id) noexcept { return findByName (locals, id); }

Variable& Callback::addLocal (const juce::Identifier& id)
{
    // A name declared twice shares one variable. Entries from getChildElement() keep pointers to
    // locals, so the container must not move its elements when it grows.
    auto* known = findLocal (id);
    return known != nullptr ? *known : locals.emplace_back (Variable { id, {} });
}

juce::String Callback::describeValue() const
{
    // A run of 1.5 ms in a buffer of 10 ms gives "15.00%".
    return juce::String (bufferDurationMs > 0.0 ? lastRunMs / bufferDurationMs * 100.0 : 0.0, 2) + "%";
}

DebugInformationBase::Ptr Callback::getChildElement (int index)
{
    if (index < 0)
        return {};

    // Past the last local an entry names no variable and shows void.
    const Variable* variable = index < numParameters     ? &parameters[(size_t) index]
                               : index < getChildCount() ? &locals[(size_t) (index - numParameters)]
                                                         : nullptr;
    // The variable lives inside the callback, so the weak reference is tested before the pointer
    // is used. The value is fetched at each call, not when the entry is made.
    const auto read = [owner = juce::WeakReference<DebugableObjectBase> (this), variable]
    { return owner != nullptr && variable != nullptr ? variable->value.toVar() : juce::var(); };

    return new LambdaValueInformation (read, "%PARENT%." + (variable != nullptr ? variable->name.toString() : juce::String()), {},
                                       DebugInformation::Callback, locate());
}
} // namespace vexa::script
