#pragma once

#include "core/processors/Chain.h"
#include "core/processors/data/LookupTableProcessor.h"
#include "core/processors/modulators/Modulator.h"

namespace vexa
{
class GlobalModulatorContainer;

/** What the four global modulator types share: the link to a source modulator in a GlobalModulatorContainer, a table
    through which the source's values may pass, and an inversion switch.

    A connection is named by the container's id, ":", and the source's id. It is made on the message thread, or while a
    state is restored; a deleted container or source reads as "not connected" on the audio thread, which then gets the
    neutral values. A connection whose targets don't exist yet stays pending, and is retried once the tree is complete.
*/
class GlobalModulator : public LookupTableProcessor, private Chain::Handler::Listener
{
public:
    enum Parameters
    {
        UseTable = 0,
        Inverted,
        numParameters
    };

    /** Empty if either is null. */
    static juce::String getItemEntryFor (const Processor* container, const Processor* source);

    /** Empty text connects nothing and succeeds. True if both the container and the source are found. */
    bool connectToGlobalModulator (const juce::String& itemEntry);
    void disconnect();

    /** True while both the container and the source live. */
    bool isConnected() const;
    GlobalModulatorContainer* getConnectedContainer() const { return isConnected() ? container.get() : nullptr; }
    Modulator* getOriginalModulator() const { return isConnected() ? source.get() : nullptr; }

    /** The connection that waits for its targets to exist. */
    const juce::String& getPendingConnection() const noexcept { return pendingConnection; }
    bool retryPendingConnection();

    bool usesTable() const noexcept { return useTable; }
    bool isInverted() const noexcept { return inverted; }

protected:
    /** The module that mixes this in, which must be constructed first. */
    GlobalModulator (Modulator& owner, bool anyValueSwitchesTable);
    ~GlobalModulator() override;

    float getGlobalAttribute (int index) const;
    void setGlobalAttribute (int index, float value);

    /** These write and read the keys after those of the modulator base. */
    void saveGlobalState (juce::ValueTree&) const;
    void restoreGlobalState (const juce::ValueTree&);

    /** Through the table if that is on, and inverted if that is on; the table shows the input. */
    float shapeValue (float value) const;

    /** Null if no table is in the slot. */
    SampleLookupTable* getShapeTable() { return getLookupTable (0); }

private:
    void processorChanged (EventType, Processor*) override;

    Modulator& modulator;
    const bool anyValueSwitchesTable;
    std::atomic<bool> useTable { false }, inverted { false };

    juce::String pendingConnection;
    juce::WeakReference<GlobalModulatorContainer> container;
    juce::WeakReference<Modulator> source;
    std::vector<juce::WeakReference<GlobalModulatorContainer>> watchedContainers;
    Table::ValueTextConverter sourceTableConverter = toPercentString;

    JUCE_DECLARE_WEAK_REFERENCEABLE (GlobalModulator)
};
} // namespace vexa
