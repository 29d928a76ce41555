#pragma once

#include "scripting/language/runtime/Error.h"
#include "scripting/language/values/Value.h"

namespace vexa::script
{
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

    /** From this scope outwards. Null if there is no such variable. */
    juce::var* findSymbol (const juce::Identifier&) const noexcept;

    RootObject& getRoot() const noexcept { return execution.root; }

    const Execution& execution;
    const Scope* parent = nullptr;
    juce::DynamicObject& object;
    const LoopFrame* loops = nullptr;

    /** The parameters and then the locals of the running inline function. */
    Value* frame = nullptr;
};
} // namespace vexa::script
