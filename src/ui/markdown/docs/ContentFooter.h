#pragma once

#include "ui/markdown/MarkdownElement.h"
#include "ui/style/PathFactory.h"

namespace vexa
{
class MarkdownDatabaseHolder;

/** The end of a documentation page: "Discussion" and "Next" buttons over the page's author and date.

    Its component is made only when a view hosts it, so a page laid out or exported on a worker thread makes none.
*/
class ContentFooter final : public MarkdownParser::Element
{
public:
    /** Where the footer leads, as the database stands. */
    struct Navigation
    {
        DocLink currentLink, nextLink, discussionLink;
        juce::String nextTitle;
    };

    class Content;

    /** Without a page link the footer belongs to the parser's current page. */
    ContentFooter (MarkdownParser&, int lineNumber, MarkdownDatabaseHolder&, const DocLink& pageLink = {});
    ~ContentFooter() override;

    /** A factory for a parser that should end its pages with a footer. An exporter names the page it converts. */
    static MarkdownParser::FooterFactory makeFactory (MarkdownDatabaseHolder&, const DocLink& pageLink = {});

    void draw (juce::Graphics&, juce::Rectangle<float>) override {}
    float getHeightForWidth (float) override { return 4.0f * (float) getIconSize(); }
    float getTopMargin() const override { return 30.0f; }
    juce::Component* createComponent (int maxWidth) override;
    juce::String getTextToCopy() const override { return footerText.getText(); }
    juce::String generateHtml() const override;

    Navigation getNavigation() const;

    /** Twice the height of the style's font: 36 at the default size. */
    int getIconSize() const;

    MarkdownParser& getParser() const noexcept { return parent; }
    const juce::AttributedString& getFooterText() const noexcept { return footerText; }

private:
    MarkdownDatabaseHolder& holder;
    const DocLink pageLink;
    juce::AttributedString footerText;
    std::unique_ptr<Content> footerComponent;
};

/** The buttons and the text of a footer. Message thread. */
class ContentFooter::Content final : public juce::Component, public juce::Button::Listener
{
public:
    Content (ContentFooter&, const Navigation&);
    ~Content() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    juce::TextButton& getDiscussionButton() noexcept { return discussionButton; }
    juce::TextButton& getNextButton() noexcept { return nextButton; }

private:
    struct ButtonLookAndFeel final : juce::LookAndFeel_V3
    {
        void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool isMouseOver, bool isButtonDown) override;
        void drawButtonText (juce::Graphics&, juce::TextButton&, bool isMouseOver, bool isButtonDown) override;

        int iconSize = 36;
        juce::Colour textColour;
        juce::Font font;
        IconPathFactory factory { "FooterFactory", { { "next", "forward" }, { "discussion" } } };
        juce::String nextTitle;
    };

    ButtonLookAndFeel lookAndFeel;
    juce::TextButton discussionButton { "Discussion" }, nextButton { "Next" };
    const Navigation navigation;
    ContentFooter& footer;
};
} // namespace vexa
