/*
 * Runs and evaluates script code against the root variables, and takes the script's data apart at
 * the end. Each entry opens an Execution first, since the parser and the scope both work from it,
 * then preparses where declarations are allowed, parses and runs. The optimisation passes follow
 * only after execute(), and shutDown() collects all values before it clears anything.
 */
#include "scripting/language/runtime/RootObject.h"

#include "scripting/language/parser/ScriptParser.h"
#include "scripting/language/runtime/CycleBreaker.h"
#include "scripting/language/values/Release.h"

namespace vexa::script
{
void RootObject::execute (const juce::String& code, bool allowDeclarations)
{
    const Execution execution (*this);

    if (allowDeclarations)
        preparse (execution, code, {});

    ScriptParser (execution, code, {}).parseProgram()->execute (Scope (execution), nullptr);

    // An execute() called from running code must not optimise, because the passes replace nodes in
    // trees that the outer code may still be running.
    if (execution.isOutermost())
        optimise();
}

juce::var RootObject::evaluate (const juce::String& expression)
{
    const Execution execution (*this);
    preparse (execution, expression, {});
    return ScriptParser (execution, expression, {}).parseExpression()->evaluate (Scope (execution)).toVar();
}

void RootObject::optimise()
{
    const auto start = juce::Time::getMillisecondCounter();
    juce::String report;

    for (const auto& pass : optimisationPasses)
    {
        const auto count = data->runOptimisation (*pass, getProperties());

        // A pass without a name still runs, but is left out of the report.
        if (count > 0 && pass->getName().isNotEmpty())
            report << pass->getName() << ": " << count << "\n";
    }

    if (report.isNotEmpty() && host != nullptr)
        host->setOptimisationReport (report + "Optimization Duration: " + juce::String (juce::Time::getMillisecondCounter() - start)
                                     + "ms");
}

RootObject::StorageKind RootObject::getStorageKind (const juce::Identifier& name)
{
    if (data->findConstant (name) != nullptr)
        return StorageKind::Constant;

    if (data->findRegister (name) != nullptr)
        return StorageKind::Register;

    if (data->globals != nullptr && data->globals->getProperties().contains (name))
        return StorageKind::Global;

    return getProperties().contains (name) ? StorageKind::Variable : StorageKind::Undeclared;
}

void RootObject::checkIfExistsInOtherStorage (StorageKind declared, const juce::Identifier& name, const SourceLocation& location)
{
    // Indexed by StorageKind, so both orders must agree. Declaring a register x where a constant x
    // exists raises "Identifier x is already defined as const variable".
    static constexpr const char* texts[] { "undeclared", "variable", "register variable", "const variable", "global variable" };

    if (const auto existing = getStorageKind (name); existing != StorageKind::Undeclared && existing != declared)
        location.raise ("Identifier " + name.toString() + " is already defined as " + texts[(size_t) existing]);
}

bool RootObject::runCycleCheck (CycleCheckContext& context, const juce::String&)
{
    context.showStatus ("Checking root variables");

    // Walks a copy, so that a change to the root variables during the check can't upset the loop.
    for (const auto& variable : juce::NamedValueSet (getProperties()))
        if (! context.checkValue (variable.value, variable.name.toString()))
            return false;

    return data->runCycleCheck (context, "rootNamespace");
}

void RootObject::shutDown()
{
    // The shared Globals outlive the engine, and so does all that they hold.
    CycleBreaker cycles;
    cycles.leaveAlone (data->globals.get());

    // The values must be gathered while they can still be reached, before clear() and the exchange
    // below empty their holders.
    for (const auto& variable : getProperties())
        cycles.add (variable.value);

    data->forEachValue ([&cycles] (const Value& value) { cycles.add (value); });

    data->clear();
    // Moved out first, so the root is already empty while its former values are being released.
    auto variables = std::exchange (getProperties(), {});
    releaseInLoop (variables);
    cycles.breakCycles();
    host = nullptr;
}
} // namespace vexa::script
