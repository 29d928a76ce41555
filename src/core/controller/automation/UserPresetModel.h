#pragma once

#include "base/valuetree/RestorableObject.h"

namespace vexa
{
/** The types of the state managers' children in a preset, made once: a restore asks for each of them every time. */
namespace PresetStateIds
{
inline const juce::Identifier modules { "Modules" }, midiAutomation { "MidiAutomation" }, mpeData { "MPEData" },
    customJson { "CustomJSON" }, additionalStates { "AdditionalStates" }, modulationMatrix { "ModulationMatrix" };
} // namespace PresetStateIds

/** Has a state that is stored in user presets. */
class UserPresetStateManager : public RestorableObject
{
public:
    /** The type of its child in a preset. */
    virtual juce::Identifier getPresetStateId() const = 0;

    /** Called for a preset that has no such child. */
    virtual void resetPresetState() = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (UserPresetStateManager)
};

/** What macros, MIDI automation and the preset loader need of the user presets. This base class stands for having none. */
class UserPresetModel
{
public:
    virtual ~UserPresetModel() = default;

    /** Whether a script has taken the presets over. Its automation slots then stand in for the attributes. Any thread. */
    virtual bool isUsingCustomDataModel() const noexcept { return false; }

    virtual int getNumCustomAutomationSlots() const { return 0; }

    /** Empty for an index out of range. */
    virtual juce::String getCustomAutomationId (int /*index*/) const { return {}; }

    /** -1 for an unknown id. */
    virtual int getCustomAutomationIndex (const juce::String& /*id*/) const { return -1; }

    /** Sends synchronously, and ignores an index out of range. Any thread. */
    virtual void setCustomAutomationValue (int /*index*/, float /*value*/) {}

    /** Whether the plug-in is restoring its own state, as opposed to a preset that the user has picked. */
    virtual bool isInternalPresetLoad() const noexcept { return false; }

    /** Called with an invalid tree after the scripts have been compiled anew. */
    virtual void initDefaultPresetManager (const juce::ValueTree& /*defaultPreset*/) {}
};
} // namespace vexa
