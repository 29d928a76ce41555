/*
 * Holds a program back, except on Windows, until its output pipe has a reader, by retrying a
 * non-blocking open and looking for a stop request before each try. The handle that results is
 * closed with the object.
 */
#include "wav/PipeReader.h"

#include "wav/StopRequests.h"

#include <chrono>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <thread>

#if ! JUCE_WINDOWS
#include <fcntl.h>
#include <unistd.h>
#endif

namespace wav
{
PipeReader::PipeReader ([[maybe_unused]] const juce::File& output, [[maybe_unused]] const juce::String& programName)
{
#if ! JUCE_WINDOWS
    const auto path = output.getFullPathName();
    std::error_code error;

    // The status call follows links, so a link to a pipe counts as one. With the error code, a
    // path that doesn't exist gives false instead of throwing.
    if (! std::filesystem::is_fifo (std::filesystem::status (path.toStdString(), error)))
        return;

    for (bool told = false;; told = true)
    {
        if (StopRequests::wasRequested())
            throw std::runtime_error (("stopped while " + path + " waited for a program to read it; nothing was written").toStdString());

        // Without a reader, this fails at once, where a plain open would wait. Any other failure is the writer's to tell.
        if (handle = open (path.toRawUTF8(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); handle >= 0 || (errno != ENXIO && errno != EINTR))
            return;

        if (! told)
            std::cerr << programName << ": waiting for a program to read " << path << " (Ctrl-C stops)" << std::endl;

        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
#endif
}

PipeReader::~PipeReader()
{
#if ! JUCE_WINDOWS
    if (handle >= 0)
        close (handle);
#endif
}
} // namespace wav
