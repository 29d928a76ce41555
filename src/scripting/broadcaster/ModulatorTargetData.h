#pragma once

#include "scripting/broadcaster/ScriptModulationMatrix.h"

namespace vexa
{
class GlobalModulator;
class ModulatorChain;
} // namespace vexa

namespace vexa::ScriptingObjects
{
/** A modulation chain of a module as a target. Its slots are global modulators in the chain, a fixed number for each kind
    of source, and a connection is a slot that reads the source. A filter's frequency chain has a second set in the filter's
    bipolar frequency chain, so that a connection either scales the frequency or moves it.

    Without a module or a chain the target is inert: it has no slots, and answers false.
*/
class ScriptModulationMatrix::ModulatorTargetData final : public TargetDataBase
{
public:
    using TargetDataBase::TargetDataBase;

    /** Voice start, time variant, envelope: the order of the slot counts. */
    static constexpr int numKinds = 3;
    static constexpr int frequencyMode = 4, undeclaredMode = 5;

    /** -1 for a modulator of none of the kinds. */
    static int getKind (const Processor*);

    float getDisplayValue() const override;
    void initFromJson (const juce::var& declaration) override;
    PopupData::Ptr getModulationData() override;
    bool canConnect (const juce::String& sourceId) const override;
    bool connect (const juce::String& sourceId, bool add) override;
    bool updateIntensity (const juce::String& sourceId, float) override;
    juce::var getIntensitySliderData (const juce::String& sourceId) const override;
    juce::var getValueModeData (const juce::String& sourceId) const override;
    bool updateValueMode (const juce::String& sourceId, ValueMode) override;
    void clear() override;
    bool queryFunction (int sourceIndex, bool connectedQuery) const override;
    bool checkActiveConnections (const juce::String& sourceId) override;
    bool updateConnectionData (const juce::var& connection) override;
    juce::Array<juce::var> getConnectionData() const override;

private:
    struct Slot
    {
        Processor* processor;
        GlobalModulator* global;
        int kind, number;
        bool isAdd;
    };

    /** Calls the function for each slot of the source's kind, or of every kind for none, until it answers true. A frequency
        target walks the member in use of each pair.
    */
    bool forEach (const Processor* source, const std::function<bool (const Slot&)>&) const;

    bool isFrequencyTarget() const noexcept { return chainMode == frequencyMode; }
    void createSlots (const juce::String& suffix, const juce::Identifier& type, int kind, int count, int chain,
                      std::array<std::vector<juce::WeakReference<Processor>>, numKinds>&);
    std::optional<Slot> findSlot (int kind, int number, bool isAdd) const;

    float readIntensity (const Slot&) const;
    void writeIntensity (const Slot&, float) const;
    ValueMode readMode (const Slot&) const;
    juce::var createConnectionObject (const Slot&) const;
    juce::String getConnectionText (const Processor* source) const;

    juce::WeakReference<Processor> targetChain;
    int chainMode = undeclaredMode;
    juce::WeakReference<Processor> uiModulator;
    std::array<std::vector<juce::WeakReference<Processor>>, numKinds> slots, addSlots;
    std::array<std::vector<ValueMode>, numKinds> slotModes;
};
} // namespace vexa::ScriptingObjects
