#pragma once

#include <array>
#include <csignal>

namespace wav
{
/** While it lives, a request to stop the program (Ctrl-C, or a signal to end it) is taken as a request to stop what it
    is doing as the user would: a render or a stretch then ends as a failure does, with no file of its own left behind,
    and a window closes as when the user closes it. Ask wasRequested() from time to time. */
class StopRequests
{
public:
    StopRequests()
    {
        requested = 0;

        for (size_t i = 0; i < signals.size(); ++i)
            previous[i] = std::signal (signals[i], &request);
    }

    ~StopRequests()
    {
        for (size_t i = 0; i < signals.size(); ++i)
            std::signal (signals[i], previous[i]);
    }

    StopRequests (const StopRequests&) = delete;
    StopRequests& operator= (const StopRequests&) = delete;

    static bool wasRequested() noexcept { return requested != 0; }

private:
    static void request (int) { requested = 1; }

#ifdef SIGHUP
    static constexpr std::array signals { SIGINT, SIGTERM, SIGHUP };
#else
    static constexpr std::array signals { SIGINT, SIGTERM };
#endif

    std::array<void (*) (int), signals.size()> previous {};
    static inline volatile std::sig_atomic_t requested = 0;
};
} // namespace wav
