#pragma once

#include "ui/markdown/MarkdownParser.h"
#include "ui/style/look_and_feel/AlertWindowLookAndFeel.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace vexa
{
/** Shows "{" apart from the rest of a line. Every call consumes text, so an editor's walk always ends. */
class MarkdownParser::SnippetTokeniser final : public juce::CodeTokeniser
{
public:
    int readNextToken (juce::CodeDocument::Iterator&) override;
    juce::CodeEditorComponent::ColourScheme getDefaultColourScheme() override;
};

/** A read-only editor of a code block, with colours by language. A block of more than 20 lines shows two of them and a
    button that expands it. Message thread.
*/
class MarkdownCodeComponentBase : public juce::Component, private juce::Button::Listener
{
public:
    using SyntaxType = MarkdownParser::SyntaxType;

    MarkdownCodeComponentBase (SyntaxType, const juce::String& code, float fontSize, MarkdownParser*);
    ~MarkdownCodeComponentBase() override;

    /** The pictures that it shows in place of the code. A plain block shows none. */
    virtual void addImageLinks (juce::Array<DocLink>&) {}

    virtual int getPreferredHeight() const;

    /** What a new, collapsed component would ask for. Any thread. */
    static int getPreferredHeightFor (const juce::String& code, float fontSize);
    virtual bool isCollapsed() const;
    juce::String generateHtml() const;

    juce::CodeEditorComponent& getEditor() const noexcept { return *editor; }
    juce::TextButton& getExpandButton() const noexcept { return *expandButton; }
    juce::Component& getOverlay() noexcept { return overlay; }

    /** Marks the hits of a search over the code, in the component's own coordinates. */
    void setSearchHits (std::vector<juce::Rectangle<float>>);
    const std::vector<juce::Rectangle<float>>& getSearchHits() const noexcept { return searchHits; }

    void resized() override;
    void paintOverChildren (juce::Graphics&) override;

private:
    struct Overlay final : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xaa262626)); }
    };

    void createEditor();
    void buttonClicked (juce::Button*) override;

    const SyntaxType syntax;
    const float fontSize;
    juce::WeakReference<MarkdownParser> parser;

    juce::CodeDocument document;
    std::unique_ptr<juce::CodeTokeniser> tokeniser;
    std::unique_ptr<juce::CodeEditorComponent> editor;
    Overlay overlay;
    AlertWindowLookAndFeel buttonLookAndFeel;
    std::unique_ptr<juce::TextButton> expandButton;
    bool expanded = false;
    std::vector<juce::Rectangle<float>> searchHits;
};
} // namespace vexa
