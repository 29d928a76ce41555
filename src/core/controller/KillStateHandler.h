#pragma once

#include "base/containers/UnorderedStack.h"
#include "core/controller/MainController.h"
#include "core/controller/SafeFunctionCall.h"

#include <optional>

namespace vexa
{
/** Lets background work change the tree while the host keeps calling.

    Whoever needs silence takes a ticket. The audio thread then fades out over one block, stays silent until all tickets
    are back, and fades in over one block. The handler also knows which thread plays which role.
*/
class MainController::KillStateHandler
{
public:
    enum class State
    {
        Uninitialised = 0,
        Running = 2,
        FadingOut = 3,
        FadingIn = 4,
        Suspended = 5,
        WaitingForVoices = 7,
        Quit = 8
    };

    enum class IllegalOperation
    {
        ProcessorInsertion = 7,
        ProcessorDestructor = 8,
        ValueTreeOperation = 9,
        SampleCreation = 10,
        SampleDeletion = 11,
        IteratorCreation = 12,
        ScriptCompilation = 13
    };

    using Ticket = std::uint16_t;

    explicit KillStateHandler (MainController&);

    /** Runs the function while no audio is rendered: now if that is possible, else later on the loading or the scripting thread.
        Before the first block, any thread may act for those two. True if the function has run.
    */
    bool deferToThread (Processor*, SafeFunctionCall::Function, TargetThread);

    /** Never 0. Any thread. */
    Ticket acquireTicket() noexcept;
    bool releaseTicket (Ticket) noexcept;

    /** For the loading and the scripting thread, which hold a ticket. False if the audio still runs when the time is up.
        The argument is the time limit in milliseconds going in, and the time spent coming out.
    */
    bool waitForAudioSuspension (int* milliseconds = nullptr);

    /** The same, but it can't fail: a host that has stopped calling is suspended without the fade. Returns the time spent. */
    int suspendAudio();

    //==============================================================================
    State getState() const noexcept { return state; }

    /** From the first block until it has quit. */
    bool isAlive() const noexcept;
    bool isAudioRunning() const noexcept;
    bool isInSuspendedOrShutdownState() const noexcept { return state > State::Suspended; }
    bool hasPendingTickets() const noexcept { return numTickets > 0; }

    /** Quits as soon as no voice sounds. */
    void requestQuit() noexcept { state = State::WaitingForVoices; }

    /** Audio thread, once a block. Returns the state in which to render it. */
    State handleKillState();

    //==============================================================================
    TargetThread getCurrentThread() const noexcept;
    bool isSampleOrScriptingThread() const noexcept;

    /** Whether getCurrentThread() would say the audio thread, without asking JUCE, whose lock a thread that the handler
        doesn't know would otherwise take: a host's audio thread that sets a parameter before its first block is one.
    */
    bool isAudioThread() const noexcept;

    /** Makes the calling thread an audio thread. In its blocks it is one; outside them, the thread last noted as the message
        thread is still that.
    */
    void registerAudioThread() noexcept;

    /** The calling thread stops counting as an audio thread, as the offline render thread or as one that has rendered.
        Returns whether it was the offline render thread. An export thread does so while it hands a report to the script
        threads, which take nothing from an audio thread.
    */
    bool unregisterAudioThread() noexcept;

    /** Notes the calling thread as the message thread. Only code that is known to run there calls this: the dispatcher on
        each tick, the handler when it is made there, the editor when it opens. An audio thread outside its blocks is told
        its role from this note, since asking JUCE would take JUCE's lock.
    */
    void setCurrentThreadAsMessageThread() noexcept { messageThread = juce::Thread::getCurrentThreadId(); }
    bool isAudioThreadRegistered() const noexcept { return numAudioThreadsSeen > 0; }

    /** That thread counts as an audio thread, and may render while the host's audio is suspended. Null ends this. */
    void setOfflineRenderThread (juce::Thread::ThreadID id) noexcept { offlineRenderThread = id; }
    bool isRenderingOffline() const noexcept { return offlineRenderThread != nullptr; }
    bool isOfflineRenderThread() const noexcept { return offlineRenderThread == juce::Thread::getCurrentThreadId(); }

    //==============================================================================
    static juce::String getOperationName (IllegalOperation);

    /** What to say about such an operation on the audio thread; empty while the guard is switched off. */
    juce::String reportIllegalCall (IllegalOperation) const;
    void setReportIllegalCalls (bool shouldReport) noexcept { reportIllegalCalls = shouldReport; }

private:
    /** The role of a thread that the handler knows, or none for one that only JUCE can tell the message thread from others. */
    std::optional<TargetThread> getKnownThread() const noexcept;

    bool isKnownAudioThread (juce::Thread::ThreadID) const noexcept;
    bool changeState (State from, State to) noexcept { return state.compare_exchange_strong (from, to); }
    void resume (State from, State to) noexcept;
    void quit();

    MainController& controller;
    std::atomic<State> state { State::Uninitialised };
    std::atomic<bool> reportIllegalCalls { true };

    SpinLock ticketLock;
    UnorderedStack<Ticket, 4095> tickets;
    Ticket lastTicket = 0;
    std::atomic<int> numTickets { 0 };

    // A ring: hosts replace their threads, and the newest are the ones that matter.
    std::array<std::atomic<juce::Thread::ThreadID>, 128> audioThreads {};
    std::atomic<size_t> numAudioThreadsSeen { 0 };
    std::atomic<juce::Thread::ThreadID> offlineRenderThread { nullptr };
    std::atomic<juce::Thread::ThreadID> messageThread { nullptr };
    static_assert (std::atomic<juce::Thread::ThreadID>::is_always_lock_free);
};

namespace SuspendHelpers
{
/** Keeps the audio suspended for as long as it lives. A queued job carries one. */
class ScopedTicket
{
public:
    ScopedTicket() = default;
    explicit ScopedTicket (MainController*) noexcept;
    ~ScopedTicket() { release(); }

    ScopedTicket (ScopedTicket&& other) noexcept { *this = std::move (other); }
    ScopedTicket& operator= (ScopedTicket&&) noexcept;

    void release() noexcept;

private:
    MainController::KillStateHandler* handler = nullptr;
    MainController::KillStateHandler::Ticket ticket = 0;
};
} // namespace SuspendHelpers
} // namespace vexa
