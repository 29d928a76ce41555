#pragma once

#include "ui/code_editor/TextDocument.h"
#include "ui/style/PathFactory.h"
#include "ui/widgets/controls/VexaShapeButton.h"

namespace vxed
{
/** The search bar at the bottom of an editor. Every change of its text finds all occurrences in the document, as
    plain text (case-insensitive or whole-word on request) or as a regular expression, and stores them as the
    document's search results; its buttons step to the next or previous one, select them all or close the bar.
    It is its own icon factory. Message thread only. */
class SearchBoxComponent : public juce::Component,
                           public juce::KeyListener,
                           public juce::TextEditor::Listener,
                           public juce::Button::Listener,
                           public vexa::PathFactory
{
public:
    /** Told after every search and step. */
    struct Listener
    {
        virtual ~Listener() { masterReference.clear(); }
        virtual void searchResultsChanged() {}

        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    SearchBoxComponent (TextDocument&, float scale);
    ~SearchBoxComponent() override;

    /** Finds every occurrence; matches may overlap. An empty text, or a malformed pattern, finds nothing. */
    void search (const juce::String& text);

    void addSearchListener (Listener*);
    void notifySearchListeners();

    juce::Font getLabelFont() const;
    juce::Path createPath (const juce::String& id) const override;

    juce::TextEditor& getSearchField() noexcept { return searchField; }
    vexa::VexaShapeButton& getButton (const juce::String& name);

    void paint (juce::Graphics&) override;
    void resized() override;
    using juce::Component::keyPressed;
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;
    void textEditorTextChanged (juce::TextEditor&) override;
    void buttonClicked (juce::Button*) override;

    /** Selects every match; with none the selections stay as they are, so a caret is always left. */
    void selectAll();

private:
    void postEscapeToParent();

    TextDocument* document;
    juce::TextEditor searchField;
    vexa::VexaShapeButton caseButton { "case", nullptr, *this }, regexButton { "regex", nullptr, *this },
        wholeButton { "whole", nullptr, *this }, nextButton { "next", this, *this }, prevButton { "prev", this, *this },
        selectAllButton { "selectAll", nullptr, *this }, closeButton { "close", nullptr, *this };
    vexa::WeakListenerList<Listener> searchListeners;
};
} // namespace vxed
