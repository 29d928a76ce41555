#pragma once

#include <juce_core/juce_core.h>

namespace wav
{
/** Opening a pipe to write waits for a program to read it, and a request to stop would not end the wait: the system
    takes the call up again after the handler. Where the output is a pipe that nobody reads yet, this waits for a reader
    instead, and says so on the standard error, after the program's name, and it holds the pipe open until it goes, so
    that the reader does not find the pipe's end before the file is written into it. Throws std::runtime_error if the
    user stops the program meanwhile, which asks for a StopRequests that lives. */
class PipeReader
{
public:
    PipeReader (const juce::File& output, const juce::String& programName);
    ~PipeReader();

    PipeReader (const PipeReader&) = delete;
    PipeReader& operator= (const PipeReader&) = delete;

private:
    int handle = -1;
};
} // namespace wav
