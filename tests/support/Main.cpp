#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <dlfcn.h>
#include <iostream>

namespace
{
/** Turns a failed JUCE assertion into a failure of the running test. */
class AssertionReporter : public juce::Logger
{
public:
    AssertionReporter() { setCurrentLogger (this); }
    ~AssertionReporter() override { setCurrentLogger (nullptr); }

private:
    void logMessage (const juce::String& message) override
    {
        if (message.startsWith ("JUCE Assertion failure"))
            ADD_FAILURE() << message << "\n" << juce::SystemStats::getStackBacktrace();
        else
            std::cerr << message << std::endl;
    }
};
} // namespace

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);

    // JUCE unloads these as it shuts down, and what their globals point to would then count as leaked.
    for (auto* library : { "libX11.so.6", "libXext.so.6", "libXcursor.so.1", "libXinerama.so.1", "libXrandr.so.2", "libXrender.so.1" })
        dlopen (library, RTLD_NOW | RTLD_NODELETE);

    const vexa::test::TemporaryHome home;
    const juce::ScopedJuceInitialiser_GUI messageThread;
    const AssertionReporter reporter;

    return RUN_ALL_TESTS();
}
