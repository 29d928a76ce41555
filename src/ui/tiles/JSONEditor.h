#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

namespace vexa
{
class FloatingTileContent;

/** Shows JSON text, and applies it on F5 or "Apply": to a callback if there is one, and otherwise to the edited panel. */
class JSONEditor final : public juce::Component, private juce::CodeDocument::Listener
{
public:
    using CompileCallback = std::function<juce::Result (const juce::String& text, juce::var& result)>;
    using ApplyCallback = std::function<void (const juce::var&)>;

    /** A read-only view of a script. */
    JSONEditor (const juce::String& text, std::unique_ptr<juce::CodeTokeniser>);

    /** Edits a panel's properties. */
    explicit JSONEditor (FloatingTileContent&);

    /** A view of a value, read-only until setEditable() is called. */
    explicit JSONEditor (const juce::var&);

    ~JSONEditor() override;

    void setEditable (bool shouldBeEditable) { editor.setReadOnly (! shouldBeEditable); }
    juce::CodeDocument& getDocument() noexcept { return document; }

    /** Takes the place of the JSON parser. */
    void setCompileCallback (CompileCallback);
    void setApplyCallback (ApplyCallback, bool closePopupAfterwards = false);

    /** Parses the text and hands the value to the callback, or shows the parser's error. */
    void executeCallback();

    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

private:
    bool apply();
    void applyToPanel (FloatingTileContent&);
    bool succeeded (const juce::Result&);
    void showEditHint();

    void codeDocumentTextInserted (const juce::String&, int) override { showEditHint(); }
    void codeDocumentTextDeleted (int, int) override { showEditHint(); }

    const juce::uint32 creationTime = juce::Time::getMillisecondCounter();
    CompileCallback compileCallback = [] (const juce::String& text, juce::var& result) { return juce::JSON::parse (text, result); };
    ApplyCallback applyCallback;
    bool closeAfterApply = false;
    SafePointer<juce::Component> editedPanel;

    juce::CodeDocument document;
    const std::unique_ptr<juce::CodeTokeniser> tokeniser;
    juce::CodeEditorComponent editor { document, tokeniser.get() };
    juce::Label status;
    juce::TextButton applyButton { "Apply" };
    juce::ComponentBoundsConstrainer constrainer;
    juce::ResizableCornerComponent resizer { this, &constrainer };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JSONEditor)
};
} // namespace vexa
