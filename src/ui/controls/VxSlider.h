#pragma once

#include "ui/controls/MacroControlledComponent.h"
#include "ui/controls/OwnedLookAndFeel.h"
#include "ui/controls/SliderMode.h"
#include "ui/widgets/controls/SliderWithShiftTextBox.h"
#include "ui/widgets/controls/TouchAndHoldComponent.h"

namespace vexa
{
/** A knob or slider for one attribute of a module. The attribute follows a drag, and the whole drag is one undo step. */
class VxSlider : public juce::Slider,
                 public SliderWithShiftTextBox,
                 public MacroControlledComponent,
                 public TouchAndHoldComponent,
                 private juce::Slider::Listener
{
public:
    using Mode = SliderMode;

    explicit VxSlider (const juce::String& name);

    /** JUCE ends a drag that is still going on from its own destructor, when this listener is gone. */
    ~VxSlider() override { removeListener (this); }

    /** Also makes a double click go back to the attribute's default. */
    void setup (Processor*, int parameterIndex, const juce::String& name) override;

    /** Switches to the mode's default range, and to the value that the slider last had in that mode. */
    void setMode (Mode);

    /** Switches to a range of the caller's, unless that is empty, and shows the attribute. A centre within the range sits
        in the middle of the travel, and one outside it keeps the skew as it was; without one the range is not skewed.
    */
    void setMode (Mode, double minimum, double maximum, std::optional<double> midPoint = {}, double stepSize = 0.01);

    Mode getMode() const noexcept { return mode; }
    juce::String getModeSuffix() const;

    /** If not, the attribute is set when the drag ends. */
    void setSendValueOnDrag (bool shouldSend) noexcept { sendValueOnDrag = shouldSend; }

    /** Null goes back to the parents' look-and-feel. */
    void setLookAndFeelOwned (std::unique_ptr<juce::LookAndFeel> laf) { ownedLookAndFeel.reset (std::move (laf)); }

    void updateValue (juce::NotificationType) override;
    juce::NormalisableRange<double> getValueRange() const override { return modeRange; }
    void onTextValueChange (double) override;
    void touchAndHold (juce::Point<int>) override {}

    juce::String getTextFromValue (double) override;
    double getValueFromText (const juce::String&) override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void resized() override;

private:
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

    void applyModeRange (const juce::NormalisableRange<double>&);
    void switchMode (Mode);
    void showModeValue();
    double& getModeValue() noexcept { return modeValues[(size_t) mode]; }
    bool performActionWithUndo (const juce::MouseEvent&, bool isDoubleClick);
    bool isDrivenByModulator() const;

    Mode mode = Mode::None;
    std::array<double, (size_t) Mode::None + 1> modeValues {};
    juce::NormalisableRange<double> modeRange;
    double dragStartValue = 0.0;
    bool sendValueOnDrag = true, pressWasUsedUp = false;
    OwnedLookAndFeel ownedLookAndFeel { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VxSlider)
};
} // namespace vexa
