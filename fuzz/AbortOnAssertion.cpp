// A failed JUCE assertion in a fuzz target means that outside input got further than it should have. Stopping there
// makes libFuzzer keep the input, and fails the replay of a kept corpus.

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <iostream>

namespace
{
class AbortingLogger final : public juce::Logger
{
    void logMessage (const juce::String& message) override
    {
        std::cerr << message << std::endl;

        // libFuzzer ends the program without shutting JUCE down, so these complain then of what the library still holds.
        // A replay prints them all the same, and its test fails on the text.
        const auto atExit = message.contains ("juce_LeakedObjectDetector.h") || message.contains ("juce_Singleton.h");

        if (message.startsWith ("JUCE Assertion failure") && ! atExit)
        {
            std::cerr << juce::SystemStats::getStackBacktrace() << std::endl;
            std::abort();
        }
    }
};

// Never destroyed: JUCE may still log while the program's statics are torn down.
[[maybe_unused]] const bool installed = []
{
    juce::Logger::setCurrentLogger (new AbortingLogger());
    return true;
}();
} // namespace
