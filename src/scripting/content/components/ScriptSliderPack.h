#pragma once

#include "scripting/content/components/ComplexDataScriptComponent.h"

namespace vexa
{
/** A row of sliders. Its value is their buffer, while its control callback gets the index of the one that changed, or -1 for all. */
class ScriptSliderPack final : public ComplexDataScriptComponent
{
public:
    static constexpr auto typeName = "ScriptSliderPack";

    enum Properties
    {
        sliderAmount = ScriptComponent::numProperties,
        stepSize,
        flashActive,
        showValueOverlay,
        SliderPackIndex,
        mouseUpCallback,
        stepSequencerMode
    };

    ScriptSliderPack (Content&, const juce::ValueTree& node);
    ~ScriptSliderPack() override { stopListening(); }

    juce::Identifier getObjectName() const override { return typeName; }
    juce::StringArray getOptionsFor (const juce::Identifier&) const override;

    juce::var getValue() const override;

    /** The index of the slider that changed last, or -1 for all. */
    juce::var getCallbackValue() const override { return getStoredValue(); }

    /** An array or a buffer becomes the sliders, with its length. */
    void setValue (const juce::var&) override;
    void changed() override;
    void restoreDefaultValue() override { setAllValues (toNormalFloat (getScriptObjectProperty (defaultValue))); }

    int getNumSliders() const;
    void setSliderAtIndex (int index, float sliderValue);
    float getSliderValueAt (int index) const;

    /** These take a buffer, an array, or one value for all. The number of sliders stays. */
    void setAllValues (const juce::var&);
    void setAllValuesWithUndo (const juce::var&);

    /** The sliders' edges, as parts of the width. */
    void setWidthArray (const juce::var&);
    juce::Array<juce::var> getWidthArray() const;

private:
    void applyProperty (int index, const juce::var&, juce::NotificationType) override;
    bool showsAnotherModulesData() const;
    void onComplexDataEvent (ComplexDataUIUpdaterBase::EventType, juce::var) override;

    Guarded<juce::var> widthArray;
    std::atomic<bool> allValueChangeCausesCallback { true };

    JUCE_DECLARE_WEAK_REFERENCEABLE (ScriptSliderPack)
};
} // namespace vexa
