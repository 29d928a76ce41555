/*
 * Declares a text component whose value calls are all routed through one property: restoring a
 * default or a saved state ends in setValue(), and getValue() reads the property back.
 */
#pragma once

#include "scripting/content/ScriptComponent.h"

namespace vexa
{
/** A text that the user may be allowed to edit. Its value is its "text" property. */
class ScriptLabel final : public ScriptComponent
{
public:
    static constexpr auto typeName = "ScriptLabel";

    enum Properties
    {
        // Starts after the last base property, so label and base indices never collide in
        // applyProperty().
        fontName = ScriptComponent::numProperties,
        fontSize,
        fontStyle,
        alignment,
        editable,
        multiline,
        updateEachKey
    };

    ScriptLabel (Content&, const juce::ValueTree& node);

    juce::Identifier getObjectName() const override { return typeName; }
    juce::StringArray getOptionsFor (const juce::Identifier&) const override;
    // Both conditions must hold: a label that isn't editable lets clicks pass, whatever the base
    // class says.
    bool acceptsMouseClicks() const override { return getScriptObjectProperty (editable) && ScriptComponent::acceptsMouseClicks(); }
    juce::Justification getJustification() const;

    /** Only during onInit. */
    void setEditable (bool);

    juce::var getValue() const override { return getScriptObjectProperty (text); }

    /** Ignores what is no text. */
    void setValue (const juce::var&) override;
    void restoreDefaultValue() override { setValue (""); }

    juce::ValueTree exportAsValueTree() const override;
    // The fallback is a string too, so a tree without "value" passes the type test in setValue()
    // and replaces the current text.
    void restoreFromValueTree (const juce::ValueTree& control) override { setValue (control.getProperty ("value", "")); }

private:
    void applyProperty (int index, const juce::var&, juce::NotificationType) override;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ScriptLabel)
};
} // namespace vexa
