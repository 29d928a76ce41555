#pragma once

#include "ui/code_editor/TokenCollection.h"

namespace vexa
{
class SimpleMarkdownDisplay;
}

namespace vxed
{
class TextEditor;

/** The completion list under the caret: the tokens of a collection and the words of the document that match the
    typed word, ranked, seven rows at a time. Accepting a row hands its insert text and argument ranges to the
    editor's closeAutocomplete(). The editor creates, places, feeds and deletes it. Message thread only. */
class Autocomplete : public juce::Component, public juce::KeyListener, public juce::ScrollBar::Listener
{
public:
    /** One listed token. */
    class Item : public juce::Component
    {
    public:
        Item (TokenCollection::Token::Ptr, const juce::String& input);

        bool isSelected() const;

        /** The text with the part that matches the input in bold. */
        juce::AttributedString buildLabel() const;

        void paint (juce::Graphics&) override;
        void mouseUp (const juce::MouseEvent&) override;

        TokenCollection::Token::Ptr token;
        juce::String input;
    };

    /** The selected token's help text, beside the list; shown once a key was pressed while the list was open. */
    class HelpPopup : public juce::Component, public juce::ComponentListener
    {
    public:
        explicit HelpPopup (Autocomplete&);
        ~HelpPopup() override;

        void showSelectedHelp();

        void paint (juce::Graphics&) override;
        void resized() override;
        void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;

    private:
        Autocomplete& owner;
        std::unique_ptr<vexa::SimpleMarkdownDisplay> display;
        juce::ResizableCornerComponent resizer { this, nullptr };
    };

    Autocomplete (TokenCollection::Ptr, const juce::String& input, const juce::String& previousToken, int lineNumber,
                  TextEditor&);
    ~Autocomplete() override;

    /** Filters and ranks the rows again for a new word at the caret; keeps the selected entry where it can. */
    void setInput (const juce::String& input, const juce::String& previousToken, int lineNumber);

    void moveSelection (bool down, int step);
    void refreshSelection();

    /** Shrinks to nothing now and asks the editor to close it on the next turn of the message loop. */
    void closeLater();

    int getItemHeight() const;
    float getEditorScale() const;

    juce::String getSelectedInsertText() const;
    juce::Array<juce::Range<int>> getSelectedArgumentRanges() const;
    TokenCollection::Token::Ptr getSelectedToken() const;

    int getNumShownRows() const noexcept { return shownRange.getLength(); }
    int getNumItems() const noexcept { return items.size(); }
    int getSelectedIndex() const noexcept { return selectedIndex; }
    juce::Range<int> getShownRange() const noexcept { return shownRange; }
    Item* getItem (int index) const noexcept { return items[index]; }
    HelpPopup* getHelpPopup() const noexcept { return helpPopup.get(); }
    TextEditor* getEditor() const noexcept { return editor.get(); }

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    using juce::Component::keyPressed;
    bool keyPressed (const juce::KeyPress&, juce::Component* originator) override;
    void scrollBarMoved (juce::ScrollBar*, double newRangeStart) override;

    static constexpr int maxShownRows = 7;

private:
    void moveShownRangeTo (int start);

    juce::OwnedArray<Item> items;
    int selectedIndex = 0;
    juce::Range<int> shownRange;
    juce::String currentInput;
    TokenCollection::Token::List tokenSnapshot;
    TokenCollection::Ptr collection;
    juce::ScrollBar scrollbar { true };
    bool keyPressSeen = false;
    std::unique_ptr<HelpPopup> helpPopup;
    juce::WeakReference<TextEditor> editor;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Autocomplete)
};
} // namespace vxed
