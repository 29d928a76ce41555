#pragma once

#include <juce_core/juce_core.h>

namespace vexa
{
/** Something that is told of errors by objects that hold it only weakly, and drop the texts once it has gone. */
class WeakErrorHandler
{
public:
    virtual ~WeakErrorHandler() = default;

    /** On the thread of whoever found the error, which may be a network thread of its own. */
    virtual void handleErrorMessage (const juce::String& error) = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (WeakErrorHandler)
};
} // namespace vexa
