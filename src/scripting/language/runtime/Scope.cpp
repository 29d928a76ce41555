#include "scripting/language/runtime/Scope.h"

#include "scripting/language/runtime/RootObject.h"

#if defined(_MSC_VER)
#include <intrin.h>
#endif

namespace vexa::script
{
namespace
{
/** A host's threads may have no more than 512 KB. Unoptimised code needs several times as much for the same script. */
#if JUCE_DEBUG
constexpr std::uintptr_t stackBudget = 2048 * 1024;
#else
constexpr std::uintptr_t stackBudget = 320 * 1024;
#endif

thread_local const Execution* innermost = nullptr;

/** Not the address of a variable, which a sanitizer may move off the stack. */
std::uintptr_t getStackPosition() noexcept
{
#if defined(_MSC_VER)
    return reinterpret_cast<std::uintptr_t> (_AddressOfReturnAddress());
#else
    return reinterpret_cast<std::uintptr_t> (__builtin_frame_address (0));
#endif
}
/** Stands in for the scope object of a function that keeps its variables elsewhere. Nothing writes to it or holds it. */
juce::DynamicObject& getEmptyObject() noexcept
{
    static juce::DynamicObject empty;
    return empty;
}
} // namespace

Execution::Execution (RootObject& rootObject, const juce::var* self) noexcept
    : root (rootObject),
      outer (std::exchange (innermost, this)),
      stackStart (outer != nullptr ? outer->stackStart : getStackPosition()),
      thisObject (self != nullptr && isDefined (*self) ? self
                  : outer != nullptr                   ? outer->thisObject
                                                       : nullptr),
      numAborts (root.numAborts),
      numAbortsAtStart (numAborts.load (std::memory_order_relaxed))
{
}

// Gives the caller's this back even where it had none, so that a call's this does not stay in force for later code on the thread.
Execution::~Execution() { innermost = outer; }

void Execution::checkStack (const SourceLocation& location) const
{
    if (getStackPosition() + stackBudget < stackStart) [[unlikely]]
        location.raise ("Stack overflow");
}

Scope::Scope (const Execution& entry) noexcept : execution (entry), object (entry.root) {}

Scope::Scope (const Scope& caller, LocalVariables& variables) noexcept
    : execution (caller.execution), parent (&caller), object (getEmptyObject()), loops (caller.loops), locals (&variables)
{
}

juce::var* Scope::findSymbol (const juce::Identifier& name) const noexcept
{
    for (auto* scope = this; scope != nullptr; scope = scope->parent)
        if (auto* value = scope->object.getProperties().getVarPointer (name))
            return value;

    return nullptr;
}

juce::var* Scope::findHintedSymbol (const juce::Identifier& name, const SymbolHint& hint, SymbolHint::Place hinted) const noexcept
{
    for (auto [scope, depth] = std::pair (this, 0); scope != nullptr; scope = scope->parent, ++depth)
    {
        const auto& properties = scope->object.getProperties();
        const auto* first = properties.begin();
        const auto size = (int) (properties.end() - first);
        auto index = depth == hinted.depth && hinted.index < size && first[hinted.index].name == name ? hinted.index : -1;

        for (int i = 0; i < size && index < 0; ++i)
            if (first[i].name == name)
                hint.store (depth, index = i);

        if (index >= 0)
            return const_cast<juce::var*> (&first[index].value);
    }

    return nullptr;
}
} // namespace vexa::script
