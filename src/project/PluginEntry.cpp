#include "frontend/FrontendProcessor.h"
#include "project/Halvane.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // A VST3 host on Linux makes its instances on a thread of its own while the wrapper's message thread runs, and that
    // thread's timers and messages must not meet an instance that is half made. On the message thread this holds nothing.
    const juce::MessageManagerLock messageThreadHeld;
    return new vexa::FrontendProcessor (project::describeProduct());
}
