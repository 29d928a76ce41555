#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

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

    const vexa::test::TemporaryHome home;
    const juce::ScopedJuceInitialiser_GUI messageThread;
    const AssertionReporter reporter;

    return RUN_ALL_TESTS();
}
