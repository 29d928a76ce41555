/*
 * Shows text in a code editor and, on F5 or the button, parses it and applies the value. The
 * constructors for a panel and for a value delegate to the one for text. apply() prefers a
 * callback and otherwise writes to the edited panel, held by a pointer that clears itself when the
 * panel is deleted. Both ways report parse errors through succeeded() and then change nothing.
 */
#include "ui/tiles/JSONEditor.h"

#include "base/async/SafeAsyncCall.h"
#include "core/controller/MainController.h"
#include "ui/style/Fonts.h"
#include "ui/tiles/FloatingTile.h"
#include "ui/tiles/FloatingTilePopup.h"
#include "ui/widgets/JavascriptTokeniser.h"
#include "ui/widgets/dialogs/WindowPrompts.h"

namespace vexa
{
JSONEditor::JSONEditor (const juce::String& text, std::unique_ptr<juce::CodeTokeniser> tokeniserToUse)
    : Component ("External Script Preview"), tokeniser (std::move (tokeniserToUse))
{
    using Editor = juce::CodeEditorComponent;

    document.replaceAllContent (text);
    // With the undo history cleared, undo cannot take away the initial text. The listener is added
    // last, so that loading the text does not count as an edit.
    document.setSavePoint();
    document.clearUndoHistory();
    document.addListener (this);

    editor.setColour (Editor::backgroundColourId, juce::Colour (0xff262626));
    editor.setColour (Editor::defaultTextColourId, juce::Colour (0xffcccccc));
    editor.setColour (Editor::lineNumberTextId, juce::Colour (0xffcccccc));
    editor.setColour (Editor::lineNumberBackgroundId, juce::Colour (0xff363636));
    editor.setColour (Editor::highlightColourId, juce::Colour (0xff666666));
    editor.setColour (juce::CaretComponent::caretColourId, juce::Colour (0xffdddddd));
    editor.setColour (juce::ScrollBar::thumbColourId, juce::Colour (0x3dffffff));
    editor.setFont (fonts::monospace (17.0f));
    editor.setReadOnly (true);

    status.setColour (juce::Label::backgroundColourId, juce::Colour (0xff363636));
    status.setColour (juce::Label::textColourId, juce::Colours::white);
    status.setFont (fonts::bold());

    applyButton.setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
    applyButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xa2616161));
    applyButton.onClick = [this] { apply(); };

    constrainer.setMinimumSize (200, 300);

    // Later children lie in front, so the resizer must come after the button whose corner it
    // covers.
    for (auto* child : std::initializer_list<Component*> { &editor, &status, &applyButton, &resizer })
        addAndMakeVisible (child);
}

JSONEditor::JSONEditor (const juce::var& value)
    : JSONEditor (juce::JSON::toString (value, false, 8), std::make_unique<JavascriptTokeniser>())
{
    setName ({});
}

// The text is a snapshot of the panel's properties and does not follow later changes to the panel.
JSONEditor::JSONEditor (FloatingTileContent& panel) : JSONEditor (panel.toDynamicObject())
{
    setName ("JSON Editor");
    setEditable (true);
    editedPanel = &panel.getPanelComponent();
}

JSONEditor::~JSONEditor() { document.removeListener (this); }

void JSONEditor::setCompileCallback (CompileCallback callback)
{
    compileCallback = std::move (callback);
    // Resets what setApplyCallback() stored, so an editor that should close its popup needs this
    // call first and setApplyCallback() second.
    closeAfterApply = false;
}

void JSONEditor::setApplyCallback (ApplyCallback callback, bool closePopupAfterwards)
{
    applyCallback = std::move (callback);
    closeAfterApply = closePopupAfterwards;
}

// The result tells whether there was something to apply to, not whether the text was valid: a
// parse error gives true as well.
bool JSONEditor::apply()
{
    if (applyCallback != nullptr)
        executeCallback();
    else if (auto* panel = dynamic_cast<FloatingTileContent*> (editedPanel.getComponent()))
        applyToPanel (*panel);
    else
        return false;

    return true;
}

void JSONEditor::executeCallback()
{
    juce::var value;

    // The compile callback runs even without an apply callback, so errors are still shown. It must
    // not be empty, as calling an empty std::function throws.
    if (! succeeded (compileCallback (document.getAllContent(), value)) || applyCallback == nullptr)
        return;

    const auto closePopup = [] (JSONEditor& self)
    {
        if (auto* popup = self.findParentComponentOfClass<FloatingTilePopup>())
            popup->close();
    };

    // Scheduled before the callback runs, because the editor may be gone afterwards. The popup is
    // looked up only when the delayed call happens.
    if (closeAfterApply)
        SafeAsyncCall::callWithDelay (*this, closePopup, 200);

    const auto callback = applyCallback; // it may delete the editor
    callback (value);
}

void JSONEditor::applyToPanel (FloatingTileContent& panel)
{
    juce::var value;

    // Uses the JSON parser itself, whichever compile callback is set.
    if (! succeeded (juce::JSON::parse (document.getAllContent(), value)))
        return;

    panel.fromDynamicObject (value);

    if (auto* tile = panel.getParentTile())
    {
        // New properties can affect the layout around the panel, so the tile passes the change on.
        // The panel is used again below and has to outlive both calls.
        tile->announceTilesChanged();
        tile->refreshRootLayout();
    }

    panel.getPanelComponent().repaint();
}

bool JSONEditor::succeeded (const juce::Result& result)
{
    if (result.wasOk())
        return true;

    // The search starts at the edited panel while it exists, and otherwise at the editor. Without
    // a tile, the prompts come from the editor's own surroundings.
    const auto* tile = findParentFloatingTile (editedPanel != nullptr ? editedPanel.getComponent() : this);
    auto& prompts = tile != nullptr ? tile->getMainController()->getPrompts() : WindowPrompts::findFor (*this);

    prompts.showMessage ("JSON Parser Error", result.getErrorMessage(), Prompts::Severity::Error);
    return false;
}

void JSONEditor::showEditHint()
{
    // Changes in the first second leave the status bar alone, such as text put in through
    // getDocument(). The unsigned difference stays right when the counter wraps: from 0xffffff00
    // to 0x100 is 512.
    if (juce::Time::getMillisecondCounter() - creationTime < 1000)
        return;

    status.setColour (juce::Label::backgroundColourId, juce::Colour (0x22ff0000));
    status.setText ("Press F5 or Apply to apply the changes", juce::dontSendNotification);
}

// apply() runs only if the key matches. When it returns false, JUCE offers the key to the parent
// component.
bool JSONEditor::keyPressed (const juce::KeyPress& key) { return key == juce::KeyPress::F5Key && apply(); }

void JSONEditor::resized()
{
    auto area = getLocalBounds();
    auto bottom = area.removeFromBottom (24);

    applyButton.setBounds (bottom.removeFromRight (50));
    status.setBounds (bottom);
    editor.setBounds (area);
    resizer.setBounds (getWidth() - 12, getHeight() - 12, 12, 12);
}
} // namespace vexa
