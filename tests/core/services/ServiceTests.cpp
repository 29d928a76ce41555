/*
 * Exercises the debug logger, the offline audio renderer and the raw interface processor against a
 * small processor tree whose gain effect the tests inspect. Logger tests start a run, feed it
 * checks, failures or messages, and read the file back as text. Renderer tests start a render in
 * the background, pump messages, and learn of its end through an atomic progress value. While a
 * live audio callback may be writing to the effect, its recorded events are read under the audio
 * lock. Raw interface tests call the UI updater's timer by hand, so that queued values and events
 * arrive at a known point.
 */
#include "core/controller/ControllerFixture.h"
#include "core/processors/TreeFixture.h"
#include "core/services/AudioRendererBase.h"
#include "core/services/log/DebugLogger.h"
#include "core/services/raw/MainProcessor.h"
#include "support/AllocationGuard.h"
#include "support/MessageLoop.h"

#include <mutex>
#include <optional>
#include <thread>

namespace vexa::test
{
namespace
{
using ::testing::HasSubstr;

// Sets 44100 Hz and blocks of 512 samples, which the expected numbers below rest on unless a test
// sets its own. A note at sample 600, for example, falls into the second block at 600 - 512 = 88.
struct Services : TreeFixture
{
    Services() { controller.setBufferSpecifications (44100.0, 512); }

    std::string readLog()
    {
        // Entries wait in the logger until they are written, so the flush must come before the
        // read. Each call of readLog is therefore also a moment of writing, which the deletion and
        // listener tests depend on.
        controller.getDebugLogger().flush();
        return controller.getDebugLogger().getLogFile().loadFileAsString().toStdString();
    }

    GainEffect& effect = addGain ("Level");
};

// Renders a single note that starts at sample 600 and ends at `length`. The last event decides how
// long the result is: a note-off at 1000 gives 1000 samples.
struct Renderer final : AudioRendererBase
{
    Renderer (MainController& controller, int length) : AudioRendererBase (&controller)
    {
        eventBuffers.push_back (bufferOf ({ noteOn (60, 600), noteOff (60, length) }));
        // The start belongs in the constructor's body, where the members are already initialised,
        // because reportProgress may be called from the render thread from here on.
        EXPECT_TRUE (prepareAndStart());
    }

    // The render has to stop here and not in the base class's destructor, which runs when `result`
    // and `lastProgress` are already gone and could no longer take a report.
    ~Renderer() override { stop(); }

    void reportProgress (bool finished, double progress) override
    {
        // The buffer is stored before the atomic below is set, so whoever has read 2.0 from
        // lastProgress can also read `result`. Giving the end a value of its own keeps it apart
        // from a high progress that is reported while the buffer is not there yet.
        if (finished)
            result = channelBuffers.at (1);

        lastProgress = finished ? 2.0 : progress;
    }

    VariantBuffer::Ptr result;
    // Starts below zero so that a test can tell "no report yet" from a first report of 0.0.
    std::atomic<double> lastProgress { -1.0 };
};
} // namespace

// A message logged before the run is kept and written with callback index 0, whereas a failure
// from before the run is dropped, so no "Assertion" may appear in the file.
TEST_F (Services, ALoggingRunWritesItsHeaderAndEntries)
{
    auto& logger = controller.getDebugLogger();
    logger.logMessage ("Before the run");
    logger.logFailure (&effect, LogLocation::SampleStart, false);
    logger.startLogging();
    controller.render (512);

    {
        // Ends with the inner block, so the string work of readLog stays outside it. The
        // performance check is declared later and is destroyed first, which puts its measuring and
        // reporting under the guard too.
        const AllocationGuard guard;
        // A magnitude of exactly 32 still passes. The -40 in the next call fails and is written
        // with its sign and three decimals, under the heading for the right channel, which `false`
        // selects.
        EXPECT_TRUE (logger.checkSampleData (&effect, LogLocation::SynthRendering, true, std::array { 32.0f, -32.0f }));
        EXPECT_FALSE (logger.checkSampleData (&effect, LogLocation::SynthRendering, false, std::array { 0.0f, -40.0f }));

        // This location has no share of the block, so any time at all is too much.
        const DebugLogger::ScopedPerformanceCheck check (&effect, LogLocation::AddOneSample);

        // Spins until the clock shows another value, since two equal readings would give an
        // elapsed time of zero, which does not exceed a share of zero.
        for (const auto start = juce::Time::getMillisecondCounterHiRes(); juce::Time::getMillisecondCounterHiRes() == start;)
            continue;
    }

    const auto log = readLog();
    EXPECT_THAT (log, testing::StartsWith ("# Debug Log file\n\n\nProduct: **Tests - "));
    EXPECT_THAT (log, testing::Not (HasSubstr ("Assertion")));

    // The old sample rate of -1 stands for "none seen yet": the first rendered block of a run
    // reports the current 44100 as a change.
    for (const auto* entry :
         { "## System specification", "Before the run(CI: `0`)  \r\n", "- Old: **-1**  \n- New: **44100**  \n", "### ClickRight\n",
           "- Location: `Level::SynthRendering`  \n- AdditionalInfo: **-40.000**  \n", "### PerformanceWarning" })
        EXPECT_THAT (log, HasSubstr (entry));
}

// Far more failures than the limit are sent, and the run has to end by itself, without
// stopLogging. The end comes while messages are dispatched, hence the pumping. Toggling an
// inactive logger starts a new run, and that run must not write into the first one's file.
TEST_F (Services, TheLogStopsAt200ErrorsAndTheNextRunHasANewFile)
{
    auto& logger = controller.getDebugLogger();
    logger.startLogging();
    const auto first = logger.getLogFile();

    for (int i = 0; i < 5000; ++i)
        logger.logFailure (nullptr, LogLocation::Empty, false);

    EXPECT_TRUE (pumpUntil ([&] { return ! logger.isActive(); }));
    logger.toggleLogging();
    EXPECT_TRUE (logger.isActive());
    EXPECT_NE (logger.getLogFile(), first);
}

// If the 5000 early messages used up the room for waiting entries, the setting change logged right
// after the start would be lost.
TEST_F (Services, MessagesFromBeforeARunDoNotCrowdOutItsFirstEntries)
{
    auto& logger = controller.getDebugLogger();

    for (int i = 0; i < 5000; ++i)
        logger.logMessage ("early");

    logger.startLogging();
    logger.checkAudioSettings (48000.0, 64);
    // There is no readLog here, so stopping must itself write what is still waiting before the
    // file is read.
    logger.stopLogging();
    EXPECT_TRUE (logger.getLogFile().loadFileAsString().contains ("- New: **48000**"));
}

TEST_F (Services, APerformanceCheckWarnsBeyondItsLevelsShareAndForgetsAProcessorThatWent)
{
    // Static, so that the clock function can read it without a capture, and so that it outlives
    // the logger, which belongs to the fixture and is destroyed after this body.
    static std::atomic<double> now { 0.0 };
    auto& logger = controller.getDebugLogger();
    logger.setClock ([] () noexcept { return now.load(); });
    logger.startLogging();

    // With 512 samples at 44100 Hz this is about 11.6 ms. The fake clock is moved in fractions of
    // it, so the percentages in the log do not depend on the machine's speed.
    const auto blockMs = effect.getLargestBlockSize() * 1000.0 / effect.getSampleRate();
    ASSERT_GT (blockMs, 0.0);

    // Three quarters of a block, where the location's share is three tenths.
    const auto measure = [&] (const Processor* processor, int level)
    {
        // The level scales the share of 30%: level 0 allows 90%, level 1 allows 60% and level 2
        // allows 30%. A constant load of 75% therefore passes at level 0 and warns at levels 1 and
        // 2.
        logger.setWarningLevel (level);
        const DebugLogger::ScopedPerformanceCheck check (processor, LogLocation::MasterEffectRendering);
        // The time passes while `check` is alive. It is destroyed when the lambda returns, and
        // that is when the load is worked out.
        now = now + 0.75 * blockMs;
    };

    const auto countWarnings = [&]
    {
        const juce::String log (readLog()), heading ("### PerformanceWarning");
        // Counts headings by how much shorter the text gets without them: the heading has 22
        // characters, so a loss of 44 means two warnings.
        return (log.length() - log.replace (heading, "").length()) / heading.length();
    };

    measure (&effect, 0);
    EXPECT_EQ (countWarnings(), 0) << "level 0 allows three times the share";
    measure (&effect, 1);
    EXPECT_EQ (countWarnings(), 1);
    EXPECT_THAT (readLog(), HasSubstr ("- Limit: `60.0%` Avg: `75.00%`, Peak: `75.0%`"));

    auto temporary = std::make_unique<GainEffect> (&controller, "Temporary");
    // This entry is still waiting when the processor is deleted below. It must then be written
    // without the processor's name, as plain `SampleStart` and not `Temporary::SampleStart`.
    logger.logFailure (temporary.get(), LogLocation::SampleStart, false);

    {
        std::optional<DebugLogger::ScopedPerformanceCheck> check;
        check.emplace (temporary.get(), LogLocation::MasterEffectRendering);
        // The processor goes while its check is still running. When the check ends with this
        // block, ten block lengths later, it must not touch the processor, nor warn about it.
        temporary.reset();
        now = now + 10.0 * blockMs;
    }

    const auto afterDeletion = readLog();
    EXPECT_THAT (afterDeletion, HasSubstr ("- Location: `SampleStart`  \n")) << "its id goes with it";
    EXPECT_THAT (afterDeletion, ::testing::Not (HasSubstr ("Temporary")));
    EXPECT_EQ (countWarnings(), 1) << "neither a warning";

    measure (&effect, 2);
    EXPECT_EQ (countWarnings(), 2);
    // Had the deleted processor's ten blocks been counted, the peak would be 1000% and the average
    // far above 75%.
    EXPECT_THAT (readLog(), HasSubstr ("- Limit: `30.0%` Avg: `75.00%`, Peak: `75.0%`")) << "nor a count in the average";
}

// The message thread notes where it takes the audio lock; an audio callback that finds the lock taken has that place written.
TEST_F (Services, AnAudioCallbackThatFindsTheLockTakenLogsAnInversionWithTheLockersPlace)
{
    // Collects the notifications in one string, so a single comparison covers their number and
    // their order.
    struct Listener final : DebugLogger::Listener
    {
        void logStarted() override { calls += "started "; }
        void logEnded() override { calls += "ended"; }
        void errorsLogged() override { calls += "errors "; }

        juce::String calls;
    };

    auto& logger = controller.getDebugLogger();
    Listener listener;
    logger.addListener (&listener);
    logger.startLogging();
    logger.checkAudioSettings (44100.0, 512);

    juce::CriticalSection audioLock;
    logger.checkAudioLock (audioLock);
    EXPECT_THAT (readLog(), ::testing::Not (HasSubstr ("PriorityInversion"))) << "a free lock is no inversion";
    // The changed audio settings are no errors, so writing them does not call errorsLogged.
    EXPECT_EQ (listener.calls, "started ");

    logger.setLockStackTrace ("where the lock was taken\n");
    std::atomic<bool> held { false }, mayRelease { false };
    // Another thread has to hold the lock, because a juce::CriticalSection is re-entrant: this
    // thread could enter a lock of its own again, and no inversion would be found.
    std::thread holder ([&]
    {
        const juce::ScopedLock guard (audioLock);
        held = true;

        while (! mayRelease)
            std::this_thread::yield();
    });

    // Without this wait the check could come before the holder has entered the lock and find it
    // free.
    while (! held)
        std::this_thread::yield();

    // The second audio callback since the start, which is why the entry carries callback index 1.
    logger.checkAudioSettings (44100.0, 512);
    logger.checkAudioLock (audioLock);
    // Must precede the join, as the holder gives up the lock only once it sees this flag.
    mayRelease = true;
    holder.join();

    // The message thread takes the lock again elsewhere before the entry is written: the trace is the one waited for.
    logger.setLockStackTrace ("where it was taken later\n");
    EXPECT_THAT (readLog(), HasSubstr ("### PriorityInversion\n- Time: **"));
    EXPECT_THAT (readLog(), HasSubstr ("   / CallbackIndex: **1**  \n- Location: `MainRenderCallback`  \n\n\r\n"
                                       "#### Stack back trace\r\n\r\n```\r\nwhere the lock was taken\n```\r\n\r\n"));
    EXPECT_THAT (readLog(), ::testing::Not (HasSubstr ("later")));

    // The trace stays for the next inversion.
    held = mayRelease = false;
    std::thread second ([&]
    {
        const juce::ScopedLock guard (audioLock);
        held = true;

        while (! mayRelease)
            std::this_thread::yield();
    });

    while (! held)
        std::this_thread::yield();

    logger.checkAudioLock (audioLock);
    mayRelease = true;
    second.join();
    EXPECT_THAT (readLog(), HasSubstr ("```\r\nwhere it was taken later\n```\r\n"));
    logger.stopLogging();
    // One "errors" per writing that had new errors, not per readLog: of the four reads since the
    // first inversion, only the first and the last found something new.
    EXPECT_EQ (listener.calls, "started errors errors ended");
    // The listener is a local and the logger lives on in the fixture, so it has to be taken out
    // before this body ends.
    logger.removeListener (&listener);
}

TEST (LogEntry, WritesEachKindAsItsText)
{
    using Kind = LogEntry::Kind;
    const auto nan = std::numeric_limits<double>::quiet_NaN();

    // A failure without a type reads "All OK". A value of 0.0 leaves out the AdditionalInfo line,
    // while NaN is written. A label goes before the location, as in `L::Empty`. Setting changes
    // show old and new without decimals, but a discontinuity shows neither, even though both are
    // set here.
    const std::pair<LogEntry, juce::String> cases[] {
        { { .kind = Kind::Failure }, "All OK" },
        { { .kind = Kind::Failure, .failure = FailureType::Assertion, .location = LogLocation::SampleStart, .value = 0.0 },
          "### Assertion\n- Time: **0.00**   / CallbackIndex: **0**  \n- Location: `SampleStart`  \n\n" },
        { { .kind = Kind::Failure, .failure = FailureType::Assertion, .label = "L", .value = nan, .callbackIndex = 3, .timestamp = 1.5 },
          "### Assertion\n- Time: **1.50**   / CallbackIndex: **3**  \n- Location: `L::Empty`  \n- AdditionalInfo: **nan**  \n\n" },
        { { .kind = Kind::AudioSettingChange, .failure = FailureType::BufferSizeChange, .value = 512.0, .oldValue = -1.0 },
          "### BufferSizeChange\n- Time: **0.00**   / CallbackIndex: **0**  \n- Old: **-1**  \n- New: **512**  \n\n" },
        { { .kind = Kind::AudioSettingChange, .failure = FailureType::Discontinuity, .value = 2.0, .oldValue = 1.0 },
          "### Discontinuity\n- Time: **0.00**   / CallbackIndex: **0**  \n" },
        { { .kind = Kind::ParameterChange, .label = "Knob", .value = "soft", .callbackIndex = 7 },
          "**Parameter Change** ID: `Knob` value: `soft`  CI: `7`  " },
    };

    for (const auto& [entry, text] : cases)
        EXPECT_EQ (entry.toString(), text);
}

TEST_F (Services, AControlsLastChangeIsWrittenInThePlaceOfItsFirst)
{
    struct Interface final : Plain<MidiProcessor>
    {
        explicit Interface (MainController* owner) : Plain ("ScriptProcessor", owner, "Interface") {}
        void processVexaEvent (VexaEvent&) override {}
        bool isFrontInterface() const override { return true; }
    };

    const Interface interface (&controller);
    auto& logger = controller.getDebugLogger();
    logger.startLogging();

    // All three changes come before anything is written. A's second value replaces its first in
    // place, so the file holds A with 3, then B with 2, and no trace of 1.
    for (const auto& [control, value] : { std::pair ("A", 1), { "B", 2 }, { "A", 3 } })
        logger.logParameterChange (&interface, control, value);

    const juce::String log (readLog());
    const auto a = log.indexOf ("ID: `A` value: `3`"), b = log.indexOf ("ID: `B` value: `2`");
    EXPECT_TRUE (a >= 0 && b > a) << log;
    EXPECT_FALSE (log.contains ("value: `1`"));
}

TEST_F (Services, AnOfflineRenderReturnsSoundAndLiveAudioResumesEvenAfterAnAbort)
{
    effect.offset = 0.25f;
    // Atomic, because the audio thread stores the first sample of its latest block here while the
    // test reads it.
    std::atomic<float> live { 0.0f };
    const TestAudioThread audio (controller, [&] (const auto& block) { live = block.getSample (0, 0); });

    {
        Renderer renderer (controller, 1000);
        ASSERT_TRUE (pumpUntil ([&] { return renderer.lastProgress == 2.0; }));
        ASSERT_EQ (renderer.result->size(), 1000);
        EXPECT_EQ (renderer.result->getSamples()[999], 0.25f);
    }

    {
        // The live audio runs through the same effect again, so its event list may be read only
        // under the audio lock.
        const LockHelpers::ScopedTypeLock lock (&controller, LockHelpers::Type::AudioLock);
        EXPECT_EQ (effect.events.getEvent (0).getTimestamp(), 600 - 512);
    }

    {
        // About 450 seconds of audio at 44100 Hz, so the render is still under way when the block
        // ends and the destructor has to abort it.
        Renderer abandoned (controller, 20000000);
        ASSERT_TRUE (pumpUntil ([&] { return abandoned.lastProgress > 0.0; }));
    }

    // `live` may still hold a value from before the abort; fresh blocks have to pass before it
    // proves that the audio has resumed.
    audio.waitForBlocks (2);
    EXPECT_TRUE (pumpUntil ([&] { return live == 0.75f; }));
    EXPECT_FALSE (controller.getSampleManager().isNonRealtime());
}

TEST_F (Services, AnOfflineRenderLetsTheLiveAudioFadeOutBeforeItBegins)
{
    effect.offset = 0.25f;
    std::mutex lock;
    std::string live;
    // Declared after the mutex and the string that its callback uses, so it is destroyed before
    // them.
    const TestAudioThread audio (controller, [&] (const auto& block) { const std::scoped_lock guard (lock); live += describeBlock (block); });

    {
        Renderer renderer (controller, 1000);
        ASSERT_TRUE (pumpUntil ([&] { return renderer.lastProgress == 2.0; }));
    }

    // The audio thread is still appending to the string. The guard is declared after `audio`, so
    // it is released before that thread is ended, which could otherwise wait for this mutex.
    const std::scoped_lock guard (lock);
    const auto firstSilent = live.find ('_');
    ASSERT_NE (firstSilent, std::string::npos) << live;
    // Also keeps the index `firstSilent - 1` below from wrapping around.
    ASSERT_GT (firstSilent, 0u) << live;
    EXPECT_EQ (live[firstSilent - 1], '>') << live;
}

TEST_F (Services, ARenderAskedToStopBeforeTheAudioIsSuspendedRendersNothing)
{
    // Optional, because the render must start under the lock but be destroyed after it. Destroying
    // it inside would wait for a thread that is itself waiting for the lock.
    std::optional<Renderer> renderer;

    {
        // The render waits here to suspend the audio, after its first report.
        const juce::ScopedLock lock (controller.getLock());
        renderer.emplace (controller, 1000);
        ASSERT_TRUE (pumpUntil ([&] { return renderer->lastProgress == 0.0; }));
        // Asked to stop while it cannot yet have the lock, so it must notice the request after
        // getting it. No block may then reach the effect, and its request to suspend the audio
        // must not stay pending.
        renderer->signalThreadShouldExit();
    }

    renderer.reset();
    EXPECT_EQ (effect.numCalls, 0);
    EXPECT_FALSE (controller.getKillStateHandler().hasPendingTickets());
}

TEST_F (Services, AnOfflineRenderStartsOnlyWithEventsAndRollsInForAtLeastEightyMilliseconds)
{
    struct Idle final : AudioRendererBase
    {
        using AudioRendererBase::AudioRendererBase;
        void reportProgress (bool, double) override { ++reports; }
        bool startWith (std::vector<VexaEventBuffer> buffers)
        {
            eventBuffers = std::move (buffers);
            return prepareAndStart();
        }

        std::atomic<int> reports { 0 };
    } idle (&controller);

    EXPECT_FALSE (idle.startWith ({}));
    // One buffer without events is enough to refuse the start, even beside a buffer that has some.
    EXPECT_FALSE (idle.startWith ({ bufferOf ({ noteOn (60, 600) }), VexaEventBuffer() }));
    EXPECT_EQ (idle.reports, 0);

    // The blocks that the effect sees: the preroll, the render itself, and a tail of 50. A last event at the very end
    // comes one sample earlier, into the last block; the others keep their places.
    for (const auto& [rate, block, blocks] : { std::tuple (44100.0, 512, 12 + 2 + 50), std::tuple (192000.0, 64, 240 + 16 + 50) })
    {
        controller.setBufferSpecifications (rate, block);
        // The effect is the same in both rounds, so its count and events must start afresh for the
        // second.
        effect.numCalls = 0;
        effect.events.clear();
        Renderer renderer (controller, 1024);
        ASSERT_TRUE (pumpUntil ([&] { return renderer.lastProgress == 2.0; }));
        // Twelve blocks of 512 are 6144 samples, about 139 ms at 44100 Hz; 240 blocks of 64 are
        // 15360 samples, exactly 80 ms at 192000 Hz. The 1024 samples of the render take 2 and 16
        // blocks, which makes 64 and 306 calls in all.
        EXPECT_EQ (effect.numCalls, blocks) << rate;

        const LockHelpers::ScopedTypeLock lock (&controller, LockHelpers::Type::AudioLock);
        ASSERT_EQ (effect.events.getNumUsed(), 2);
        EXPECT_EQ (effect.events.getEvent (0).getTimestamp(), 600 % block);
        EXPECT_EQ (effect.events.getEvent (1).getTimestamp(), block - 1);
        // Neither the preroll nor the tail is part of the result.
        EXPECT_EQ (renderer.result->size(), 1024);
    }
}

TEST_F (Services, ARawInterfaceDrivesTheTreeAndPassesItsEventsOn)
{
    struct Product final : raw::MainProcessor
    {
        Product (MainController* controller, Processor& target) : MainProcessor (controller), level (addParameter ("Level", 0.5f))
        {
            // With `true` the listener is called during the change itself: further down, the gain
            // has followed a restore without any timer call in between.
            level.addListener (
                target, [] (Processor& p, float value) { p.setAttribute (0, value, juce::dontSendNotification); }, true);
        }

        ParameterBase& level;
    };

    struct Display final : raw::MainProcessor::AsyncVexaEventListener
    {
        void handleAsyncVexaEvent (const VexaEvent& event) override { heard.push_back ((float) event.getNoteNumber()); }
        std::vector<float> heard;
    } display;

    // The chain takes ownership in the next statement; the raw pointer stays usable as long as the
    // product is in the tree.
    auto* product = new Product (&controller, effect);
    root.getMidiProcessorChain().getHandler()->add (std::unique_ptr<Processor> (product), nullptr);
    // With `false` the change waits for the timer and only the latest value is delivered, so 1.0
    // and 0.75 are never heard.
    product->level.addListener (
        root, [&] (ModulatorSynthChain&, float value) { display.heard.push_back (value); }, false);
    product->addAsyncListener (display);

    for (const auto value : { 1.0f, 0.75f, 0.25f })
        product->setAttribute (0, value, juce::dontSendNotification);

    auto event = noteOn (64);
    product->processVexaEvent (event);
    controller.getGlobalUIUpdater()->timerCallback();
    EXPECT_EQ (display.heard, std::vector ({ 0.25f, 64.0f }));
    EXPECT_EQ (effect.gain, 0.25f);

    const auto state = product->exportAsValueTree();
    // An empty tree sets the parameter to 0, not back to the 0.5 it was created with.
    product->restoreFromValueTree ({});
    EXPECT_EQ (effect.gain, 0.0f);
    product->restoreFromValueTree (state);
    // The index -1 belongs to no parameter and reads as 0.
    EXPECT_EQ (std::pair (effect.gain.load(), product->getAttribute (-1)), std::pair (0.25f, 0.0f));
}

TEST_F (Services, ARawParameterStoresItselfAsAControlAndTheHookSeesEveryEvent)
{
    struct Product final : raw::MainProcessor
    {
        explicit Product (MainController* controller) : MainProcessor (controller), level (addParameter ("Level", 0.5f)) {}

        void onVexaEvent (VexaEvent& event) override { seen.push_back (event.getNoteNumber()); }

        ParameterBase& level;
        std::vector<int> seen;
    };

    struct Display final : raw::MainProcessor::AsyncVexaEventListener
    {
        void handleAsyncVexaEvent (const VexaEvent& event) override { heard.push_back (event.getNoteNumber()); }
        std::vector<int> heard;
    } display;

    auto* product = new Product (&controller);
    root.getMidiProcessorChain().getHandler()->add (std::unique_ptr<Processor> (product), nullptr);

    const auto control = product->level.exportAsValueTree();
    EXPECT_EQ (control.getType().toString(), "Control");
    EXPECT_EQ (control["id"].toString(), "Level");
    EXPECT_EQ ((double) control["value"], 0.5);

    product->level.restoreFromValueTree (juce::ValueTree ("Control", { { "id", "Other" }, { "value", 0.9 } }));
    EXPECT_EQ (product->level.getValue(), 0.5f) << "the tree of another value";
    // Changes a copy, as a juce::ValueTree is a reference to shared data and `control` itself
    // would change otherwise.
    product->level.restoreFromValueTree (control.createCopy().setProperty ("value", 0.75, nullptr));
    EXPECT_EQ (product->level.getValue(), 0.75f);

    raw::LambdaStorage<float> blind ("Blind", {}, {});
    EXPECT_TRUE (blind.exportAsValueTree()["value"].isVoid()) << "no getter";
    // There is no setter either, so restoring must leave the empty function uncalled; calling an
    // empty std::function throws.
    blind.restoreFromValueTree (blind.exportAsValueTree().setProperty ("value", 1.0, nullptr));

    auto unheard = noteOn (60);
    product->processVexaEvent (unheard);
    product->addAsyncListener (display);
    controller.getGlobalUIUpdater()->timerCallback();
    EXPECT_TRUE (display.heard.empty()) << "nothing is queued while nobody listens";

    auto heard = noteOn (61);
    product->processVexaEvent (heard);
    controller.getGlobalUIUpdater()->timerCallback();
    EXPECT_EQ (display.heard, std::vector ({ 61 }));
    EXPECT_EQ (product->seen, std::vector ({ 60, 61 })) << "the hook sees every event";
}
} // namespace vexa::test
