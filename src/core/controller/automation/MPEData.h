#pragma once

#include "core/controller/automation/MidiControllerAutomationHandler.h"

namespace vexa
{
/** Whether MPE is on, and which of the tree's MPE modulators take part in it. Not for the audio thread, but for isMpeEnabled(). */
class MidiControllerAutomationHandler::MPEData : public UserPresetStateManager, public Dispatchable, private Processor::DeleteListener
{
public:
    /** May be called on any thread but the audio thread. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        virtual void mpeModeChanged (bool isEnabled) = 0;
        virtual void mpeModulatorAssigned (Processor* /*modulator*/, bool /*wasAssigned*/) {}
        virtual void mpeDataReloaded() {}
        virtual void mpeModulatorAmountChanged() {}

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    /** Mixed into a module, this makes it an MPE modulator. */
    class Client : public Listener
    {
    public:
        virtual void resetToDefault() = 0;
    };

    enum class EventType
    {
        ModeChanged = 0,
        ModulatorAdded = 1,
        ModulatorRemoved = 2,
        DataReloaded = 3
    };

    explicit MPEData (MainController& owner) : controller (owner) {}

    void setMpeMode (bool shouldBeOn);
    bool isMpeEnabled() const noexcept { return mpeEnabled; }

    /** Ignores a module that is not a Client. */
    void addConnection (Processor*, juce::NotificationType = juce::sendNotification);
    void removeConnection (Processor*);

    /** Bypasses and disconnects the connected modulators, and resets all of them. */
    void clear();

    /** Also switches MPE off. */
    void reset();

    bool isConnected (const Processor*) const;
    int getNumConnected() const { return (int) getConnected().size(); }

    /** These two give null if there is none. */
    Processor* getModulator (int index) const;
    Processor* findMPEModulator (const juce::String& id) const;

    juce::StringArray getListOfUnconnectedModulators (bool prettyNames) const;

    /** "MPEFilterCutoff" becomes "Filter Cutoff". */
    static juce::String getPrettyName (const juce::String& id);

    /** The listener is told the current mode at once. */
    void addListener (Listener*);
    void removeListener (Listener* listener) { listeners.remove (listener); }

    void sendAsyncNotificationMessage (Processor* modulator, EventType);
    void notifyAmountChanged();

    juce::ValueTree exportAsValueTree() const override;

    /** With MPE modulators in the tree, this happens on the loading thread while the audio is silent, and until then the
        tree is what gets exported; without any, at once. */
    void restoreFromValueTree (const juce::ValueTree&) override;
    juce::Identifier getPresetStateId() const override { return PresetStateIds::mpeData; }
    void resetPresetState() override { reset(); }

private:
    void processorDeleted (Processor*) override;
    void updateChildEditorList (bool) override {}

    std::vector<Processor*> getConnected() const;

    /** The MPE modulators in the tree, found by one walk: each test of a module for the interface is slow. */
    std::vector<Client*> findClients() const;
    void clear (const std::vector<Client*>&);

    bool forget (const Processor*);
    void restoreNow (const juce::ValueTree&, const std::vector<Client*>&);
    void deliver (Processor* modulator, EventType) const;

    MainController& controller;
    std::atomic<bool> mpeEnabled { false };
    WeakListenerList<Listener> listeners;

    mutable std::mutex lock;
    std::vector<juce::WeakReference<Processor>> connections;
    juce::ValueTree pendingData;
};
} // namespace vexa
