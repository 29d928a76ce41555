#pragma once

#include "base/async/SafeChangeBroadcaster.h"
#include "base/events/VexaEvent.h"
#include "core/controller/automation/UserPresetModel.h"
#include "core/processors/Processor.h"

namespace vexa
{
/** The MIDI-learn table: which controller drives which attribute, custom automation slot or macro.

    The audio thread may handle events while another thread changes the table. Every change sends a change message.
*/
class MidiControllerAutomationHandler : public UserPresetStateManager, public SafeChangeBroadcaster
{
public:
    class MPEData;

    static constexpr int numControllers = 128;
    using Range = juce::NormalisableRange<double>;

    /** One assignment. A default one is unassigned. */
    struct AutomationData
    {
        bool targets (const Processor* p, int attributeIndex) const noexcept { return processor.get() == p && attribute == attributeIndex; }

        juce::WeakReference<Processor> processor;
        int attribute = -1;
        int macroIndex = -1; ///< From 0 up, the controller drives this macro in place of the attribute.
        int ccNumber = -1;
        Range parameterRange, fullRange;
        bool inverted = false, used = false;
    };

    explicit MidiControllerAutomationHandler (MainController&);
    ~MidiControllerAutomationHandler() override;

    MPEData& getMPEData() const noexcept { return *mpeData; }

    /** Audio thread. True if the event has been consumed. */
    bool handleControllerMessage (const VexaEvent&);

    //==============================================================================
    /** Names the target that the next assignLearnedController() files. */
    void activateMidiLearning (Processor*, int attribute, const Range&, int macroIndex = -1);
    void assignLearnedController (int ccNumber);
    void deactivateMidiLearning();
    bool isLearningActive (const Processor*, int attribute) const;

    void removeMidiControlledParameter (const Processor*, int attribute, juce::NotificationType);
    void removeAllEntriesFor (const Processor*);
    void clear();

    /** The lowest controller that drives that attribute, or -1. */
    int getMidiControllerNumber (const Processor*, int attribute) const;

    /** Entries are counted by controller number, and then in the order in which they were learned. */
    int getNumActiveConnections() const noexcept { return entries.size(); }
    AutomationData getDataFromIndex (int index) const;
    bool setParameterRange (int index, const Range&);
    bool setInverted (int index, bool);

    //==============================================================================
    /** A controller then has at most one entry. */
    void setExclusiveMode (bool shouldBeExclusive) noexcept { exclusiveMode = shouldBeExclusive; }
    void setConsumeAutomatedControllers (bool shouldConsume) noexcept { consumeAutomatedControllers = shouldConsume; }

    /** An empty set offers all of them. */
    void setControllerNumbersInPopup (const juce::BigInteger&);
    bool hasSelectedControllerNumbers() const;
    bool isControllerNumberShown (int ccNumber) const;
    bool canAssignControllerNumber (int ccNumber) const;

    void setControllerNumberNames (const juce::String& kindName, const juce::StringArray& namesByNumber);
    juce::String getControllerName() const;
    juce::String getControllerNumberName (int ccNumber) const;

    //==============================================================================
    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree&) override;
    juce::Identifier getPresetStateId() const override { return PresetStateIds::midiAutomation; }
    void resetPresetState() override { clear(); }

    /** Keeps a table until the scripts that it refers to have been compiled. Meanwhile it is what gets exported. */
    void setPendingData (const juce::ValueTree&);
    void loadPendingData();

private:
    struct Entry;
    using EntryPtr = std::shared_ptr<Entry>;

    std::vector<EntryPtr> getSortedEntries() const;
    EntryPtr findEntry (int index) const;
    void addUnlessPresent (const AutomationData&);
    bool apply (Entry&, int controllerValue);

    juce::ValueTree exportEntry (const AutomationData&) const;
    AutomationData readEntry (const juce::ValueTree&) const;

    MainController& controller;
    CallbackList<EntryPtr> entries;
    std::atomic<bool> exclusiveMode { false }, consumeAutomatedControllers { true };

    mutable std::mutex lock; // for what follows, none of which the audio thread reads
    AutomationData unlearnedData;
    juce::ValueTree pendingData;
    juce::BigInteger controllerNumbersInPopup;
    juce::String controllerName { "MIDI CC" };
    juce::StringArray controllerNumberNames;

    const std::unique_ptr<MPEData> mpeData;
};
} // namespace vexa
