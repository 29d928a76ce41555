/*
 * Declares the page elements for pictures, code blocks and link buttons. Each belongs to a parser,
 * from which it takes its style, its pictures or the handling of its link. Code blocks and buttons
 * draw nothing themselves, because a child component does it; a picture is drawn directly and gets
 * a component only when it is animated. These components are made on demand and owned by their
 * element, so a pointer from createComponent is valid only as long as the element lives.
 */
#pragma once

#include "ui/markdown/MarkdownElement.h"
#include "ui/markdown/ViewportWithScrollCallback.h"

namespace vexa
{
// Declared only, which keeps the editor's header out of this one.
class MarkdownCodeComponentBase;

/** A picture, from "![text](address)". */
class MarkdownParser::ImageElement final : public MarkdownParser::Element
{
public:
    /** Lies over an animated picture; playing it is not part of this system. */
    class GifPlayer final : public juce::Component, public ViewportWithScrollCallback::Listener
    {
    public:
        explicit GifPlayer (ImageElement& owner) : element (owner) {}

        ImageElement& getImageElement() const noexcept { return element; }

        void paint (juce::Graphics&) override;
        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void visibleAreaMoved (juce::Rectangle<int>) override {}

    private:
        // The element owns this player, so the reference stays valid for the player's whole life.
        ImageElement& element;
    };

    ImageElement (MarkdownParser&, int lineNumber, const juce::String& imageText, const juce::String& address);
    ~ImageElement() override;

    void draw (juce::Graphics&, juce::Rectangle<float>) override;
    float getHeightForWidth (float width) override;
    // draw relies on this value as well: it moves the picture up by half of it.
    float getTopMargin() const override { return 30.0f; }
    juce::Component* createComponent (int maxWidth) override;
    // Reports the address whether or not the picture could be loaded.
    void addImageLinks (juce::Array<DocLink>& links) override { links.add (imageURL); }
    juce::String getTextToCopy() const override { return imageText; }
    juce::String generateHtml() const override;

    const DocLink& getImageURL() const noexcept { return imageURL; }

private:
    const juce::String imageText;
    const DocLink imageURL;
    // The picture as fetched for imageWidth; the two change together in getHeightForWidth.
    juce::Image loadedImage;
    // Starts at -1, which no real width equals.
    float imageWidth = -1.0f;
    // Known only after the first measurement, which looks at the end of the address.
    bool isGif = false;
    std::unique_ptr<GifPlayer> gifPlayer;
};

/** A fenced block of code, shown in a read-only editor. */
class MarkdownParser::CodeBlock final : public MarkdownParser::Element
{
public:
    CodeBlock (MarkdownParser&, int lineNumber, const juce::String& code, SyntaxType);
    ~CodeBlock() override;

    void draw (juce::Graphics&, juce::Rectangle<float>) override {}

    /** Sizes the editor, which it creates on first use. Message thread. */
    float getHeightForWidth (float width) override;
    float getTopMargin() const override { return 30.0f; }
    juce::Component* createComponent (int maxWidth) override;
    void searchInContent (const juce::String&) override;

    /** Asks the editor, which it makes on the message thread only: a walk on another thread must not wait for that one. */
    void addImageLinks (juce::Array<DocLink>&) override;
    juce::String getTextToCopy() const override { return code; }
    juce::String generateHtml() const override;

    SyntaxType getSyntaxType() const noexcept { return syntaxType; }

    // Never changes, so character ranges found by a search also hold in the editor that was made
    // from it.
    const juce::String code;

private:
    const SyntaxType syntaxType;
    // Null until first needed. Only the message thread may create it.
    std::unique_ptr<MarkdownCodeComponentBase> codeComponent;
};

/** "$[text](link)": a button that follows its link. */
class MarkdownParser::ActionButton final : public MarkdownParser::Element, private juce::Button::Listener
{
public:
    ActionButton (MarkdownParser&, int lineNumber, const juce::String& text, const juce::String& url);
    ~ActionButton() override;

    void draw (juce::Graphics&, juce::Rectangle<float>) override {}
    float getHeightForWidth (float width) override;
    float getTopMargin() const override { return 20.0f; }
    juce::Component* createComponent (int maxWidth) override;
    juce::String getTextToCopy() const override { return text; }

    // The address is kept as written and becomes a link only when the button is clicked.
    const juce::String text, url;

private:
    struct ButtonLookAndFeel final : juce::LookAndFeel_V3
    {
        explicit ButtonLookAndFeel (MarkdownParser& p) : parser (p) {}

        void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool isMouseOver, bool isButtonDown) override;
        void drawButtonText (juce::Graphics&, juce::TextButton&, bool isMouseOver, bool isButtonDown) override;

        // Read at each paint, so a change of the parser's style shows at the next one. The parser
        // must outlive the button.
        MarkdownParser& parser;
    };

    void buttonClicked (juce::Button*) override;

    // Declared before the button, so that it is destroyed after it.
    ButtonLookAndFeel lookAndFeel;
    std::unique_ptr<juce::TextButton> button;
    // Lets a queued click find out whether the element still exists.
    JUCE_DECLARE_WEAK_REFERENCEABLE (ActionButton)
};
} // namespace vexa
