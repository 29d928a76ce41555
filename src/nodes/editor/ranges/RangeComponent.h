#pragma once

#include "nodes/editor/ParameterSlider.h"
#include "nodes/editor/ranges/RangePresets.h"

namespace nodalis
{
/** The range editor of a knob: an overlay over it that shows the value curve, whose minimum, maximum and skew the user
    drags, whose values the user types, and whose menu loads, saves, resets and inverts ranges. Each change is written
    at once to the parameter's tree, through the network's undo manager.

    A temporary editor (Alt held over the knob) closes by itself once the pointer leaves it or Alt is let go; a sticky
    one (from the range button) stays. The knob owns it; it never deletes itself inside its own callbacks. Message thread.
*/
class ParameterSlider::RangeComponent : public juce::Component, private juce::Timer, private juce::TextEditor::Listener
{
public:
    /** What a drag at a point changes, and which value the text editor edits. */
    enum class Zone
    {
        value = 0,
        skew = 1,
        minimum = 2,
        maximum = 3,
        none = 4
    };

    RangeComponent (bool temporary, ParameterSlider& parent);
    ~RangeComponent() override;

    bool isTemporary() const noexcept { return temporary; }
    bool isFadingOut() const noexcept { return fadeOut; }

    /** Whether it fades, waits to fade after the pointer left, or lets the selection glide back. */
    bool isAnimating() const noexcept { return isTimerRunning(); }

    /** The parameter's range as the knob has it, with the inversion of its tree. */
    vexa::ParameterRange getParameterRange() const;

    /** The shown part of the reference range, as proportions of it. */
    const vexa::ParameterRange& getSelection() const noexcept { return selection; }

    juce::Rectangle<float> getRangeArea() const;
    juce::Rectangle<float> getSelectionArea (bool clampToRange) const;
    juce::Rectangle<int> getTextRow() const;
    Zone getHoverZone (juce::Point<float>) const;

    /** The text that the bottom row shows for a zone while no drag settles. */
    juce::String getDisplayText (Zone) const;

    /** Writes the range into the parameter's tree; with the flag it becomes the reference of later drags. */
    void setRange (vexa::ParameterRange, bool updateReference);

    /** Opens the inline editor for a value; Zone::none closes it, posted, so that it never goes inside its own
        callback.
    */
    void showTextEditor (Zone);
    juce::TextEditor* getTextEditor() const noexcept { return textEditor.get(); }

    /** With the flag it fades out first; the last step is posted to the knob, which deletes this. */
    void close (bool fade);

    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** One step of the fades and of the selection's glide back; public so that a test can step it. */
    void timerCallback() override;

    /** The ids of the context menu. */
    enum MenuIds
    {
        makeSticky = 1,
        savePreset = 3,
        resetRange = 4,
        invertRange = 5,
        resetSkew = 6,
        copyToSource = 7,
        presetOffset = 9000
    };

    juce::PopupMenu createMenu() const;
    void handleMenuResult (int result);

private:
    float getPixel() const;
    void applySelection (bool updateReference);
    void setValueFromMouse (const juce::MouseEvent&);
    void showMenu();
    void saveRangePreset();
    double getValueProportion() const;

    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;

    ParameterSlider& parent;
    RangePresets presets;
    juce::ValueTree sourceTree;
    bool fadeOut = false, fadeIn = true;
    float alpha = 0.0f;
    bool temporary;
    juce::uint32 exitTime = 0;
    double dragSkew = 1.0;
    Zone dragMode = Zone::none;
    vexa::ParameterRange selectionAtDown, selection, referenceRange, initialRange;
    Zone editorMode = Zone::none;
    std::unique_ptr<juce::TextEditor> textEditor;

    JUCE_DECLARE_WEAK_REFERENCEABLE (RangeComponent)
};
} // namespace nodalis
