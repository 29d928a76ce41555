/*
 * Describes a clickable script component together with the popup and the filmstrip that belong to
 * it. A script writes through setPopupData() and the properties, and the getters return what is
 * held at that moment.
 */
#pragma once

#include "scripting/content/ComponentImage.h"
#include "scripting/content/ScriptComponent.h"

namespace vexa
{
/** A switch, whose value is 0 or 1. */
class ScriptButton final : public ScriptComponent
{
public:
    static constexpr auto typeName = "ScriptButton";

    enum Properties
    {
        // Counts on from the base class, so one index can name a property of either. The order
        // follows the addProperties() call in the constructor, and a new entry belongs at the same
        // place in both.
        filmstripImage = ScriptComponent::numProperties,
        numStrips,
        isVertical,
        scaleFactor,
        radioGroup,
        isMomentary,
        enableMidiLearn,
        setValueOnClick
    };

    ScriptButton (Content&, const juce::ValueTree& node);

    juce::Identifier getObjectName() const override { return typeName; }
    bool isAutomatable() const override { return true; }
    juce::StringArray getOptionsFor (const juce::Identifier&) const override;
    void restoreDefaultValue() override { setValue ((int) getScriptObjectProperty (defaultValue)); }

    /** Stops the script if the position is no rectangle. */
    void setPopupData (const juce::var& data, const juce::var& position);
    // An object or array in it is shared with the script that passed it, since it is stored
    // without cloning.
    juce::var getPopupData() const { return popupData.get(); }
    juce::Rectangle<int> getPopupPosition() const { return popupPosition.get(); }

    juce::Image getFilmstripImage() const { return filmstrip.getImage(); }
    void releaseCallbacks() override;

private:
    void applyProperty (int index, const juce::var&, juce::NotificationType) override;

    Guarded<juce::var> popupData;
    Guarded<juce::Rectangle<int>> popupPosition;
    ComponentImage filmstrip;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ScriptButton)
};
} // namespace vexa
