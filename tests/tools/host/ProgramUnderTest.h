#pragma once

#include <juce_core/juce_core.h>

#include <csignal>

namespace host
{
/** The host program beside the test's own, started through a shell that first tells the number the program takes over,
    so that a test can signal it as a terminal would. It is killed if it still runs when this goes. */
class ProgramUnderTest
{
public:
    ~ProgramUnderTest()
    {
        if (process.isRunning())
            process.kill();
    }

    /** Runs the program with these arguments; false if it could not be started. */
    bool start (const juce::StringArray& arguments)
    {
        const auto program = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("halvane-host");
        juce::StringArray command { "sh", "-c", "echo $$ && exec \"$0\" \"$@\"", program.getFullPathName() };
        command.addArray (arguments);

        if (! process.start (command))
            return false;

        for (char digit = 0; process.readProcessOutput (&digit, 1) == 1 && digit != '\n';)
            pid += juce::String::charToString (digit);

        return true;
    }

    /** Sends it a signal; nothing if its number is not known, since 0 would signal the test's own process group. */
    void signal (int number) const
    {
        if (const auto id = pid.getIntValue(); id > 0)
            ::kill ((pid_t) id, number);
    }

    /** Its output and its exit, past the number that the shell told. */
    juce::ChildProcess process;

private:
    juce::String pid;
};
} // namespace host
