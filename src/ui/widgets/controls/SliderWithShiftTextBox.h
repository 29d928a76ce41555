#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vexa
{
/** Mixed into a juce::Slider, it gives clicks with modifiers their meanings. The slider offers it each press first. */
class SliderWithShiftTextBox
{
public:
    /** The first that matches acts. */
    enum class Action
    {
        TextInput = 0,
        FineTune = 1, ///< Left to the slider.
        ResetToDefault = 2,
        ContextMenu = 3
    };

    /** Besides the flags of juce::ModifierKeys. */
    static constexpr juce::uint64 doubleClickFlag = 0x200, noKeyFlag = 0x400;

    /** A click matches if it shares a flag with the first mask, and with each of the others that is not 0. */
    using Masks = std::array<juce::uint64, 3>;

    virtual ~SliderWithShiftTextBox() = default;

    void setModifierEntry (Action action, Masks masks) { modifierTable.at ((size_t) action) = masks; }
    Masks getModifierEntry (Action action) const { return modifierTable.at ((size_t) action); }
    void enableShiftTextInput (bool shouldBeEnabled) noexcept { textBoxEnabled = shouldBeEnabled; }

    /** True if the click was used up. */
    bool performModifierAction (const juce::MouseEvent&, bool isDoubleClick);

    /** False if text input is off or the slider is too narrow. */
    bool showTextBox();

    /** Closes the box. A value outside the slider's range is never applied. */
    void commitTextBox (bool apply);

    virtual void onTextValueChange (double value) { getSlider().setValue (value, juce::sendNotificationAsync); }

private:
    juce::Slider& getSlider() { return dynamic_cast<juce::Slider&> (*this); }
    bool perform (Action);

    std::array<Masks, 4> modifierTable { Masks { juce::ModifierKeys::shiftModifier },
                                         Masks { juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier },
                                         Masks { doubleClickFlag | juce::ModifierKeys::altModifier, noKeyFlag },
                                         Masks { juce::ModifierKeys::rightButtonModifier } };
    bool textBoxEnabled = true;
    std::unique_ptr<juce::TextEditor> textBox;
};
} // namespace vexa
