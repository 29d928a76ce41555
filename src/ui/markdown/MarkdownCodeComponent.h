#pragma once

#include "ui/markdown/MarkdownParser.h"
#include "ui/style/PathFactory.h"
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

    /** The block's "copy" icon, for a button that copies its code. */
    struct Factory final : PathFactory
    {
        Factory() { ids.add ("copy"); }

        juce::String getId() const override { return "Copy Icon"; }
        juce::Path createPath (const juce::String& name) const override;
        juce::Array<Description> getDescriptions() const override { return { Description ("copy", "Copy the code") }; }
    };

    MarkdownCodeComponentBase (SyntaxType, const juce::String& code, float fontSize, MarkdownParser*);
    ~MarkdownCodeComponentBase() override;

    /** The pictures that it shows in place of the code. A plain block shows none. */
    virtual void addImageLinks (juce::Array<DocLink>&) {}

    virtual int getPreferredHeight() const;

    /** What a new, collapsed component would ask for. Any thread. */
    static int getPreferredHeightFor (const juce::String& code, float fontSize);
    virtual bool isCollapsed() const;
    virtual juce::String generateHtml() const;

    juce::CodeEditorComponent& getEditor() const noexcept { return *editor; }
    juce::TextButton& getExpandButton() const noexcept { return *expandButton; }
    juce::Component& getOverlay() noexcept { return overlay; }
    const Factory& getFactory() const noexcept { return factory; }

    /** Marks the hits of a search over the code, in the component's own coordinates. */
    void setSearchHits (std::vector<juce::Rectangle<float>>);
    const std::vector<juce::Rectangle<float>>& getSearchHits() const noexcept { return searchHits; }

    void resized() override;
    void paintOverChildren (juce::Graphics&) override;

protected:
    SyntaxType getSyntax() const noexcept { return syntax; }
    MarkdownParser* getParser() const noexcept { return parser.get(); }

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
    Factory factory;
};

/** A "floating-tile" block shown as a picture of the tile that its JSON describes, in place of the code. The picture
    comes from the parser's image providers, at "/images/floating-tile_" + the object's "Type" + ".png". No code block
    of this system makes one. Message thread.
*/
class SnapshotMarkdownCodeComponent final : public MarkdownCodeComponentBase
{
public:
    SnapshotMarkdownCodeComponent (SyntaxType, const juce::String& code, MarkdownParser&);

    /** The snapshot link, for a floating-tile block only. */
    void addImageLinks (juce::Array<DocLink>&) override;

    /** The picture's height, at least 50. Asks the providers again until one has the picture. */
    int getPreferredHeight() const override;

    juce::String generateHtml() const override;
    const DocLink& getSnapshotLink() const noexcept { return snapshotLink; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    DocLink snapshotLink;
    mutable juce::Image snapshot;
};
} // namespace vexa
