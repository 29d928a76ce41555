/*
 * Keeps a choice list as lines of text in one property and takes the upper end of the value range
 * from it. Applying the items sets max to the number of lines, so three lines give 3.
 * getItemText() goes the other way and turns the value back into a line.
 */
#include "scripting/content/components/ScriptComboBox.h"

namespace vexa
{
ScriptComboBox::ScriptComboBox (Content& parent, const juce::ValueTree& node) : ScriptComponent (parent, node)
{
    addProperties ({ { "items", "" },
                     { "fontName", "Default" },
                     { "fontSize", 13.0 },
                     { "fontStyle", "plain" },
                     { "enableMidiLearn", false },
                     { "popupAlignment", "bottom" },
                     { "useCustomPopup", false } });

    setDefaults ({ { width, 128 }, { height, 32 }, { defaultValue, 1 }, { min, 1.0 } });
    setHidden ({ min, max });
    setHidden ({ isPluginParameter }, false);
    setPriorityProperties ({ items });
    // Sets the upper end for the items present at construction, without telling listeners.
    setScriptObjectProperty (max, getItemList().size(), juce::dontSendNotification);

    addMethod<&ScriptComboBox::addItem> ("addItem");
    addMethod<&ScriptComboBox::getItemText> ("getItemText");
}

juce::StringArray ScriptComboBox::getOptionsFor (const juce::Identifier& id) const
{
    switch (getPropertyIndex (id))
    {
        case fontName: return getFontNames();
        case fontStyle: return getFontStyles();
        case popupAlignment: return { "bottom", "top", "topRight", "bottomRight" };
        default: return ScriptComponent::getOptionsFor (id);
    }
}

void ScriptComboBox::applyProperty (int index, const juce::var& newValue, juce::NotificationType notification)
{
    // A changed list is announced even if the caller asked for silence; other properties keep the
    // caller's choice.
    ScriptComponent::applyProperty (index, newValue, index == items ? juce::sendNotification : notification);

    // Follows the base class's call, because getItemList() reads the text stored there.
    if (index == items)
        setScriptObjectProperty (max, getItemList().size());
}

ScriptComponent::LinkedProperties ScriptComboBox::getLinkedPropertyDefaults() const
{
    auto linked = ScriptComponent::getLinkedPropertyDefaults();
    linked.emplace_back (items, juce::var::undefined());
    return linked;
}

void ScriptComboBox::addItem (const juce::String& item)
{
    constexpr int maxItemLength = 128;

    setScriptObjectProperty (items, getScriptObjectProperty (items).toString() + "\n" + item.substring (0, maxItemLength));
    setScriptObjectProperty (min, 1, juce::dontSendNotification);
    setScriptObjectProperty (max, (int) getScriptObjectProperty (max) + 1, juce::dontSendNotification);
}

juce::String ScriptComboBox::getItemText() const
{
    const auto list = getItemList();
    const int chosen = getValue();
    // Values count from 1, so 2 reads list[1]. For 0 the index is -1, where StringArray returns an
    // empty string.
    return chosen >= 0 && chosen <= list.size() ? list[chosen - 1] : juce::String ("No options");
}
} // namespace vexa
