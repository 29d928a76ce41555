#pragma once

#include "core/controller/automation/MacroControlledObject.h"
#include "core/processors/data/LookupTableProcessor.h"
#include "core/processors/modulators/TimeVariantModulator.h"
#include "modules/DeferredAttributes.h"
#include "modules/modulators/SmoothedTarget.h"

namespace vexa
{
/** Follows one of the eight macro controls, through an optional table, smoothed. The macro writes its value as attribute
    "MacroValue"; MIDI is ignored.
*/
/** Its own attribute "MacroValue" is what the macro drives, so it follows that connection as a control would. */
class MacroModulator final : public TimeVariantModulator, public LookupTableProcessor, public MacroControlledObject
{
public:
    static constexpr auto typeId = "MacroModulator";

    enum Parameters
    {
        MacroIndex = 0,
        SmoothTime,
        UseTable,
        MacroValue,
        numParameters
    };

    MacroModulator (MainController*, const juce::String& id, Mode);
    ~MacroModulator() override;

    juce::Identifier getType() const override { return typeId; }
    juce::String getDescription() const override { return "A Modulator that enhances the macro control system."; }

    float getAttribute (int index) const override;
    void setInternalAttribute (int index, float value) override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void handleVexaEvent (const VexaEvent&) override {}
    void calculateBlock (int startSample, int numSamples) override;

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree&) override;

    /** The value is the smoothed target, so there is nothing to show here. */
    void updateValue (juce::NotificationType) override {}

private:
    std::atomic<int> macroIndex { -1 };
    std::atomic<bool> useTable { false };
    std::atomic<float> lastInput { 0.0f };

    /** The macro index connects to the macro chain. */
    DeferredAttributes deferred { *this, numParameters };
    SmoothedTarget value;
};
} // namespace vexa
