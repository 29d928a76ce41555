#pragma once

#include "ui/controls/MacroControlledComponent.h"
#include "ui/widgets/controls/SubmenuComboBox.h"
#include "ui/widgets/controls/TouchAndHoldComponent.h"

namespace vexa
{
/** A combo box for one attribute of a module, whose value is the id of the selected item. */
class VxComboBox : public SubmenuComboBox, public MacroControlledComponent, public TouchAndHoldComponent, private juce::ComboBox::Listener
{
public:
    explicit VxComboBox (const juce::String& name);

    void setup (Processor*, int parameterIndex, const juce::String& name) override;
    void updateValue (juce::NotificationType) override;
    juce::NormalisableRange<double> getValueRange() const override;
    void touchAndHold (juce::Point<int>) override {}

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void resized() override;

    /** For a look-and-feel to draw the text in. */
    juce::Font font { 13.0f };

private:
    void comboBoxChanged (juce::ComboBox*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VxComboBox)
};
} // namespace vexa
