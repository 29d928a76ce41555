/*
 * Implements a label whose value lives in its text property instead of in a separate field.
 * setValue() writes that property, and exportAsValueTree() saves what getValue() reads from it.
 */
#include "scripting/content/components/ScriptLabel.h"

#include "scripting/language/objects/ApiHelpers.h"

namespace vexa
{
ScriptLabel::ScriptLabel (Content& parent, const juce::ValueTree& node) : ScriptComponent (parent, node)
{
    // Listed in the same order as the Properties enum, from fontName to updateEachKey; keep the
    // two in step.
    addProperties ({ { "fontName", "Arial" },
                     { "fontSize", 13.0 },
                     { "fontStyle", "plain" },
                     { "alignment", "centred" },
                     { "editable", true },
                     { "multiline", false },
                     { "updateEachKey", false } });

    // A colour of 0 has zero alpha, so both colours start fully transparent.
    setDefaults (
        { { width, 128 }, { height, 28 }, { saveInPreset, false }, { bgColour, juce::int64 (0) }, { itemColour, juce::int64 (0) } });
    setHidden ({ defaultValue, min, max, automationID });

    addMethod<&ScriptLabel::setEditable> ("setEditable");
}

juce::StringArray ScriptLabel::getOptionsFor (const juce::Identifier& id) const
{
    switch (getPropertyIndex (id))
    {
        case fontName: return getFontNames();
        case alignment: return ApiHelpers::justificationNameList();

        case fontStyle:
        {
            auto styles = getFontStyles();
            styles.add ("Password");
            return styles;
        }

        default: return ScriptComponent::getOptionsFor (id);
    }
}

juce::Justification ScriptLabel::getJustification() const
{
    return ApiHelpers::getJustificationFromName (getScriptObjectProperty (alignment));
}

void ScriptLabel::setEditable (bool shouldBeEditable)
{
    // After onInit the property keeps its value and the script gets an error.
    if (isInitialising())
        setScriptObjectProperty (editable, shouldBeEditable, juce::dontSendNotification);
    else
        reportSoftError ("the editable state of a label can't be changed after onInit()");
}

void ScriptLabel::setValue (const juce::var& newValue)
{
    // A number such as 5 is dropped silently and the old text stays.
    if (! newValue.isString())
        return;

    // Written without a notification, hence the explicit view update that follows.
    setScriptObjectProperty (text, newValue, juce::dontSendNotification);
    triggerViewUpdate();
}

void ScriptLabel::applyProperty (int index, const juce::var& newValue, juce::NotificationType notification)
{
    // The base class goes first, so the view update comes after its handling of the change.
    ScriptComponent::applyProperty (index, newValue, notification);

    if (index == text)
        triggerViewUpdate();
}

juce::ValueTree ScriptLabel::exportAsValueTree() const
{
    return ScriptComponent::exportAsValueTree().setProperty ("value", getValue().toString(), nullptr);
}
} // namespace vexa
