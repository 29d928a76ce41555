#pragma once

#include "base/containers/WeakListenerList.h"
#include "core/services/log/LogEntry.h"

#include <juce_events/juce_events.h>

#include <span>

namespace vexa
{
class MainController;

template <typename>
class ThreadTokenQueue;

/** Records one run of the plug-in, with its overloads, bad samples and parameter changes, for a user to send in.

    Any thread may log, the audio thread without locking or allocating: entries wait in a queue of fixed size, which the
    message thread writes out five times a second. A run stops taking entries after 200 errors.
*/
class DebugLogger final : private juce::Timer
{
public:
    /** Called on the message thread. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        virtual void logStarted() {}
        virtual void logEnded() {}
        virtual void errorsLogged() {}

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    /** Warns when its scope takes more than the location's share of a block. Next to free while nothing is logged.
        A processor deleted before the scope ends leaves no trace. */
    class ScopedPerformanceCheck
    {
    public:
        ScopedPerformanceCheck (const Processor*, LogLocation) noexcept;
        ~ScopedPerformanceCheck();

    private:
        // A processor makes the shared part of its weak references when it is built, so none is allocated here.
        const juce::WeakReference<Processor> processor;
        const LogLocation location;
        DebugLogger* const logger;
        double startMs = 0.0;

        JUCE_DECLARE_NON_COPYABLE (ScopedPerformanceCheck)
    };

    explicit DebugLogger (MainController*);
    ~DebugLogger() override;

    /** The controller's logger while it takes entries, and else null. Safe on the audio thread, since it makes none. */
    static DebugLogger* findActive (const MainController&) noexcept;

    /** Message thread. Each run has a new file. */
    void startLogging();
    void stopLogging();
    void toggleLogging() { isActive() ? stopLogging() : startLogging(); }
    bool isLogging() const noexcept { return logging; }
    bool isActive() const noexcept { return logging && errorCount < maxNumErrors; }

    /** Writes what is queued now, instead of at the next tick. Message thread. */
    void flush();

    juce::File getLogFile() const { return logFile; }
    static juce::File getLogFolder();
    static void showLogFolder();

    /** What a ScopedPerformanceCheck reads the time from, in milliseconds: at first the high-resolution counter. Any
        thread may read it while logging runs, the audio thread too. */
    using Clock = double (*)() noexcept;
    void setClock (Clock newClock) noexcept { clock = newClock; }

    /** 0 allows three times a location's share, 1 twice, and anything else the share itself. */
    void setWarningLevel (int level) noexcept { warningLevel = level; }
    int getWarningLevel() const noexcept { return warningLevel; }

    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    //==============================================================================
    /** The only entries that are also taken between runs, up to a limit, for the next run to write. */
    void logMessage (const juce::String&);

    /** A flush writes only the last change of each control. */
    void logParameterChange (const Processor* interface, const juce::Identifier& controlId, const juce::var& value);

    /** Logs if the condition is false. */
    void logFailure (const Processor*, LogLocation, bool condition, double value = 0.0) noexcept;

    /** Once for each audio callback. */
    void checkAudioSettings (double sampleRate, int blockSize) noexcept;

    /** These two log if the audio thread could not have the lock. */
    void checkAudioLock (const juce::CriticalSection&) noexcept;
    void checkPriorityInversion (SpinLock&, const Processor*, const juce::String& label) noexcept;

    /** Logs, and returns false, if a sample lies beyond 32. */
    bool checkSampleData (const Processor*, LogLocation, bool isLeftChannel, std::span<const float>,
                          const juce::String& label = {}) noexcept;

    /** Where the message thread took the audio lock last. A priority inversion takes a copy of it, which is written
        after the next entry that asks for a trace. Message thread. */
    void setLockStackTrace (const juce::String& trace);

private:
    static constexpr int maxNumErrors = 200;

    struct Timing
    {
        double totalMs = 0.0;
        int numChecks = 0;
    };

    void timerCallback() override { flush(); }
    juce::String takePendingStackTrace();
    void push (LogEntry, const Processor* = nullptr, int callbackOffset = 0) noexcept;
    void addTiming (const Processor&, LogLocation, double milliseconds) noexcept;
    juce::String getHeader() const;
    juce::String getSystemSpecification() const;

    MainController& controller;
    const std::unique_ptr<ThreadTokenQueue<LogEntry>> entries;
    WeakListenerList<Listener> listeners;
    juce::File logFile;

    // The audio thread only tries the lock, and copies the trace only into an empty one, so that it never frees one.
    SpinLock traceLock;
    juce::String lockStackTrace, pendingStackTrace;

    std::atomic<bool> logging { false };
    std::atomic<int> errorCount { 0 }, callbackIndex { 0 }, lastBlockSize { -1 }, warningLevel { 2 };
    std::atomic<double> lastSampleRate { -1.0 }, startTimeMs { 0.0 };
    std::atomic<LogLocation> lastWarnedLocation { LogLocation::Empty };
    std::atomic<Clock> clock { [] () noexcept { return juce::Time::getMillisecondCounterHiRes(); } };

    // These and lastWarnedLocation are each logger's own: shared by the instances in the process, one's blocks would go
    // into another's averages, and a warning of one would hold the other's back.
    SpinLock timingLock;
    std::array<Timing, (size_t) LogLocation::numLocations> timings {};
};
} // namespace vexa
