/*
 * Shows a text field that a script asked for and reports the outcome to the script's function
 * once. The constructor reads the description, show builds an editor from it, and return, escape
 * or a lost focus ends in finish. The editor holds a reference to the request, and the done flag
 * they share decides which ending counts.
 */
#include "scripting/content/TextInputData.h"

#include "core/controller/FontRegistry.h"
#include "core/controller/LockHelpers.h"
#include "core/controller/MainController.h"
#include "nodes/graph/node/NodeBase.h"
#include "scripting/language/objects/ApiHelpers.h"

namespace vexa
{
namespace
{
/** Read as a number, so that "0x" and six digits is a colour without alpha. */
juce::Colour readColour (const juce::var& properties, const char* id, juce::uint32 fallback)
{
    // The default goes in as a 64-bit number because 0xaaffffff doesn't fit a signed int.
    return juce::Colour ((juce::uint32) nodalis::NodeBase::parseIntFromVar (properties.getProperty (id, juce::int64 (fallback))));
}
} // namespace

class TextInputData::Editor final : public juce::TextEditor
{
public:
    explicit Editor (Ptr input) : request (std::move (input))
    {
        onReturnKey = [this] { end (true); };
        onEscapeKey = onFocusLost = [this] { end (false); };
    }

    // If the editor is deleted while still open, the request counts as done and the function isn't
    // called.
    ~Editor() override { request->done = true; }

private:
    void end (bool confirmed)
    {
        // Finish comes before the removal, because removing a focused editor can trigger
        // onFocusLost and run this again with false. By then the first outcome is settled.
        request->finish (confirmed, getText());

        // Whoever showed it deletes it later: this runs inside its own key or focus handling.
        if (auto* parent = getParentComponent())
            parent->removeChildComponent (this);
    }

    const Ptr request;
};

TextInputData::TextInputData (MainController& mainController, ScriptHost* host, const juce::var& properties, const juce::var& function)
    : parentId (properties["parentComponent"].toString()),
      initialText (properties["text"].toString()),
      fontName (properties["fontName"].toString()),
      fontStyle (properties.getProperty ("fontStyle", "plain").toString()),
      fontSize (properties.getProperty ("fontSize", 13.0)),
      typeface (mainController.getFonts().getTypefaceByName (fontName)),
      bounds (properties["x"], properties["y"], properties["width"], properties["height"]),
      background (readColour (properties, "bgColour", 0x88000000)),
      textColour (readColour (properties, "textColour", 0xaaffffff)),
      controller (mainController),
      callback (host, nullptr, function, 2)
{
    // Keeps the script's function alive until the user has answered.
    callback.holdCallableStrongly();

    auto result = juce::Result::ok();

    // A missing or unknown name leaves the alignment at its initial value.
    if (const auto named = ApiHelpers::getJustificationFromName (properties["alignment"], &result); result.wasOk())
        alignment = named;
}

// Without a name the size is fixed at 14 and fontSize is ignored. A registered typeface takes the
// size but not the style; any other name uses both.
juce::Font TextInputData::createFont() const
{
    if (fontName.isEmpty())
        return { 14.0f };

    return typeface != nullptr ? juce::Font (typeface).withHeight (fontSize) : juce::Font (fontName, fontStyle, fontSize);
}

std::unique_ptr<juce::TextEditor> TextInputData::show (juce::Component& parent)
{
    if (done)
        return nullptr;

    auto editor = std::make_unique<Editor> (this);
    parent.addAndMakeVisible (*editor);
    // Without a usable size the field fills the parent's width at its top: 300 by 20 in a parent
    // 300 wide.
    editor->setBounds (bounds.isEmpty() ? juce::Rectangle (parent.getWidth(), 20) : bounds);

    editor->setColour (juce::TextEditor::backgroundColourId, background);
    editor->setColour (juce::TextEditor::textColourId, textColour);
    editor->setColour (juce::TextEditor::highlightedTextColourId, juce::Colours::black);
    editor->setColour (juce::TextEditor::highlightColourId, textColour.withAlpha ((juce::uint8) 0x80));
    editor->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    editor->setColour (juce::CaretComponent::caretColourId, textColour);

    // The font has to be set before the text, as setFont affects only text that is added later.
    editor->setFont (createFont());
    editor->setBorder ({});
    editor->setJustification (alignment);
    editor->setText (initialText, false);
    editor->moveCaretToEnd();

    // A component that isn't showing can't take the keyboard focus.
    if (editor->isShowing())
        editor->grabKeyboardFocus();

    return editor;
}

void TextInputData::finish (bool confirmed, const juce::String& text)
{
    // The exchange lets only the first call through, so the function runs at most once.
    if (done.exchange (true))
        return;

    // On the message thread, while a compilation may be replacing the engine that the callback refers to.
    const LockHelpers::ScopedTypeLock lock (&controller, LockHelpers::Type::ScriptLock);
    const juce::var arguments[] { confirmed, text };
    callback.callWithArgs (arguments, 2);
}
} // namespace vexa
