/*
 * Records a run in two halves. The logging methods, on whichever thread has something to tell,
 * hand an entry to push(), which stamps and queues it. flush(), which runs at the start and end of
 * a run and on the timer between, empties the queue into a batch, merges and sorts it, appends it
 * to the file and counts the errors that finally make isActive() false. Performance checks find
 * the logger through findActive() and report through addTiming(). Stack traces travel beside the
 * queue, in two strings under one spin lock.
 */
#include "core/services/log/DebugLogger.h"

#include "base/platform/Platform.h"
#include "base/threads/ThreadTokenQueue.h"
#include "core/controller/HostLink.h"
#include "core/controller/MainController.h"
#include "core/controller/files/ProjectHandler.h"
#include "core/processors/synths/ModulatorSynthChain.h"

namespace vexa
{
namespace
{
using Kind = LogEntry::Kind;

// The two spaces before the newline are Markdown's line break. A value of 8 for "CPU cores" gives
// "CPU cores: **8**".
juce::String line (const juce::String& name, const juce::var& value) { return name + ": **" + value.toString() + "**  \n"; }

// Null for no processor and for any wrapper not listed, and the specification then leaves out its
// format line.
const char* getNamedFormat (const juce::AudioProcessor* processor)
{
    switch (processor != nullptr ? processor->wrapperType : juce::AudioProcessor::wrapperType_Undefined)
    {
        case juce::AudioProcessor::wrapperType_AudioUnit: return "AU";
        case juce::AudioProcessor::wrapperType_AAX: return "AAX";
        case juce::AudioProcessor::wrapperType_VST: return "VST";
        default: return nullptr;
    }
}
} // namespace

DebugLogger& MainController::getDebugLogger() { return getService<DebugLogger>(); }

DebugLogger::ScopedPerformanceCheck::ScopedPerformanceCheck (const Processor* measured, LogLocation where) noexcept
    : processor (const_cast<Processor*> (measured)),
      location (where),
      logger (measured != nullptr ? findActive (*measured->getMainController()) : nullptr)
{
    // A check begun while nothing is logged times nothing: timed from 0, it would warn of the whole time since the start.
    if (logger == nullptr)
        return;

    // One location warns at a time, or every scope round a slow one would too. It may again when it is next measured.
    logger->lastWarnedLocation.compare_exchange_strong (where, LogLocation::Empty);
    // The first brackets load the function pointer from the atomic, the second call it.
    startMs = logger->clock.load()();
}

// Activity is checked again, since the run may have ended or reached its error limit within the
// scope. The logger is held by a plain pointer, so it must outlive the check.
DebugLogger::ScopedPerformanceCheck::~ScopedPerformanceCheck()
{
    if (auto* measured = processor.get(); measured != nullptr && logger != nullptr && logger->isActive())
        logger->addTiming (*measured, location, logger->clock.load()() - startMs);
}

//==============================================================================
DebugLogger::DebugLogger (MainController* owner) : controller (*owner), entries (std::make_unique<ThreadTokenQueue<LogEntry>> (1024)) {}

// Defaulted here and not in the header, where the queue is only declared: the unique_ptr needs the
// complete type to delete it.
DebugLogger::~DebugLogger() = default;

DebugLogger* DebugLogger::findActive (const MainController& controller) noexcept
{
    auto* logger = controller.getServices().find<DebugLogger>();
    return logger != nullptr && logger->isActive() ? logger : nullptr;
}

juce::File DebugLogger::getLogFolder()
{
    const auto folder = ProjectHandler::getSharedAppDataDirectory().getChildFile ("Logs");
    // Does no harm if the folder exists, and brings it back if it was deleted since the last call.
    folder.createDirectory();
    return folder;
}

void DebugLogger::showLogFolder() { platform::revealFile (getLogFolder()); }

void DebugLogger::startLogging()
{
    // If the name is taken, a number in brackets is added, as in "Debuglog (2).txt", so an earlier
    // run's file is kept.
    logFile = getLogFolder().getChildFile ("Debuglog.txt").getNonexistentSibling (true);
    logFile.appendText (getHeader() + getSystemSpecification(), false, false, nullptr);

    errorCount = callbackIndex = 0;
    // No real setting equals -1, so the run's first callback logs both the sample rate and the
    // block size.
    lastSampleRate = lastBlockSize = -1;
    startTimeMs = juce::Time::getMillisecondCounterHiRes();
    // Set after the counters and the start time: from here on other threads push entries, which
    // read them.
    logging = true;

    // The messages from before the run may have filled the queue, which would cost the run its first entries.
    flush();

    startTimer (200);
    listeners.call ([] (Listener& listener) { listener.logStarted(); });
}

void DebugLogger::stopLogging()
{
    // Written now: left queued, the run's last entries would go into the next run's file, after its header.
    flush();
    // Cleared only after the flush, which does nothing without this flag.
    logging = false;
    stopTimer();
    listeners.call ([] (Listener& listener) { listener.logEnded(); });
}

juce::String DebugLogger::getHeader() const
{
    const auto& project = controller.getProjectInfo();
    return "# Debug Log file\n\n\n" + line ("Product", project.companyName + " - " + project.productName)
           + line ("Version", project.version) + line ("Time created", juce::Time::getCurrentTime().formatted ("%d.%B %Y - %H:%M:%S"))
           + "\n";
}

juce::String DebugLogger::getSystemSpecification() const
{
    using System = juce::SystemStats;
    const auto* format = getNamedFormat (controller.getHost().getAudioProcessor());

    return "## System specification\n\n" + line ("Device", System::getDeviceDescription()) + line ("User name", System::getLogonName())
           + line ("CPU vendor", System::getCpuVendor()) + line ("CPU cores", System::getNumCpus())
           + line ("CPU speed", System::getCpuSpeedInMegahertz()) + line ("Memory size", System::getMemorySizeInMegabytes())
           + line ("Page size", System::getPageSize()) + line ("OS", System::getOperatingSystemName() + " 64bit")
           + (format != nullptr ? line ("Plugin Format", format) : "") + line ("Host", juce::PluginHostType().getHostDescription())
           + line ("Host Path", juce::PluginHostType::getHostPath()) + line ("Process bit architecture", "64 bit")
           + line ("Sandboxed", System::isRunningInAppExtensionSandbox() ? " Yes" : " No") + "\n";
}

void DebugLogger::flush()
{
    // Entries stay queued between runs, which is how a message logged then reaches the next run's
    // file.
    if (! logging)
        return;

    std::vector<LogEntry> batch;

    for (LogEntry entry; entries->pop (entry);)
    {
        // The id is looked up only now, on the message thread. The reference is weak, so a
        // processor deleted since the push is simply skipped.
        if (auto* processor = entry.processor.get())
            entry.processorId = processor->getId();

        // A control's later change takes the place of its earlier one, so the control keeps its first place in the file.
        const auto isSuperseded = [&] (const LogEntry& older) { return older.kind == Kind::ParameterChange && older.label == entry.label; };
        const auto earlier = entry.kind == Kind::ParameterChange ? std::find_if (batch.begin(), batch.end(), isSuperseded) : batch.end();

        if (earlier != batch.end())
            *earlier = std::move (entry);
        else
            batch.push_back (std::move (entry));
    }

    // Groups the batch by kind and keeps the queue's order within each. The file is therefore in
    // order of time only within one kind of one batch.
    std::stable_sort (batch.begin(), batch.end(), [] (const LogEntry& a, const LogEntry& b) { return a.kind < b.kind; });
    juce::String text;
    auto numErrors = 0;

    for (const auto& entry : batch)
    {
        text << entry.toString() << "\r\n";
        // Messages, parameter changes and changed audio settings don't count towards the limit.
        numErrors += entry.kind == Kind::PerformanceWarning || entry.kind == Kind::Failure ? 1 : 0;

        // Taking the trace empties it, so that it is written once, after the first entry that asks
        // for one.
        if (const auto trace = entry.wantsStackTrace() ? takePendingStackTrace() : juce::String(); trace.isNotEmpty())
            text << "#### Stack back trace\r\n\r\n```\r\n" << trace << "```\r\n\r\n";
    }

    if (text.isNotEmpty())
        logFile.appendText (text, false, false, nullptr);

    // Called once for a flush, however many errors it wrote.
    if (numErrors > 0)
        listeners.call ([] (Listener& listener) { listener.errorsLogged(); });

    // The limit takes effect between flushes. With 190 errors so far and 30 in this batch, all 30
    // are written, and isActive() is false from 220 on.
    errorCount += numErrors;
}

//==============================================================================
void DebugLogger::push (LogEntry entry, const Processor* processor, int callbackOffset) noexcept
{
    entry.processor = const_cast<Processor*> (processor);

    entry.callbackIndex = callbackIndex + callbackOffset;
    // Seconds since the run began, from two readings in milliseconds.
    entry.timestamp = (juce::Time::getMillisecondCounterHiRes() - startTimeMs) * 0.001;
    // Doesn't wait for room: when the queue is full, the entry is lost, and the calling thread
    // goes on.
    entries->tryPush (std::move (entry));
}

void DebugLogger::logMessage (const juce::String& message) { push ({ .kind = Kind::StringMessage, .value = message }); }

// Takes changes on a front interface only. The entry carries no processor, and its label is what
// flush() compares to find an earlier change of the same control.
void DebugLogger::logParameterChange (const Processor* interface, const juce::Identifier& controlId, const juce::var& value)
{
    // An object may change, or go, before the flush reads it.
    if (isActive() && interface != nullptr && interface->isFrontInterface())
        push ({ .kind = Kind::ParameterChange,
                .label = controlId.toString(),
                .value = value.isObject() ? juce::var (value.toString()) : value });
}

void DebugLogger::logFailure (const Processor* processor, LogLocation location, bool condition, double value) noexcept
{
    if (isActive() && ! condition)
        push ({ .kind = Kind::Failure, .failure = FailureType::Assertion, .location = location, .value = value }, processor);
}

void DebugLogger::checkAudioSettings (double sampleRate, int blockSize) noexcept
{
    if (! isActive())
        return;

    // Entries are stamped with this count, so it has to rise before the settings are compared.
    ++callbackIndex;

    const auto logChange = [this] (FailureType type, double before, double now)
    {
        if (before != now)
            push ({ .kind = Kind::AudioSettingChange,
                    .failure = type,
                    .location = LogLocation::MainRenderCallback,
                    .value = now,
                    .oldValue = before });
    };

    // The exchange stores the new value as it returns the old one, so a change is logged once and
    // not again in each later callback.
    logChange (FailureType::SampleRateChange, lastSampleRate.exchange (sampleRate), sampleRate);
    logChange (FailureType::BufferSizeChange, lastBlockSize.exchange (blockSize), blockSize);
}

void DebugLogger::setLockStackTrace (const juce::String& trace)
{
    const std::scoped_lock guard (traceLock);
    lockStackTrace = trace;
}

juce::String DebugLogger::takePendingStackTrace()
{
    const std::scoped_lock guard (traceLock);
    // Leaves an empty string behind, which lets checkAudioLock() keep the next trace.
    return std::exchange (pendingStackTrace, {});
}

void DebugLogger::checkAudioLock (const juce::CriticalSection& lock) noexcept
{
    // Only a probe: the temporary gives the lock back at once. A juce::CriticalSection is
    // re-entrant, so a thread that already holds it passes.
    if (! isActive() || juce::ScopedTryLock (lock).isLocked())
        return;

    // The trace of the lock as it is held now: one that the message thread takes later is not the one waited for.
    if (const std::unique_lock guard (traceLock, std::try_to_lock); guard && pendingStackTrace.isEmpty())
        pendingStackTrace = lockStackTrace;

    push ({ .kind = Kind::Failure, .failure = FailureType::PriorityInversion, .location = LogLocation::MainRenderCallback }, nullptr, -1);
}

void DebugLogger::checkPriorityInversion (SpinLock& lock, const Processor* processor, const juce::String& label) noexcept
{
    // The temporary lock ends with the condition, so the lock is free again before anything else
    // runs.
    if (isActive() && ! std::unique_lock (lock, std::try_to_lock))
        push ({ .kind = Kind::Failure,
                .failure = FailureType::PriorityInversion,
                .location = LogLocation::DspInstanceRendering,
                .label = label },
              processor);
}

bool DebugLogger::checkSampleData (const Processor* processor, LogLocation location, bool isLeftChannel, std::span<const float> samples,
                                   const juce::String& label) noexcept
{
    constexpr auto limit = 32.0f;
    // While nothing is logged the samples aren't read, and the count of 0 makes the method return
    // true.
    const auto numBad =
        isActive() ? std::count_if (samples.begin(), samples.end(), [] (float sample) { return std::abs (sample) > limit; }) : 0;

    if (numBad == 0)
        return true;

    using enum FailureType;
    // Reached only with a bad sample, so the span isn't empty and one end of the range lies beyond
    // the limit.
    const auto range = juce::FloatVectorOperations::findMinAndMax (samples.data(), samples.size());

    // One bad sample is a click, more are a burst. The value is the lowest sample if that is below
    // -32, and else the highest: with -40 and 50 in the block, -40 is logged.
    push ({ .kind = Kind::Failure,
            .failure = numBad == 1 ? (isLeftChannel ? ClickLeft : ClickRight) : (isLeftChannel ? BurstLeft : BurstRight),
            .location = location,
            .label = label,
            .value = range.getStart() < -limit ? range.getStart() : range.getEnd() },
          processor);
    return false;
}

void DebugLogger::addTiming (const Processor& processor, LogLocation location, double milliseconds) noexcept
{
    // Held just for the sum and the count, which scopes on several threads may add to. It is
    // released before the slower work below.
    std::unique_lock guard (timingLock);
    auto& timing = timings[(size_t) location];
    const auto averageMs = (timing.totalMs += milliseconds) / ++timing.numChecks;
    guard.unlock();

    // The time that a block lasts: 480 samples at 48000 Hz are 10 ms. A location with a share of
    // 0.2 then warns above 4 ms at level 1, and above 2 ms at level 2.
    const auto blockMs = processor.getLargestBlockSize() * 1000.0 / processor.getSampleRate();
    const auto limit = getAllowedShare (location) * (warningLevel == 0 ? 3.0 : warningLevel == 1 ? 2.0 : 1.0);

    // The time is compared first, so that only a slow scope claims the warning. The claim succeeds
    // only from Empty, and holds until a new check begins at the same location.
    if (auto none = LogLocation::Empty; milliseconds > limit * blockMs && lastWarnedLocation.compare_exchange_strong (none, location))
        push ({ .kind = Kind::PerformanceWarning,
                .location = location,
                .limit = limit,
                .average = 100.0 * averageMs / blockMs,
                .peak = 100.0 * milliseconds / blockMs,
                .voiceAmount = controller.getMainSynthChain()->getNumActiveVoices() },
              &processor);
}
} // namespace vexa
