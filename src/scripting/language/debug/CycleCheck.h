#pragma once

#include <juce_core/juce_core.h>

#include <set>

namespace vexa
{
/** One search for a script value that reaches itself, and so can never be freed. It takes none of the interpreter's locks. */
class CycleCheckContext
{
public:
    /** Each is optional, and is called on the thread that checks. */
    std::function<void (const juce::String&)> onStatus;
    std::function<void (double)> onProgress;
    std::function<bool()> shouldStop;

    /** These return false when the check must end: for a cycle, for too deep a value, or because it was asked to stop. */
    bool checkValue (const juce::var& value, const juce::String& id);
    bool registerReference (const juce::var& parent, const juce::String& parentId, const juce::var& child, const juce::String& childId);
    bool mayGoOn() const { return shouldStop == nullptr || ! shouldStop(); }

    void showStatus (const juce::String&) const;

    /** As in "Reference: a -> a.b.c". Empty if no cycle was found. */
    juce::String getCycleText() const { return cycleText; }
    bool hasOverflowed() const noexcept { return overflow; }
    int getNumExaminedValues() const noexcept { return numExamined; }

private:
    struct Reference
    {
        juce::var parent, child;
        juce::String parentId;
    };

    bool checkChild (const juce::var& parent, const juce::String& parentId, const juce::var& child, const juce::String& childId);
    void addIfNew (Reference);

    /** Which value reaches which, directly or not. */
    std::vector<Reference> references;

    /** The same pairs by the identity of the objects and arrays, so that a deep value does not make the check crawl. */
    std::set<std::pair<const void*, const void*>> knownPairs;
    juce::String cycleText;
    int numExamined = 0, depth = 0;
    bool overflow = false;
};

/** An object that holds script values where a walk over properties and elements would not find them. */
class CyclicReferenceCheckBase
{
public:
    virtual ~CyclicReferenceCheckBase() = default;

    /** False when the check must end. */
    virtual bool runCycleCheck (CycleCheckContext&, const juce::String& id) = 0;
};
} // namespace vexa
