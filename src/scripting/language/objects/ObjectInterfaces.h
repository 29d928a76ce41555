#pragma once

#include <juce_core/juce_core.h>

// What a native object implements to take part in a piece of the language's syntax.
namespace vexa
{
/** object[index] */
class AssignableObject
{
public:
    /** Reads one element each time it is called. Empty once the object has gone. */
    struct IndexedValue
    {
        juce::var operator()() const { return object != nullptr ? object->getAssignedValue (index) : juce::var(); }

        juce::WeakReference<AssignableObject> object;
        int index = 0;
    };

    virtual ~AssignableObject() = default;

    virtual void assign (int index, const juce::var& value) = 0;
    virtual juce::var getAssignedValue (int index) const = 0;

    /** Turns what stands between the brackets into the index. */
    virtual int toIndex (const juce::var& subscript) const { return subscript; }

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (AssignableObject)
};

/** object.name */
class AssignableDotObject
{
public:
    virtual ~AssignableDotObject() = default;

    /** False refuses the assignment. */
    virtual bool assignDotProperty (const juce::Identifier& name, const juce::var& value) = 0;
    virtual juce::var getDotProperty (const juce::Identifier& name) const = 0;
};

/** { .bypass (object) ... } */
class BypassableObject
{
public:
    virtual ~BypassableObject() = default;

    virtual bool isBypassed() const = 0;
    virtual void setBypassedByScope (bool shouldBeBypassed) = 0;
    virtual void resendLastMessageAfterScope() = 0;
};

/** object << buffers, and object >> buffers */
class BufferProcessingObject
{
public:
    virtual ~BufferProcessingObject() = default;

    /** In place, on a buffer or an array of them. */
    virtual void processBuffers (const juce::var& buffers) = 0;
};

/** A set of named, indexed parameters. */
class ScriptParameterHandler
{
public:
    virtual ~ScriptParameterHandler() = default;

    virtual int getNumParameters() const = 0;
    virtual juce::Identifier getParameterId (int index) const = 0;

    /** -1 if there is none. */
    virtual int getParameterIndex (const juce::Identifier&) const = 0;

    virtual void setParameter (int index, float value) = 0;
    virtual float getParameter (int index) const = 0;
};
} // namespace vexa
