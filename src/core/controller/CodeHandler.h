#pragma once

#include "base/async/LockfreeAsyncUpdater.h"
#include "base/async/SafeChangeBroadcaster.h"
#include "base/threads/ThreadTokenQueue.h"
#include "core/controller/MainController.h"
#include "core/processors/Processor.h"

#include <deque>

namespace vexa
{
/** The console. It keeps the latest lines, and sends a change message when there are new ones. */
class MainController::CodeHandler : public SafeChangeBroadcaster, private LockfreeAsyncUpdater
{
public:
    enum class Level
    {
        Information = 0,
        Error = 1
    };

    struct ConsoleMessage
    {
        Level level = Level::Information;
        juce::WeakReference<Processor> processor;
        juce::String text;
    };

    static constexpr int maxNumMessages = 8192;

    /** Any thread, without locking. The line is dropped if the message thread is that many lines behind. */
    void writeToConsole (const juce::String& text, Level = Level::Information, const Processor* = nullptr);

    /** Any thread. Forgets what was written before this call. */
    void requestClear();

    /** Message thread. Oldest first, and with everything that has been written so far. */
    const std::deque<ConsoleMessage>& getHistory();

private:
    void handleAsyncUpdate() override;
    void drainQueue();

    ThreadTokenQueue<std::optional<ConsoleMessage>> queue { maxNumMessages }; // an empty element clears
    std::deque<ConsoleMessage> history;
};
} // namespace vexa
