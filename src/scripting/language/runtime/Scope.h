#pragma once

#include "scripting/language/runtime/Error.h"
#include "scripting/language/values/Value.h"

namespace vexa::script
{
class LocalVariables;
class RootObject;
class Statement;

/** One entry into script code from outside, on one thread. Entries nest when a native method calls a script again. */
class Execution
{
public:
    /** A this-object that is not defined leaves that of the enclosing entry in force. It must outlive the entry. */
    explicit Execution (RootObject&, const juce::var* thisObject = nullptr) noexcept;
    ~Execution();

    /** For whatever recurses: raises an error before the stack can overflow. */
    void checkStack (const SourceLocation&) const;

    /** For whatever repeats. */
    void checkAbort (const SourceLocation& location) const
    {
        if (numAborts.load (std::memory_order_relaxed) != numAbortsAtStart) [[unlikely]]
            location.raise ("Execution aborted");
    }

    const juce::var* getThisObject() const noexcept { return thisObject; }
    bool isOutermost() const noexcept { return outer == nullptr; }

    RootObject& root;

private:
    const Execution* const outer;
    const std::uintptr_t stackStart;
    const juce::var* const thisObject;
    const std::atomic<unsigned>& numAborts;
    const unsigned numAbortsAtStart;

    JUCE_DECLARE_NON_COPYABLE (Execution)
};

/** Where a running for-in loop stands. */
struct LoopFrame
{
    const Statement* loop;
    const Value& collection;
    int index;
    const LoopFrame* outer;
};

/** Where a name was found the last time that a node looked it up, which the next lookup tries first. It is only ever a hint:
    a lookup gives what a search from the start would give. Any thread; a node that runs on several at once may lose a hint.
*/
class SymbolHint
{
public:
    struct Place
    {
        int depth, index;
    };

    Place load() const noexcept
    {
        const auto packed = place.load (std::memory_order_relaxed);
        return { (int) (packed >> 24), (int) (packed & 0xffffff) };
    }

    void store (int depth, int index) const noexcept
    {
        if (depth < 256 && index < 0xffffff)
            place.store (((std::uint32_t) depth << 24) | (std::uint32_t) index, std::memory_order_relaxed);
    }

private:
    mutable std::atomic<std::uint32_t> place { ~0u };
};

/** What running code can see. All of it lives on the stack, so recursion and other threads each have their own. */
struct Scope
{
    /** The outermost scope. */
    explicit Scope (const Execution&) noexcept;

    /** The scope of a function, whose variables are the properties of that object. */
    Scope (const Scope& caller, juce::DynamicObject& variables) noexcept
        : execution (caller.execution), parent (&caller), object (variables), loops (caller.loops)
    {
    }

    /** The scope of a function that keeps its variables there, whose own scope object stays empty. */
    Scope (const Scope& caller, LocalVariables& variables) noexcept;

    /** From this scope outwards. Null if there is no such variable. */
    juce::var* findSymbol (const juce::Identifier&) const noexcept;
    forcedinline juce::var* findSymbol (const juce::Identifier& name, const SymbolHint& hint) const noexcept
    {
        const auto hinted = hint.load();
        const auto& properties = object.getProperties();

        // An empty set may have no storage at all, so the place is checked before it is made.
        if (const auto* first = properties.begin(); hinted.depth == 0 && hinted.index < properties.end() - first)
            if (const auto* entry = first + hinted.index; entry->name == name)
                return const_cast<juce::var*> (&entry->value); // The set is the scope's own: it only hands out its values as constant.

        return findHintedSymbol (name, hint, hinted);
    }

    RootObject& getRoot() const noexcept { return execution.root; }

    const Execution& execution;
    const Scope* parent = nullptr;
    juce::DynamicObject& object;
    const LoopFrame* loops = nullptr;

    /** The parameters and then the locals of the running inline function. */
    Value* frame = nullptr;

    /** The variables of the running plain function, where it keeps them out of its scope object. */
    LocalVariables* locals = nullptr;

private:
    juce::var* findHintedSymbol (const juce::Identifier&, const SymbolHint&, SymbolHint::Place) const noexcept;
};
} // namespace vexa::script
