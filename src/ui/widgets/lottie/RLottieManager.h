#pragma once

#include <juce_core/juce_core.h>

namespace vexa
{
/** The gate to the animation library, one for each plug-in instance. An animation frees what the library made for it only
    while its gate still stands. For the message thread.
*/
class RLottieManager
{
public:
    virtual ~RLottieManager() = default;

    /** The library is part of the plug-in, so this always succeeds. */
    juce::Result init();

    /** Empty once init() has succeeded. Any other text means that the library cannot be used. */
    const juce::String& getInitError() const noexcept { return initError; }

    /** Where a library shipped on its own would be found. Never read, since the library is linked in. */
    virtual juce::File getLibraryFolder() const = 0;

private:
    juce::String initError { "This Manager is not initialised. Call init() before using it" };

    JUCE_DECLARE_WEAK_REFERENCEABLE (RLottieManager)
};
} // namespace vexa
