/*
 * Stores a namespace's constants, registers and inline functions, and serves them to the parser's
 * lookups, the optimiser, the cycle check and the debugger. Constants and registers sit in deques
 * that only grow at the end, so pointers to a declaration and register indices stay valid while
 * the namespace lives. clear() empties the values but keeps the declarations, and must run to
 * break references from values and function bodies back to the namespace.
 */
#include "scripting/language/runtime/JavascriptNamespace.h"

#include "scripting/language/runtime/FunctionObject.h"
#include "scripting/language/syntax/OptimizationPass.h"

namespace vexa::script
{
using Declaration = JavascriptNamespace::Declaration;

namespace
{
// A linear search that gives the first match. The pointer leads into the deque itself, so writing
// through it changes the stored declaration.
Declaration* findByName (std::deque<Declaration>& declarations, const juce::Identifier& name) noexcept
{
    const auto found =
        std::find_if (declarations.begin(), declarations.end(), [&] (const auto& declared) { return declared.name == name; });
    return found != declarations.end() ? &*found : nullptr;
}
} // namespace

Declaration* JavascriptNamespace::findConstant (const juce::Identifier& name) noexcept { return findByName (constants, name); }
Declaration* JavascriptNamespace::findRegister (const juce::Identifier& name) noexcept { return findByName (registers, name); }

InlineFunction* JavascriptNamespace::findInlineFunction (const juce::Identifier& name) const noexcept
{
    const auto found =
        std::find_if (inlineFunctions.begin(), inlineFunctions.end(), [&] (const auto& function) { return function->name == name; });
    return found != inlineFunctions.end() ? found->get() : nullptr;
}

// A constant declared twice keeps its first location and whatever value it already has.
Declaration& JavascriptNamespace::addConstant (const juce::Identifier& name, const Location& location)
{
    auto* known = findConstant (name);
    return known != nullptr ? *known : constants.emplace_back (Declaration { { name, {} }, location, {} });
}

Declaration* JavascriptNamespace::addRegister (const juce::Identifier& name, const Location& location)
{
    auto* known = findRegister (name);

    // One test covers two cases: a known name gives its register even when all 32 are taken, while
    // a new name then gives null, because known is null.
    if (known != nullptr || registers.size() == maxRegisters)
        return known;

    return &registers.emplace_back (Declaration { { name, Value::undefined() }, location, {} });
}

const Value& JavascriptNamespace::getRegisterValue (int index) const noexcept
{
    // Returns a reference, so an index out of range needs a member to refer to, not a temporary.
    return juce::isPositiveAndBelow (index, getNumRegisters()) ? registers[(size_t) index].value : spareValue;
}

juce::Identifier JavascriptNamespace::getRegisterName (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, getNumRegisters()) ? registers[(size_t) index].name : juce::Identifier();
}

int JavascriptNamespace::getRegisterIndex (const juce::Identifier& name) const noexcept
{
    const auto found = std::find_if (registers.begin(), registers.end(), [&] (const auto& declared) { return declared.name == name; });
    return found != registers.end() ? (int) std::distance (registers.begin(), found) : -1;
}

void JavascriptNamespace::collectInlineFunctionNames (int numParameters, juce::StringArray& names) const
{
    // Functions of the root are called without a prefix; a function f in a namespace Tools is
    // listed as "Tools.f".
    const auto prefix = id.toString() == "root" ? juce::String() : id.toString() + ".";

    for (const auto& function : inlineFunctions)
        if (numParameters == -1 || function->getNumParameters() == numParameters)
            names.add (prefix + function->name.toString());
}

void JavascriptNamespace::forEachValue (const std::function<void (const Value&)>& visit) const
{
    for (const auto* declarations : { &constants, &registers })
        for (const auto& declared : *declarations)
            visit (declared.value);
}

void JavascriptNamespace::clear()
{
    // Only the values go. Removing the declarations would leave dangling the pointers that
    // findConstant() and the others gave out.
    for (auto* declarations : { &constants, &registers })
        for (auto& declared : *declarations)
            declared.value = {};

    // The list is emptied first, so nothing looks up a function while its body is being released.
    // A function that is held elsewhere survives without a body, and calling it gives the default
    // result.
    for (const auto& function : std::exchange (inlineFunctions, {}))
        function->releaseBodies();
}

int JavascriptNamespace::optimiseFunction (OptimizationPass& pass, const juce::var& value)
{
    if (const auto* function = objectAs<InlineFunction> (value))
        return pass.executePass (function->getBody());

    const auto* function = objectAs<FunctionObject> (value);

    if (function == nullptr)
        return 0;

    // A replaced node may name a variable afresh, or show the scope where nothing did.
    const auto count = pass.executePass (function->getBody());
    // Needed after the pass, since the variable places were worked out for the tree as it was
    // before.
    function->arrangeVariables();
    return count;
}

int JavascriptNamespace::optimiseCallbacksOf (OptimizationPass& pass, const ApiClass* object)
{
    auto count = 0;

    if (object != nullptr)
        for (const auto& child : object->getDebugChildren())
            count += optimiseFunction (pass, child);

    return count;
}

int JavascriptNamespace::runOptimisation (OptimizationPass& pass)
{
    auto count = 0;

    for (const auto& function : inlineFunctions)
        count += pass.executePass (function->getBody());

    // Registers are not searched here, and a constant contributes only the callbacks of the native
    // object it holds.
    for (const auto& constant : constants)
        count += optimiseCallbacksOf (pass, constant.value.getApiObject());

    return count;
}

bool JavascriptNamespace::runCycleCheck (CycleCheckContext& context, const juce::String& shownId)
{
    context.showStatus ("Checking namespace " + shownId);

    // Stops at the first value that fails the check. Values are reported by path, so a constant
    // data in Tools is "Tools.data".
    for (const auto* declarations : { &constants, &registers })
        for (const auto& declared : *declarations)
            if (! context.checkValue (declared.value.toVar(), id.toString() + "." + declared.name.toString()))
                return false;

    return true;
}

DebugInformationBase::Ptr JavascriptNamespace::createEntry (const Declaration& declared, DebugInformation::Kind kind,
                                                            const juce::String& namespaceId)
{
    // The value is read when the debugger asks, not now. The declaration is held by reference and
    // dies with the namespace, so the weak reference must be tested before it is touched.
    const auto read = [owner = juce::WeakReference<DebugableObjectBase> (this), &declared]
    { return owner != nullptr ? declared.value.toVar() : juce::var(); };

    return new LambdaValueInformation (read, declared.name.toString(), namespaceId, kind, declared.location, declared.comment);
}

DebugInformationBase::Ptr JavascriptNamespace::getChildElement (int childIndex)
{
    if (! juce::isPositiveAndBelow (childIndex, getChildCount()))
        return {};

    // The order must match getChildCount(). With 2 registers, 3 inline functions and 4 constants,
    // child 6 becomes 4 after the registers, which is past the functions, and so is constant 1.
    auto index = (size_t) childIndex;

    if (index < registers.size())
        return createEntry (registers[index], DebugInformation::Register, id.toString());

    index -= registers.size();

    if (index < inlineFunctions.size())
        return new DebugableObjectInformation (inlineFunctions[index].get(), DebugInformation::InlineFunction, id.toString(),
                                               inlineFunctions[index]->getCallableDescription());

    return createEntry (constants[index - inlineFunctions.size()], DebugInformation::Constant, id.toString());
}
} // namespace vexa::script
