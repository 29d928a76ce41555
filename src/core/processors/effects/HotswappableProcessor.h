#pragma once

#include <juce_core/juce_core.h>

namespace vexa
{
class Processor;

/** Mixed into a module whose inner effect or network can be exchanged by id. */
class HotswappableProcessor
{
public:
    virtual ~HotswappableProcessor() = default;

    virtual bool setEffect (const juce::String& id, bool synchronously) = 0;
    virtual bool swap (HotswappableProcessor* other) = 0;
    virtual void clearEffect() { setEffect ({}, false); }

    /** The ids that setEffect() takes. */
    virtual juce::StringArray getModuleList() const = 0;

    /** The module whose attributes are those of the inner effect. */
    virtual Processor* getCurrentEffect() = 0;
    virtual juce::String getCurrentEffectId() const = 0;

    /** An array with an object for each parameter. */
    virtual juce::var getParameterProperties() const = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (HotswappableProcessor)
};
} // namespace vexa
