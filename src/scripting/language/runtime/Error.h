#pragma once

#include <juce_core/juce_core.h>

// Three things are thrown through a running script: an Error, a Breakpoint, and a plain String from native code.
namespace vexa::script
{
/** A place in a source text. */
struct SourceLocation
{
    struct LineAndColumn
    {
        int line = 1, column = 1;
    };

    LineAndColumn lineAndColumn() const;

    /** As in "Filters.js - Line 3, column 5". */
    juce::String locationText() const;

    /** A link for the console. An included file is named relative to the folder. */
    juce::String encodedLocation (const juce::String& ownerId, const juce::File& folder) const;

    /** The name under which an editor finds this text: a callback's, or an included file's. */
    juce::String callbackNameOfLocation() const;

    /** Throws an Error at this place. */
    [[noreturn]] void raise (const juce::String& message) const;

    juce::String program;

    /** Empty for the host's own text. A name with "()" in it is a callback's. */
    juce::String externalFile;

    /** In bytes. */
    int characterIndex = 0;
};

struct Breakpoint
{
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** On the thread that ran the script. */
        virtual void onBreakpointHit (int breakpointIndex) = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    juce::Identifier snippetName;
    int line = 1, column = 1, characterIndex = 0, index = 0;
    juce::String externalLocation;

    /** The variables of the innermost function that it was thrown through. */
    juce::DynamicObject::Ptr localScope;
};

struct Error
{
    static Error fromLocation (const SourceLocation&, const juce::String& message);
    static Error fromBreakpoint (const Breakpoint&);

    /** As in "Line 3, column 5", or "Filters.js (3)". */
    juce::String locationText() const;

    int characterIndex = -1, line = 1, column = 1;
    juce::String message, externalLocation;
};
} // namespace vexa::script
