/*
 * Connects a script's text label with the control on screen, in both directions. Property changes
 * from the script are mapped onto the control's colours, font and behaviour. Text from the user
 * takes one of two ways back, a finished edit or a timer that polls the open editor, and both end
 * in send(), which stores the value and then notifies the owner. The running timer doubles as the
 * sign of live typing and holds back values from the script.
 */
#include "core/controller/LockHelpers.h"
#include "scripting/content/ProcessorWithScriptingContent.h"
#include "scripting/content/components/ScriptLabel.h"
#include "scripting/rendering/wrappers/Wrappers.h"
#include "ui/controls/MultilineLabel.h"

namespace vexa::ScriptCreatedComponentWrappers
{
namespace
{
/** Its timer runs while the user types into a label that reports each key. */
class LabelWrapper final : public WrapperFor<ScriptLabel, MultilineLabel>, private juce::Label::Listener, private juce::Timer
{
public:
    LabelWrapper (ScriptContentComponent& parent, ScriptComponent& component)
        : WrapperFor (parent, component, std::make_unique<MultilineLabel> (component.getName().toString()))
    {
        control.addListener (this);
    }

    // The editor is closed while this is still a listener, so that editorHidden() detaches the key
    // listener and stops the timer. Passing true discards the unfinished text, so no last value is
    // sent.
    ~LabelWrapper() override
    {
        control.hideEditor (true);
        control.removeListener (this);
    }

private:
    void applyProperty (int index, const juce::var& value) override
    {
        switch (index)
        {
            case ScriptLabel::text: return applyValue (value);
            case ScriptLabel::tooltip: return control.setTooltip (value);
            case ScriptLabel::editable: return control.setEditable (value);
            case ScriptLabel::multiline: return control.setMultiline (value);
            case ScriptLabel::alignment: return control.setJustificationType (model.getJustification());
            case ScriptLabel::bgColour:
                return setColours (index, { juce::Label::backgroundColourId, juce::Label::backgroundWhenEditingColourId });
            case ScriptLabel::itemColour:
                return setColours (index, { juce::Label::outlineColourId, juce::TextEditor::focusedOutlineColourId });

            case ScriptLabel::textColour:
                // The selection is filled with the text colour itself, so selected text needs a
                // contrasting one to stay readable.
                control.setColour (juce::TextEditor::highlightedTextColourId, getColour (index).contrasting());
                return setColours (index, { juce::Label::textColourId, juce::Label::textWhenEditingColourId,
                                            juce::TextEditor::highlightColourId, juce::CaretComponent::caretColourId });

            case ScriptLabel::fontName:
            case ScriptLabel::fontSize:
            case ScriptLabel::fontStyle:
                control.setFont (chooseFont (ScriptLabel::fontName, ScriptLabel::fontStyle, ScriptLabel::fontSize));
                // The style named "Password" also masks the text, and choosing another style
                // removes the mask again.
                control.setPasswordMode (getProperty (ScriptLabel::fontStyle).toString() == "Password");
                return control.repaint();

            default: return;
        }
    }

    void setColours (int index, std::initializer_list<int> colourIds)
    {
        for (const auto id : colourIds)
            control.setColour (id, getColour (index));
    }

    void applyValue (const juce::var& value) override
    {
        // juce::Label::setText closes an open editor and drops its content, which would cut the
        // user off in the middle of a word.
        if (! isTimerRunning())
            control.setText (value.toString(), juce::dontSendNotification);
    }

    void takeFocus() override
    {
        if (control.isEditable() && control.isShowing())
            control.showEditor();
    }

    void labelTextChanged (juce::Label*) override { send (control.getText()); }

    void editorShown (juce::Label*, juce::TextEditor& editor) override
    {
        editor.addKeyListener (this);

        // The first tick passes on the text that the editor opened with.
        lastText = {};

        if (getProperty (ScriptLabel::updateEachKey))
            startTimer (300);
    }

    void editorHidden (juce::Label*, juce::TextEditor& editor) override
    {
        editor.removeKeyListener (this);
        stopTimer();
    }

    void timerCallback() override
    {
        // Several keys within one interval of 300 ms give a single send, and a tick without a
        // change gives none.
        if (const auto* editor = control.getCurrentTextEditor(); editor != nullptr && editor->getText() != lastText)
            send (lastText = editor->getText());
    }

    void send (const juce::String& text)
    {
        {
            // The text is a property, and the layout tree is the script's while it runs.
            const LockHelpers::ScopedTypeLock lock (&getController(), LockHelpers::Type::ScriptLock);
            model.setValue (text);
        }

        // The inner block has released its script lock by now, so the callback does not run under
        // it. Without an owner the value is still stored.
        if (auto* owner = model.getOwner())
            owner->controlCallback (&model, text);
    }

    juce::String lastText;
};
} // namespace

WrapperPtr makeLabelWrapper (ScriptContentComponent& view, ScriptComponent& component, int)
{
    return std::make_unique<LabelWrapper> (view, component);
}
} // namespace vexa::ScriptCreatedComponentWrappers
