#pragma once

#include <juce_core/juce_core.h>

namespace plyx::Types
{
class DllBoundaryTempoSyncer;

/** How a polyphonic network ends the voices of the module that hosts it. Audio thread. */
class VoiceResetter
{
public:
    virtual ~VoiceResetter() = default;

    virtual void onVoiceReset (bool allVoices, int voiceIndex) = 0;
    virtual int getNumActiveVoices() const = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (VoiceResetter)
};

/** Tells the nodes of a network which voice a call concerns.

    A voice is current only for the thread that renders it. So a parameter that another thread sets meanwhile reaches every
    voice, and not the one that happens to be playing. One thread renders at a time.
*/
class PolyHandler
{
public:
    static constexpr int allVoices = -1;

    /** A monophonic network has a handler that is not enabled, whose voice is always 0. */
    explicit PolyHandler (bool isPolyphonic, DllBoundaryTempoSyncer* syncer = nullptr) noexcept
        : enabled (isPolyphonic), tempoSyncer (syncer)
    {
    }

    bool isEnabled() const noexcept { return enabled; }
    int getVoiceIndex() const noexcept { return ! enabled ? 0 : isRenderingThread() ? voiceIndex : allVoices; }

    DllBoundaryTempoSyncer* getTempoSyncer() const noexcept { return tempoSyncer; }

    /** Not while the network runs. */
    void setVoiceResetter (VoiceResetter* newResetter) { resetter = newResetter; }

    /** Null while none is registered. */
    VoiceResetter* getVoiceResetter() const noexcept { return resetter.get(); }

    /** Asks the host to end the current voice. Ignored while that voice is being reset for its start. */
    void sendVoiceResetMessage() const;

    /** Makes a voice current on the calling thread. */
    class VoiceScope
    {
    public:
        VoiceScope (PolyHandler&, int voice) noexcept;
        ~VoiceScope();

    private:
        PolyHandler& handler;
        const juce::Thread::ThreadID previousThread;
        const int previousVoice;

        JUCE_DECLARE_NON_COPYABLE (VoiceScope)
    };

    /** Makes the calling thread's calls concern all voices, even if it is in the middle of rendering one. */
    class AllVoicesScope
    {
    public:
        explicit AllVoicesScope (PolyHandler&) noexcept;

    private:
        std::optional<VoiceScope> scope;
    };

private:
    friend class VoiceDataTable;

    bool isRenderingThread() const noexcept
    {
        return renderingThread.load (std::memory_order_relaxed) == juce::Thread::getCurrentThreadId();
    }

    const bool enabled;
    DllBoundaryTempoSyncer* const tempoSyncer;
    juce::WeakReference<VoiceResetter> resetter;

    std::atomic<juce::Thread::ThreadID> renderingThread { nullptr };
    int voiceIndex = allVoices, startingVoice = allVoices; // that thread's own

    JUCE_DECLARE_NON_COPYABLE (PolyHandler)
};
} // namespace plyx::Types
