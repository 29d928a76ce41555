/*
 * Passes the clock's notices on to script functions, which sit in one slot for each kind and mode.
 * A setter builds a Callback, swaps it into its slot and, except for beats and grid steps, lets it
 * hear the current state at once. The listener methods go through call(), which runs a synchronous
 * slot on the sending thread and only marks an asynchronous one. The updater then comes back
 * through handlePooledMessage(), which copies the function and its values under slotLock and
 * queues the call once the lock is released.
 */
#include "scripting/api/TransportHandler.h"

#include "base/tempo/TempoDivisions.h"
#include "core/controller/PluginBypassHandler.h"
#include "core/controller/SampleManager.h"
#include "scripting/language/objects/ApiHelpers.h"
#include "scripting/language/runtime/InlineFunction.h"

namespace vexa::ScriptingApi
{
namespace
{
using Kind = TransportHandler::Kind;
using Mode = TransportHandler::Mode;
using SyncMode = InternalClock::SyncMode;

// How a kind of notice looks to a script. Notices travel as three doubles, whatever they mean;
// this says how many of them count and which type each one gets back. The table is indexed by
// Kind, so its rows must keep the order of that enum.
struct KindInfo
{
    const char* callbackName;
    // Also the number of parameters that a synchronous inline function must declare.
    int numArguments;
    std::array<bool, 3> isBool; ///< Which values reach the script as booleans; the others are numbers.
    bool isWhole;               ///< Whether the numbers are whole.
};

// clang-format off
constexpr std::array<KindInfo, 6> kinds { {
    { "onTempoChange",         1, { false, false, false }, false },
    { "onTransportChange",     1, { true,  false, false }, true },
    { "onTimeSignatureChange", 2, { false, false, false }, true },
    { "onBeatChange",          2, { false, true,  false }, true },
    { "onGridChange",          3, { false, false, true },  true },
    { "onBypass",              1, { true,  false, false }, true },
} };
// clang-format on

const KindInfo& infoOf (Kind kind) noexcept { return kinds[(size_t) kind]; }
} // namespace

/** One slot's function, with the values of the last notice in atomics that the sending thread writes. */
class TransportHandler::Callback final : public PooledUIUpdater::Broadcaster
{
public:
    // Throws a juce::String if a synchronous function does not fit. It is built before replace()
    // is called, so the slot that it was meant for then keeps what it had.
    Callback (TransportHandler& owner, Kind callbackKind, const juce::var& function, bool isSynchronous)
        : kind (callbackKind), synchronous (isSynchronous)
    {
        const auto& info = infoOf (kind);
        holder = WeakCallbackHolder (owner.getScriptHost(), &owner, function, info.numArguments);
        holder.registerCallSource (&owner, info.callbackName);

        // The checks come before the registration with the updater, because the destructor, which
        // ends deliveries, does not run for an object whose constructor has thrown.
        if (synchronous)
        {
            // Other callables may call themselves safe for the audio thread (a broadcaster in realtime mode); only an
            // inline function is taken here.
            const auto* callable = dynamic_cast<const script::InlineFunction*> (holder.getCallable());

            if (callable == nullptr)
                throw juce::String ("Must use inline functions for synchronous callback");

            // A beat function, for example, must take exactly two: the beat index and whether a
            // new bar begins.
            if (callable->getNumParameters() != info.numArguments)
                throw juce::String ("Parameter amount mismatch for callback. Expected ") + juce::String (info.numArguments);
        }

        setHandler (owner.getMainController()->getGlobalUIUpdater());
        addPooledListener (&owner);
        // The slot keeps the function alive, as one written straight into the setter's call may
        // have no other owner.
        holder.holdCallableStrongly();

        if (! synchronous)
            holder.setHighPriority();
    }

    // Done here and not left to the base class, whose destructor runs when the holder and the
    // values are already gone.
    ~Callback() override { stopDeliveries(); }

    bool matches (const juce::var& function) const noexcept { return holder.matches (function); }

    /** Any thread. A synchronous one runs now; an asynchronous one is marked, and runs once with the last values. */
    void call (double a, double b, double c, bool forceSynchronous)
    {
        // All three are stored before the slot is marked, so that the tick that follows finds the
        // new values.
        values[0] = a;
        values[1] = b;
        values[2] = c;

        // Nothing is queued for each notice: tempo changes to 120 and then 125 before the next
        // tick give one call, with 125. The setters pass forceSynchronous to deliver the starting
        // state at once, even to an asynchronous slot.
        if (! synchronous && ! forceSynchronous)
            return sendPooledChangeMessage();

        const auto arguments = getArguments();
        holder.callSynchronously (arguments.data(), infoOf (kind).numArguments);
    }

    /** Message thread: a copy of the function with the latest values, to be queued once the slots are let go. */
    struct PendingCall
    {
        // The slot may be replaced and its Callback deleted before the queued message runs, so
        // nothing in here points back at it.
        WeakCallbackHolder function;
        std::array<juce::var, 3> arguments;
        int numArguments;
    };

    PendingCall getPendingCall() const { return { holder, getArguments(), infoOf (kind).numArguments }; }

private:
    // Turns the doubles back into what the script expects. A beat notice of 3.0, 1.0 and 0.0
    // becomes 3 and true; the third argument stays empty and is not passed on, as the kind has
    // two. A tempo of 120.5 is neither boolean nor whole, and so keeps its fraction.
    std::array<juce::var, 3> getArguments() const
    {
        const auto& info = infoOf (kind);
        std::array<juce::var, 3> arguments;

        for (size_t i = 0; i < (size_t) info.numArguments; ++i)
        {
            const auto value = values[i].load();
            arguments[i] = info.isBool[i] ? juce::var (value != 0.0) : info.isWhole ? juce::var ((int) value) : juce::var (value);
        }

        return arguments;
    }

    const Kind kind;
    const bool synchronous;
    WeakCallbackHolder holder;
    std::array<std::atomic<double>, 3> values {};
};

TransportHandler::TransportHandler (ScriptHost* owner, MainController* controller)
    : ConstScriptingObject (owner), ControlledObject (controller)
{
    // The constants are the numbers of SyncMode itself, as setSyncMode() casts a script's number
    // straight back to it.
    for (const auto& [name, mode] : { std::pair { "Inactive", SyncMode::Inactive },
                                      std::pair { "ExternalOnly", SyncMode::ExternalOnly },
                                      std::pair { "InternalOnly", SyncMode::InternalOnly },
                                      std::pair { "PreferInternal", SyncMode::PreferInternal },
                                      std::pair { "PreferExternal", SyncMode::PreferExternal },
                                      std::pair { "SyncInternal", SyncMode::SyncInternal } })
        addConstant (name, (int) mode);

    // From the start, not with the first setter, so that the state that a setter hands to a new
    // function has been followed all along.
    controller->addTempoListener (this);

    using Self = TransportHandler;
    addMethod ("setOnTempoChange", [] (Self& t, const juce::var& sync, const juce::var& f) { t.setCallback (Kind::Tempo, sync, f); });
    addMethod ("setOnBeatChange", [] (Self& t, const juce::var& sync, const juce::var& f) { t.setCallback (Kind::Beat, sync, f); });
    addMethod ("setOnGridChange", [] (Self& t, const juce::var& sync, const juce::var& f) { t.setCallback (Kind::Grid, sync, f); });
    addMethod ("setOnSignatureChange",
               [] (Self& t, const juce::var& sync, const juce::var& f) { t.setCallback (Kind::Signature, sync, f); });
    addMethod ("setOnTransportChange",
               [] (Self& t, const juce::var& sync, const juce::var& f) { t.setCallback (Kind::Transport, sync, f); });
    // Takes no sync argument, since bypass uses the asynchronous slot alone.
    addMethod<&Self::setOnBypass> ("setOnBypass");

    addMethod ("setSyncMode", [] (Self& t, int mode) { t.getMainController()->getInternalClock().setSyncMode ((SyncMode) mode); });
    addMethod ("startInternalClock", [] (Self& t, int timestamp) { t.changeClockState (timestamp, true); });
    addMethod ("stopInternalClock", [] (Self& t, int timestamp) { t.changeClockState (timestamp, false); });
    addMethod<&Self::setEnableGrid> ("setEnableGrid");
    addMethod ("sendGridSyncOnNextCallback", [] (Self& t) { t.getMainController()->getInternalClock().setNextGridIsFirst(); });
    addMethod ("stopInternalClockOnExternalStop",
               [] (Self& t, bool shouldStop) { t.getMainController()->getInternalClock().setStopInternalClockOnExternalStop (shouldStop); });
    addMethod ("setLinkBpmToSyncMode",
               [] (Self& t, bool shouldLink) { t.getMainController()->getInternalClock().setLinkBpmToSyncMode (shouldLink); });
    addMethod ("isNonRealtime", [] (Self& t) { return t.getMainController()->getSampleManager().isNonRealtime(); });
}

TransportHandler::~TransportHandler()
{
    // The senders are left first, while the slots are still whole, so that no notice comes in
    // while the functions are being deleted. The handler takes itself off each list whether or not
    // a setter has put it there.
    auto* controller = getMainController();
    controller->getPluginBypassHandler().getBroadcaster().removeListener (this);
    controller->removeTempoListener (this);
    controller->removeTransportListener (this);
    masterReference.clear();

    for (auto& kind : slots)
        for (auto& slot : kind)
            slot.reset();
}

void TransportHandler::setCallback (Kind kind, const juce::var& sync, const juce::var& function)
{
    const auto dispatch = ApiHelpers::getDispatchTypeFromVar (sync, false);
    // Both sync and send choose the synchronous slot; any other dispatch type chooses the
    // asynchronous one.
    const auto synchronous = dispatch == dispatch::DispatchType::sync || dispatch == dispatch::DispatchType::send;
    const auto isPulse = kind == Kind::Beat || kind == Kind::Grid;

    // One list carries beats and grid steps, so undefined for either silences both.
    if (isPulse && function.isUndefined())
        return getMainController()->removeTransportListener (this);

    // The slots are not emptied when undefined is passed, so this also brings back the notices for
    // functions that are still held for the other of the two kinds.
    if (isPulse)
        getMainController()->addTransportListener (this);

    const auto mode = synchronous ? Mode::Synchronous : Mode::Asynchronous;
    const auto otherMode = synchronous ? Mode::Asynchronous : Mode::Synchronous;

    // A function is held by one slot of a kind.
    if (const auto* other = getSlot (kind, otherMode); other != nullptr && other->matches (function))
        replace (kind, otherMode, nullptr);

    replace (kind, mode, std::make_unique<Callback> (*this, kind, function, synchronous));
    auto* slot = getSlot (kind, mode);

    // The call is forced, so even an asynchronous function has run with the current state when the
    // setter returns. Before the first notices that state is a tempo of 120, not playing, and 4/4.
    // Beats and grid steps are moments with no state to repeat, and bypass has a setter of its
    // own.
    switch (kind)
    {
        case Kind::Tempo: slot->call (tempo, 0.0, 0.0, true); break;
        case Kind::Transport: slot->call (playing ? 1.0 : 0.0, 0.0, 0.0, true); break;
        case Kind::Signature: slot->call (numerator, denominator, 0.0, true); break;
        case Kind::Beat:
        case Kind::Grid:
        case Kind::Bypass: break;
    }
}

void TransportHandler::setOnBypass (const juce::var& function)
{
    // Filled before the listener is added, as the broadcaster calls the lambda at once and the
    // lambda looks for its function in this slot.
    replace (Kind::Bypass, Mode::Asynchronous, std::make_unique<Callback> (*this, Kind::Bypass, function, false));

    // A new function takes the place of the old one's registration.
    auto& bypass = getMainController()->getPluginBypassHandler().getBroadcaster();
    bypass.removeListener (this);
    // At once, so that the function hears the state that it starts in.
    bypass.addListener (
        *this,
        [] (TransportHandler& handler, bool bypassed)
        {
            // The call is forced, so the function runs on the thread that the broadcaster calls
            // from, although it sits in the asynchronous slot.
            if (auto* callback = handler.getSlot (Kind::Bypass, Mode::Asynchronous))
                callback->call (bypassed ? 1.0 : 0.0, 0.0, 0.0, true);
        },
        true);
}

void TransportHandler::changeClockState (int timestamp, bool start)
{
    auto& controller = *getMainController();

    // Asked for from within a block, by a synchronous function, the change can't wait for the next one.
    if (controller.getInternalClock().changeState (timestamp, true, start) && controller.isInsideAudioRendering())
        controller.applyInternalClockChange (controller.getCurrentBufferSize());
}

void TransportHandler::setEnableGrid (bool shouldBeEnabled, int tempoFactor)
{
    // One unsigned comparison covers both ends of the range: -1 becomes a huge number and is
    // refused like anything from numDivisions upwards. The grid then stays as it was.
    if ((unsigned) tempoFactor >= (unsigned) TempoDivisions::numDivisions)
        return reportSoftError ("Illegal tempo value. Use 1-18");

    getMainController()->getInternalClock().setGrid (shouldBeEnabled, tempoFactor);
}

// After the swap the parameter owns the old function and deletes it when this method ends, by
// which time the inner block has released the lock. Neither the deletion nor stopDeliveries() thus
// keeps the senders out. A null callback empties the slot.
void TransportHandler::replace (Kind kind, Mode mode, std::unique_ptr<Callback> callback)
{
    {
        const SpinReadWriteLock::ScopedWriteLock writing (slotLock);
        std::swap (slots[(size_t) kind][(size_t) mode], callback);
    }
}

void TransportHandler::call (Kind kind, double a, double b, double c)
{
    // Tries only, since the sender may be the audio thread, which must not wait for a setter. A
    // tempo, transport or signature notice that is skipped is not lost to the new function: the
    // listener method has stored the state before it comes here, and the setter reads it after
    // replacing the slot.
    const SpinReadWriteLock::ScopedTryReadLock reading (&slotLock);

    if (! reading)
        return;

    // The read lock stays held while a synchronous function runs, so that no setter can delete the
    // function under it.
    for (auto& slot : slots[(size_t) kind])
        if (slot != nullptr)
            slot->call (a, b, c, false);
}

void TransportHandler::tempoChanged (double newTempo)
{
    tempo = newTempo;
    call (Kind::Tempo, newTempo);
}

void TransportHandler::onTransportChange (bool isPlaying, double)
{
    playing = isPlaying;
    call (Kind::Transport, isPlaying ? 1.0 : 0.0);
}

void TransportHandler::onBeatChange (int beatIndex, bool isNewBar) { call (Kind::Beat, beatIndex, isNewBar ? 1.0 : 0.0); }

void TransportHandler::onGridChange (int gridIndex, std::uint16_t timestamp, bool isFirst)
{
    // Index 4 at timestamp 256, not the first, travels as 4.0, 256.0 and 0.0, and reaches the
    // script as 4, 256 and false. A double holds every 16-bit timestamp exactly.
    call (Kind::Grid, gridIndex, timestamp, isFirst ? 1.0 : 0.0);
}

void TransportHandler::onSignatureChange (int newNumerator, int newDenominator)
{
    numerator = newNumerator;
    denominator = newDenominator;
    call (Kind::Signature, newNumerator, newDenominator);
}

void TransportHandler::handlePooledMessage (PooledUIUpdater::Broadcaster* broadcaster)
{
    // The updater's pointer is compared with the slots and not followed. If the function has been
    // replaced since it was marked, no slot matches and nothing is queued.
    std::optional<Callback::PendingCall> pending;

    {
        // Waits for the lock where call() gives up: the mark has been used up by this tick, and
        // without a call the script would miss the latest values until the next notice.
        const SpinReadWriteLock::ScopedReadLock reading (slotLock);

        for (const auto& kind : slots)
            for (const auto& slot : kind)
                if (slot.get() == broadcaster)
                    pending = slot->getPendingCall();
    }

    // Queued from a later message, outside both this lock and the updater's: with audio suspended, queueing runs the
    // function at once under the script lock, and a setter holds that lock while it waits to replace a slot.
    if (pending)
        juce::MessageManager::callAsync ([call = std::move (*pending)]
                                         { call.function.callWithArgs (call.arguments.data(), call.numArguments); });
}
} // namespace vexa::ScriptingApi
