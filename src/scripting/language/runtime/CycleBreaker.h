#pragma once

#include "scripting/language/values/Value.h"

#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace vexa::script
{
class FunctionObject;
class Statement;

/** Frees, as an engine goes, the arrays and objects that it leaves holding one another in cycles, which counting alone
    never frees.

    Everything that the engine is about to let go of is given to add() first, and every array, plain object and function
    that it reaches is found and held: a function's captures and the literals in its code count as what it reaches. Once
    the engine has let go, breakCycles() empties each of them that nothing else holds, so that all their counts fall to zero.
    A container that something else also holds (the shared Globals, a module, a component, a function kept by native code)
    is left as it is, with everything that it reaches. Native objects are not looked into: what they hold counts as held
    from elsewhere.

    Time and memory grow in proportion to what is found, and nothing recurses. One thread, while no script code runs.
*/
class CycleBreaker
{
public:
    CycleBreaker() = default;
    ~CycleBreaker();

    /** Neither looks into the object nor ever empties it. */
    void leaveAlone (const juce::ReferenceCountedObject*);

    void add (const juce::var&);
    void add (const Value&);

    /** Once, after the engine has let go of all that it gave to add(). */
    void breakCycles();

private:
    enum class Kind : std::uint8_t
    {
        Array,
        Object,
        Function
    };

    struct Container
    {
        Kind kind;
        void* address;
    };

    struct Node
    {
        Container container;
        int innerHolders = 0;
        bool heldElsewhere = false;
    };

    std::optional<Container> classify (const juce::var&) const;
    std::optional<Container> classify (const Value&) const;
    std::optional<Container> classify (FunctionObject*) const;
    std::optional<Container> classifyObject (juce::ReferenceCountedObject*) const;

    /** The node of a container, found now or before. */
    template <typename Slot>
    std::optional<std::uint32_t> addFound (const Slot&);

    /** Finds what the nodes not yet looked into reach. */
    void explore();

    /** Shows every value inside the container but the literals in a function's code. */
    template <typename Visit>
    void forEachMember (const Container&, Visit&&) const;

    /** The nodes that the literals in the code reach, found once for each body. */
    const std::vector<std::uint32_t>& findLiteralsOf (const Statement* body);

    int countHolders (const Container&) const noexcept;
    void empty (const Container&);

    std::vector<Node> nodes;
    std::vector<juce::var> held;
    std::unordered_map<const void*, std::uint32_t> indices;
    std::unordered_map<const Statement*, std::vector<std::uint32_t>> literalsOfBodies;
    std::unordered_set<const juce::ReferenceCountedObject*> leftAlone;
    std::vector<std::uint32_t> unexplored;

    JUCE_DECLARE_NON_COPYABLE (CycleBreaker)
};
} // namespace vexa::script
