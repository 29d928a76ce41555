/*
 * Declares a script component whose entries and range live in its properties and not in fields of
 * its own. getItemList() splits the "items" text anew at each call, so no second copy of the list
 * can fall behind.
 */
#pragma once

#include "scripting/content/ScriptComponent.h"

namespace vexa
{
/** A choice among the lines of its "items". The value counts from 1, and 0 is no choice. */
class ScriptComboBox final : public ScriptComponent
{
public:
    static constexpr auto typeName = "ScriptComboBox";

    enum Properties
    {
        // Continues the base class's numbering, in the order of the constructor's addProperties()
        // call.
        items = ScriptComponent::numProperties,
        fontName,
        fontSize,
        fontStyle,
        enableMidiLearn,
        popupAlignment,
        useCustomPopup
    };

    ScriptComboBox (Content&, const juce::ValueTree& node);

    juce::Identifier getObjectName() const override { return typeName; }
    bool isAutomatable() const override { return true; }
    juce::StringArray getOptionsFor (const juce::Identifier&) const override;
    void restoreDefaultValue() override { setValue ((int) getScriptObjectProperty (defaultValue)); }

    void addItem (const juce::String&);
    juce::StringArray getItemList() const { return getLinesOf (items); }
    juce::String getItemText() const;

private:
    void applyProperty (int index, const juce::var&, juce::NotificationType) override;
    LinkedProperties getLinkedPropertyDefaults() const override;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ScriptComboBox)
};
} // namespace vexa
