#include "core/controller/KillStateHandler.h"

#include "core/controller/HostLink.h"
#include "core/controller/LockFreeDispatcher.h"
#include "core/controller/SampleManager.h"
#include "core/controller/ScriptTaskQueue.h"
#include "core/processors/synths/ModulatorSynthChain.h"

namespace vexa
{
namespace
{
using KillStateHandler = MainController::KillStateHandler;
using State = KillStateHandler::State;

constexpr int defaultTimeLimitMs = 1000, stepMs = 20, extraSteps = 10;

bool isRendering (State state) noexcept { return state == State::Running || state == State::FadingOut || state == State::FadingIn; }
bool isWorker (TargetThread role) noexcept { return role == TargetThread::SampleLoadingThread || role == TargetThread::ScriptingThread; }

/** JUCE's own test, which reads the id under JUCE's lock. The id itself can't be read without it: a plug-in wrapper moves
    the message thread to whichever host thread calls it. So an audio thread never asks this, but reads the handler's own
    note of the message thread instead.
*/
bool isMessageThread() noexcept { return juce::MessageManager::existsAndIsCurrentThread(); }
} // namespace

MainController::KillStateHandler::KillStateHandler (MainController& owner) : controller (owner)
{
    if (isMessageThread())
        setCurrentThreadAsMessageThread();
}

bool KillStateHandler::isAlive() const noexcept
{
    const auto current = getState();
    return current != State::Uninitialised && current != State::Quit;
}

bool KillStateHandler::isAudioRunning() const noexcept { return isRendering (state); }

//==============================================================================
bool KillStateHandler::deferToThread (Processor* processor, SafeFunctionCall::Function function, TargetThread target)
{
    if (controller.isShuttingDown())
        return false;

    // With no scripting thread, the loading thread does its work.
    auto* scripts = controller.getScriptTaskQueue();

    if (target == TargetThread::ScriptingThread && scripts == nullptr)
        target = TargetThread::SampleLoadingThread;

    const auto isOnTarget = getCurrentThread() == target;
    const auto mayWait = isOnTarget && isWorker (target);
    const auto mayRunUnasked = [&] { return ! isAlive() || (isOnTarget && ! isAudioRunning()); };

    if (mayWait || mayRunUnasked())
    {
        // Only with the ticket is it certain that audio which is silent now stays so.
        const SuspendHelpers::ScopedTicket ticket (&controller);

        if (mayWait)
            suspendAudio();

        if (mayWait || mayRunUnasked())
        {
            function (processor);
            return true;
        }
    }

    if (target == TargetThread::SampleLoadingThread)
        controller.getSampleManager().addDeferredFunction (processor, std::move (function));
    else if (target == TargetThread::ScriptingThread)
        scripts->enqueueCompilation (processor, std::move (function));

    return false;
}

KillStateHandler::Ticket KillStateHandler::acquireTicket() noexcept
{
    const std::scoped_lock guard (ticketLock);
    lastTicket = lastTicket >= 0xfffe ? Ticket (1) : Ticket (lastTicket + 1);
    tickets.insert (lastTicket);
    numTickets = tickets.size();
    return lastTicket;
}

bool KillStateHandler::releaseTicket (Ticket ticket) noexcept
{
    const std::scoped_lock guard (ticketLock);
    const auto wasOut = tickets.removeElement ((int) (std::find (tickets.begin(), tickets.end(), ticket) - tickets.begin()));
    numTickets = tickets.size();
    return wasOut;
}

bool KillStateHandler::waitForAudioSuspension (int* milliseconds)
{
    if (! isSampleOrScriptingThread())
        return false;

    // A few steps more than the time limit asks for: the audio needs two blocks to fall silent.
    const auto limit = milliseconds != nullptr ? *milliseconds : defaultTimeLimitMs;
    const auto maximumSteps = limit / stepMs + extraSteps;
    auto steps = 0;

    while (isAudioRunning())
    {
        if (steps >= maximumSteps || controller.isShuttingDown())
            return false;

        juce::Thread::sleep (stepMs);
        ++steps;
    }

    // The time slept, which is what the callers add to their statistics.
    if (milliseconds != nullptr)
        *milliseconds = steps * stepMs;

    return true;
}

int KillStateHandler::suspendAudio()
{
    jassert (hasPendingTickets());
    const auto start = juce::Time::getMillisecondCounter();

    if (! waitForAudioSuspension())
    {
        // No block is being rendered while this lock is held, and any later one will see the state. Holding it for the
        // whole job instead would bar the job from the locks that come earlier in the order.
        const juce::ScopedLock lock (controller.getLock());

        for (auto current = getState(); isRendering (current) && ! changeState (current, State::Suspended);)
            current = getState();
    }

    return (int) (juce::Time::getMillisecondCounter() - start);
}

//==============================================================================
State KillStateHandler::handleKillState()
{
    registerAudioThread();

    switch (getState())
    {
        case State::Uninitialised: resume (State::Uninitialised, State::Running); break;
        case State::FadingOut: changeState (State::FadingOut, State::Suspended); break;
        case State::FadingIn: changeState (State::FadingIn, State::Running); break;
        case State::WaitingForVoices: quit(); break;
        case State::Quit: break;

        case State::Running:
            if (hasPendingTickets())
                changeState (State::Running, State::FadingOut);

            break;

        case State::Suspended:
            if (! hasPendingTickets())
                resume (State::Suspended, State::FadingIn);

            break;
    }

    return state;
}

void KillStateHandler::resume (State from, State to) noexcept
{
    // A worker takes its ticket and then reads the state; this writes the state and then reads the tickets. So at least
    // one of the two sees the other.
    if (changeState (from, to) && hasPendingTickets())
        changeState (to, State::Suspended);
}

void KillStateHandler::quit()
{
    const juce::ScopedTryLock lock (controller.getLock());
    auto* chain = controller.getMainSynthChain();

    if (! lock.isLocked() || chain->isActive())
        return;

    if (auto* scripts = controller.getScriptTaskQueue())
        scripts->deactivateSleepUntilCompilation();

    chain->resetAllVoices();
    state = State::Quit;

    const auto stopMessageLoop = [this] (Dispatchable*)
    {
        controller.getHost().quit();
        return Dispatchable::Status::OK;
    };

    controller.getLockFreeDispatcher().postToMessageThread (nullptr, stopMessageLoop);
}

//==============================================================================
TargetThread KillStateHandler::getCurrentThread() const noexcept
{
    if (const auto known = getKnownThread())
        return *known;

    return isMessageThread() ? TargetThread::MessageThread : TargetThread::UnknownThread;
}

bool KillStateHandler::isAudioThread() const noexcept { return getKnownThread() == TargetThread::AudioThread; }

std::optional<TargetThread> KillStateHandler::getKnownThread() const noexcept
{
    const auto id = juce::Thread::getCurrentThreadId();

    if (id == offlineRenderThread)
        return TargetThread::AudioThread;

    // These two come first, since the system may have given them the id of an audio thread that has ended.
    if (id == controller.getSampleManager().getLoadingThreadId())
        return TargetThread::SampleLoadingThread;

    if (const auto* scripts = controller.getScriptTaskQueue(); scripts != nullptr && id == scripts->getScriptingThreadId())
        return TargetThread::ScriptingThread;

    const auto isAudio = isKnownAudioThread (id);

    if (isAudio)
    {
        if (controller.isInsideAudioRendering())
            return TargetThread::AudioThread;

        // A host thread that has rendered may become the message thread later, when the first window opens: it is told so
        // once the dispatcher has ticked or the editor has opened there.
        return id == messageThread ? TargetThread::MessageThread : TargetThread::AudioThread;
    }

    return std::nullopt;
}

bool KillStateHandler::isSampleOrScriptingThread() const noexcept { return isWorker (getCurrentThread()); }

bool KillStateHandler::isKnownAudioThread (juce::Thread::ThreadID id) const noexcept
{
    const auto end = audioThreads.begin() + (std::ptrdiff_t) std::min (numAudioThreadsSeen.load(), audioThreads.size());
    return std::find (audioThreads.begin(), end, id) != end;
}

void KillStateHandler::registerAudioThread() noexcept
{
    // The message thread too, when it renders: the audio thread can't ask JUCE without its lock, and outside the blocks the
    // note of the message thread is read first.
    if (const auto id = juce::Thread::getCurrentThreadId(); ! isKnownAudioThread (id))
        audioThreads[numAudioThreadsSeen++ % audioThreads.size()] = id;
}

bool KillStateHandler::unregisterAudioThread() noexcept
{
    const auto id = juce::Thread::getCurrentThreadId();

    for (auto& thread : audioThreads)
        if (thread == id)
            thread = nullptr;

    auto expected = id;
    return offlineRenderThread.compare_exchange_strong (expected, nullptr);
}

//==============================================================================
juce::String KillStateHandler::getOperationName (IllegalOperation operation)
{
    switch (operation)
    {
        case IllegalOperation::ProcessorInsertion: return "Processor insertion";
        case IllegalOperation::ProcessorDestructor: return "Processor destructor";
        case IllegalOperation::ValueTreeOperation: return "ValueTree operation";
        case IllegalOperation::SampleCreation: return "Sample creation";
        case IllegalOperation::SampleDeletion: return "Sample deletion";
        case IllegalOperation::IteratorCreation: return "Iterator creation";
        case IllegalOperation::ScriptCompilation: return "Script compilation";
    }

    return {};
}

juce::String KillStateHandler::reportIllegalCall (IllegalOperation operation) const
{
    return reportIllegalCalls ? "Illegal call in audio thread detected: \n" + getOperationName (operation) : juce::String();
}

//==============================================================================
// Taken in every state: one that waited for the first block to be taken would let that block play while the job that
// it guards changes the tree, and after the quit the audio ignores it.
SuspendHelpers::ScopedTicket::ScopedTicket (MainController* controller) noexcept
    : handler (&controller->getKillStateHandler()), ticket (handler->acquireTicket())
{
}

SuspendHelpers::ScopedTicket& SuspendHelpers::ScopedTicket::operator= (ScopedTicket&& other) noexcept
{
    if (this != &other)
    {
        release();
        handler = std::exchange (other.handler, nullptr);
        ticket = other.ticket;
    }

    return *this;
}

void SuspendHelpers::ScopedTicket::release() noexcept
{
    if (auto* issuer = std::exchange (handler, nullptr))
        issuer->releaseTicket (ticket);
}
} // namespace vexa
