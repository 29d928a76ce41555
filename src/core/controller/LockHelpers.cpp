/*
 * Decides whether a thread may take one of a controller's locks, and records the holder while a
 * ScopedTypeLock lives. findObjection() compares the calling thread with the ids that
 * ScopedTypeLock stores in the LockSet. A lock entered through getUnchecked() leaves no id, so the
 * order check can't see it.
 */
#include "core/controller/LockHelpers.h"

#include "core/controller/KillStateHandler.h"
#include "core/services/log/DebugLogger.h"

namespace vexa::LockHelpers
{
namespace
{
template <typename Enum>
juce::String lookUp (std::initializer_list<const char*> names, Enum value)
{
    // The cast turns a negative number into a huge one, so a single comparison covers both ends of
    // the range.
    return (size_t) value < names.size() ? names.begin()[(size_t) value] : "";
}
} // namespace

juce::String getLockName (Type type) { return lookUp ({ "MessageLock", "ScriptLock", "SampleLock", "IteratorLock", "AudioLock" }, type); }

juce::String BadLockException::getErrorMessage() const
{
    const auto reasonName = lookUp (
        { "LockedBySameThread", "WhyULockMessageThread", "MessageThreadIsLocked", "PossibleDeadlock", "SampleLockWhileIterating" }, reason);

    return "Error at acquiring " + getLockName (type) + ": " + reasonName;
}

//==============================================================================
const LockSet::Lock& LockSet::find (Type type) const noexcept
{
    // Nobody holds the message lock's entry, so it can stand in for numbers that scripts make up.
    return locks[(size_t) type < locks.size() ? (size_t) type : 0];
}

bool LockSet::isHeldByThisThread (Type type) const noexcept
{
    if (type == Type::MessageLock)
        return juce::MessageManager::existsAndIsLockedByCurrentThread();

    // Only the calling thread stores its own id here, so the answer holds even while other threads
    // take and release the lock.
    return find (type).thread == juce::Thread::getCurrentThreadId();
}

TargetThread LockSet::getHolder (Type type) const noexcept { return find (type).role; }

std::optional<BadLockException::Reason> LockSet::findObjection (Type type, TargetThread caller) const noexcept
{
    using enum BadLockException::Reason;

    if (isHeldByThisThread (type))
        return LockedBySameThread;

    // Comparing entries instead of types also refuses numbers out of range: 7 lands on entry 0,
    // just as MessageLock does.
    if (&find (type) == &find (Type::MessageLock))
        return WhyULockMessageThread;

    if (caller != TargetThread::AudioThread && ! isMessageThreadOrUnlocked())
        return MessageThreadIsLocked;

    // The sample lock ranks below this one, so the loop further down would let the pair pass. It
    // needs a test of its own.
    if (type == Type::IteratorLock)
        return isHeldByThisThread (Type::SampleLock) ? std::optional (SampleLockWhileIterating) : std::nullopt;

    // A thread that holds AudioLock (4) and asks for SampleLock (2) is refused when higher reaches
    // 4. One that holds only ScriptLock (1) gets through, as the loop starts at 3.
    for (int higher = (int) type + 1; higher < numLockTypes; ++higher)
        if (isHeldByThisThread ((Type) higher))
            return PossibleDeadlock;

    return {};
}

//==============================================================================
ScopedTypeLock::ScopedTypeLock (const MainController* controller, Type type, bool enabled)
{
    if (! enabled || controller == nullptr)
        return;

    const auto role = controller->getKillStateHandler().getCurrentThread();

    // Unlike MainController::getLockForType(), this doesn't throw. The scope goes on without the
    // lock, and holdsLock() tells the caller so.
    if (controller->getLocks().findObjection (type, role))
        return;

    held = &controller->getLocks().find (type);
    held->section.enter();
    // Written only after the section is entered, so one thread at a time changes these two fields.
    held->thread = juce::Thread::getCurrentThreadId();
    held->role = role;

    // Noted here, where the message thread takes the lock, and not in MainController::getLock(): the audio thread calls
    // that each block, and would read the message thread's id there unguarded. No logger is active after 200 errors.
    if (type == Type::AudioLock && held->role == TargetThread::MessageThread)
        if (auto* logger = DebugLogger::findActive (*controller))
            logger->setLockStackTrace (juce::SystemStats::getStackBacktrace());
}

ScopedTypeLock::~ScopedTypeLock()
{
    if (held == nullptr)
        return;

    // Cleared before the exit: afterwards another thread may have entered and stored its own id,
    // which a late reset would wipe out.
    held->thread = nullptr;
    held->role = TargetThread::Free;
    held->section.exit();
}

bool isLockedByCurrentThread (const MainController* controller, Type type) noexcept
{
    return controller->getLocks().isHeldByThisThread (type);
}

bool isMessageThreadOrUnlocked() noexcept
{
    return ! juce::MessageManager::existsAndIsLockedByCurrentThread() || juce::MessageManager::existsAndIsCurrentThread();
}
} // namespace vexa::LockHelpers
