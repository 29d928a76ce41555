/*
 * Paints the knob of a node parameter and switches the text under it between the parameter's name
 * and its value. Painting starts in drawRotarySlider, which asks getKnobState for the numbers and
 * hands them to the inherited arc drawing inside the square from getKnobArea. Both the label and
 * the knob go through the desktop's mouse sources, so that a pointer on a child of the slider
 * counts too. While the value editor is open, updateTextFlag stops updateText from replacing the
 * text. ParameterSlider relies on getNameTop to place cable ends, so the label's font and the
 * geometry here must stay in step.
 */
#include "nodes/editor/ParameterKnobLookAndFeel.h"

#include "nodes/editor/ParameterSlider.h"
#include "ui/style/Fonts.h"

namespace nodalis
{
namespace
{
// A pointer over a child, such as the text box, counts as over the slider. With
// needsButtonForTouch a touch counts only while it drags, since a finger has no hover.
bool isMouseOverSlider (juce::Slider& slider, bool needsButtonForTouch)
{
    for (auto& source : juce::Desktop::getInstance().getMouseSources())
    {
        auto* under = source.getComponentUnderMouse();

        if (under == nullptr || ! (under == &slider || slider.isParentOf (under)))
            continue;

        if (source.isTouch() && needsButtonForTouch && ! source.isDragging())
            continue;

        return true;
    }

    return false;
}
} // namespace

ParameterKnobLookAndFeel::SliderLabel::SliderLabel (juce::Slider& s) : slider (&s)
{
    // The name is read when the call arrives: the slider may be given its name after its text box is made.
    juce::MessageManager::callAsync (
        [weak = juce::WeakReference<SliderLabel> (this)]
        {
            if (auto* label = weak.get(); label != nullptr && label->slider != nullptr)
                label->setText (label->slider->getName(), juce::dontSendNotification);
        });
}

void ParameterKnobLookAndFeel::SliderLabel::resized()
{
    // Label::setText closes an open editor and drops what was typed, so a resize during editing
    // must leave the text alone.
    if (! isBeingEdited() && slider != nullptr)
        setText (slider->getName(), juce::dontSendNotification);

    NiceLabel::resized();
}

void ParameterKnobLookAndFeel::SliderLabel::mouseEnter (const juce::MouseEvent&) { updateText(); }

void ParameterKnobLookAndFeel::SliderLabel::mouseExit (const juce::MouseEvent&) { updateText(); }

void ParameterKnobLookAndFeel::SliderLabel::editorShown (juce::TextEditor* editor)
{
    // Cleared before anything else: an updateText during editing would call setText and so close
    // the editor.
    updateTextFlag = false;
    // The base call notifies listeners, which may delete this label; the checker notices that
    // before a member is touched.
    juce::Component::BailOutChecker checker (this);
    NiceLabel::editorShown (editor);

    if (checker.shouldBailOut() || editor == nullptr || slider == nullptr)
        return;

    editor->setJustification (juce::Justification::centred);
    // Replaces the text the editor took from the label, which may be the parameter's name.
    editor->setText (slider->getTextFromValue (slider->getValue()), false);
    editor->selectAll();
    editor->setBounds (getLocalBounds());
}

void ParameterKnobLookAndFeel::SliderLabel::editorAboutToBeHidden (juce::TextEditor* editor)
{
    updateTextFlag = true;
    NiceLabel::editorAboutToBeHidden (editor);
}

void ParameterKnobLookAndFeel::SliderLabel::updateText()
{
    if (! updateTextFlag || slider == nullptr)
        return;

    // The button test keeps the value showing during a drag that has left the knob.
    if (isMouseOverSlider (*slider, true) || slider->isMouseButtonDown (true))
    {
        auto x = slider->getValue();

        // A disabled knob is driven by a connection, so the slider's own value can lag behind; the
        // parameter has the current one.
        if (auto* knob = dynamic_cast<ParameterSlider*> (slider.getComponent()); knob != nullptr && ! knob->isEnabled())
            if (auto* parameter = knob->getParameter())
                x = parameter->getValue();

        setText (slider->getTextFromValue (x), juce::dontSendNotification);
    }
    else
        setText (slider->getName(), juce::dontSendNotification);

    repaint();
}

juce::Rectangle<int> ParameterKnobLookAndFeel::getKnobArea (int width, int height) noexcept
{
    // Centred across, 3 pixels down; a height below 48 moves the square up by half of what is
    // lacking. A slider of 128 by 66 gives x = 40, y = 3; with a height of 38, y is -5 + 3 = -2.
    return { (width - 48) / 2, (std::min (height, 48) - 48) / 2 + 3, 48, 48 };
}

void ParameterKnobLookAndFeel::drawRotarySlider (juce::Graphics& g, int, int, int width, int height, float, float, float,
                                                 juce::Slider& slider)
{
    // The proportion and angles passed in are ignored, as the state comes from the parameter
    // itself.
    if (const auto state = getKnobState (slider))
        drawArcKnob (g, getKnobArea (width, height).toFloat(), *state);
}

std::optional<vexa::GlobalVexaLookAndFeel::KnobState> ParameterKnobLookAndFeel::getKnobState (juce::Slider& slider)
{
    auto* knob = dynamic_cast<ParameterSlider*> (&slider);

    if (knob == nullptr || knob->getParameter() == nullptr)
        return std::nullopt;

    const auto v = knob->getValueToDisplay();
    const auto min = slider.getMinimum(), max = slider.getMaximum();
    // With a range of 0 to 100, a skew of 0.5 and a value of 25 this is 0.25 ^ 0.5 = 0.5, half way
    // round. An empty range divides by zero, and a value below the minimum can give NaN under a
    // fractional skew; the next step turns both into 0.
    auto proportion = std::pow ((v - min) / (max - min), slider.getSkewFactor());
    proportion = std::isfinite (proportion) ? juce::jlimit (0.0, 1.0, proportion) : 0.0;

    auto pressed = false, over = false;

    for (auto& source : juce::Desktop::getInstance().getMouseSources())
    {
        auto* under = source.getComponentUnderMouse();
        // Pressed needs the pointer on the slider itself, while hover below also accepts its
        // children.
        pressed = pressed || (under == &slider && source.isDragging());

        if (under != nullptr && (under == &slider || slider.isParentOf (under)) && (source.isDragging() || ! source.isTouch()))
            over = true;
    }

    KnobState state;
    state.value = proportion;
    state.modValue = (float) proportion;
    state.bipolar = -min == max;
    state.hover = over || (bool) knob->getParameterTree()["Automated"];
    state.down = pressed;
    state.enabled = slider.isEnabled();
    return state;
}

juce::Label* ParameterKnobLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    // The slider takes ownership of the returned label.
    auto* label = new SliderLabel (slider);
    label->setJustificationType (juce::Justification::centred);
    label->setKeyboardType (juce::TextInputTarget::decimalKeyboard);

    const auto textColour = slider.findColour (juce::Slider::textBoxTextColourId);
    label->setColour (juce::Label::textColourId, textColour);
    label->setColour (juce::TextEditor::textColourId, textColour);

    for (const auto id : { (int) juce::Label::backgroundColourId, (int) juce::Label::outlineColourId,
                           (int) juce::TextEditor::backgroundColourId, (int) juce::TextEditor::outlineColourId })
        label->setColour (id, juce::Colour (0x00000000));

    label->setColour (juce::TextEditor::highlightColourId, juce::Colour (0x8090ffb1));
    label->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xff90ffb1));
    label->setColour (juce::Label::outlineWhenEditingColourId, juce::Colour (0xff90ffb1));
    // A double click opens the editor, a single click does not, and losing the focus keeps the
    // typed text.
    label->setEditable (false, true, false);
    return label;
}

juce::Font ParameterKnobLookAndFeel::getNameFont() { return vexa::fonts::bold (14.0f); }

juce::Font ParameterKnobLookAndFeel::getLabelFont (juce::Label&) { return getNameFont(); }

float ParameterKnobLookAndFeel::getNameTop (juce::Slider& slider)
{
    // The label centres one line of text in its box; the ink of its tallest glyphs begins below the line's top.
    const auto font = getNameFont();
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, "bdfhklABDEFHKLT0123456789%", 0.0f, 0.0f);
    juce::Path ink;
    glyphs.createPath (ink);

    const auto box = slider.getLookAndFeel().getSliderLayout (slider).textBoxBounds.toFloat();
    // The glyphs were laid out with their baseline at 0, so the ink's top is negative and the
    // ascent turns it into a distance from the line's top. With a box centre of 57, a font height
    // of 14, an ascent of 11 and ink from -10, the result is 57 - 7 + 11 - 10 = 51.
    return box.getCentreY() - font.getHeight() * 0.5f + font.getAscent() + ink.getBounds().getY();
}
} // namespace nodalis
