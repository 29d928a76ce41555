#pragma once

#include <juce_core/juce_core.h>

namespace vexa
{
/** Named, numbered parameters that a scripted module passes off as its attributes: an interface's controls, or a network's. */
class ScriptParameterHandler
{
public:
    virtual ~ScriptParameterHandler() = default;

    virtual juce::Identifier getParameterId (int index) const = 0;

    /** -1 if there is no such parameter. */
    virtual int getParameterIndexForIdentifier (const juce::Identifier&) const = 0;
    virtual int getNumParameters() const = 0;
    virtual void setParameter (int index, float value) = 0;
    virtual float getParameter (int index) const = 0;
};
} // namespace vexa
