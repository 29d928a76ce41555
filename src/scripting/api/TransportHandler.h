#pragma once

#include "base/async/PooledUIUpdater.h"
#include "base/tempo/TempoListener.h"
#include "base/threads/SpinReadWriteLock.h"
#include "core/controller/ControlledObject.h"
#include "scripting/language/objects/WeakCallbackHolder.h"

namespace vexa::ScriptingApi
{
/** Follows the tempo, the transport, the time signature, beats, grid steps and the plug-in's bypass, and steers the
    controller's internal clock.

    Each kind of clock notice has a synchronous slot, whose inline function runs at once on the thread that sends (the
    audio thread, mostly), and an asynchronous one: the sender only stores the numbers and marks the slot, and the pooled
    updater's next tick hands one call with the latest values to the scripting thread.
*/
class TransportHandler final : public ConstScriptingObject, public TempoListener, public ControlledObject, private PooledUIUpdater::Listener
{
public:
    enum class Kind
    {
        Tempo = 0,
        Transport,
        Signature,
        Beat,
        Grid,
        Bypass
    };

    enum class Mode
    {
        Synchronous = 0,
        Asynchronous
    };

    TransportHandler (ScriptHost*, MainController*);
    ~TransportHandler() override;

    juce::Identifier getObjectName() const override { return "TransportHandler"; }

    void tempoChanged (double newTempo) override;
    void onTransportChange (bool isPlaying, double position) override;
    void onBeatChange (int beatIndex, bool isNewBar) override;
    void onGridChange (int gridIndex, std::uint16_t timestamp, bool isFirst) override;
    void onSignatureChange (int numerator, int denominator) override;

private:
    class Callback;

    static constexpr int numKinds = 6;

    void setCallback (Kind, const juce::var& sync, const juce::var& function);
    void setOnBypass (const juce::var& function);
    void setEnableGrid (bool shouldBeEnabled, int tempoFactor);
    void changeClockState (int timestamp, bool start);

    /** The synchronous slot first, then the asynchronous one. */
    void call (Kind, double a, double b = 0.0, double c = 0.0);

    /** The old one goes after the lock, once no sender can reach it. */
    void replace (Kind, Mode, std::unique_ptr<Callback>);
    Callback* getSlot (Kind kind, Mode mode) const noexcept { return slots[(size_t) kind][(size_t) mode].get(); }

    void handlePooledMessage (PooledUIUpdater::Broadcaster*) override;

    std::atomic<double> tempo { 120.0 };
    std::atomic<bool> playing { false };
    std::atomic<int> numerator { 4 }, denominator { 4 };

    mutable SpinReadWriteLock slotLock; // a sender that finds it written skips the notice
    std::array<std::array<std::unique_ptr<Callback>, 2>, numKinds> slots;

    JUCE_DECLARE_WEAK_REFERENCEABLE (TransportHandler)
};
} // namespace vexa::ScriptingApi
