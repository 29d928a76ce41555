/*
 * Ends a documentation page with links to its discussion and to the next page, on screen as a
 * component with two buttons and in an export as HTML. Both forms take their targets from
 * getNavigation(), which looks the page up in the database's flat list. The component asks once,
 * when it is first created, and keeps that answer; the HTML asks on each call. Author and date
 * come from the page's front matter, which the parser must have read before it makes the footer.
 */
#include "ui/markdown/docs/ContentFooter.h"

#include "ui/markdown/Markdown2HtmlConverter.h"
#include "ui/markdown/MarkdownRenderer.h"
#include "ui/markdown/docs/MarkdownDatabaseHolder.h"

namespace vexa
{
namespace
{
const juce::Colour grey { 0xff808080 };

// The path is escaped because it stands inside a quoted attribute.
juce::String hrefFor (const DocLink& link) { return "href=\"" + Markdown2HtmlConverter::escape (link.toString (DocLink::Format::HtmlPath)) + "\""; }
} // namespace

ContentFooter::ContentFooter (MarkdownParser& parser, int lineNumber, MarkdownDatabaseHolder& owner, const DocLink& page)
    : Element (parser, lineNumber), holder (owner), pageLink (page)
{
    const auto& header = parser.getFrontMatter();
    footerText.append ("Author: " + header.getKeyValue ("author") + "\n", juce::Font(), grey);
    footerText.append ("Modified: " + header.getKeyValue ("modified"), juce::Font(), grey);
}

// Defined here, where Content is a complete type, as the unique_ptr needs that to delete it.
ContentFooter::~ContentFooter() = default;

MarkdownParser::FooterFactory ContentFooter::makeFactory (MarkdownDatabaseHolder& holder, const DocLink& pageLink)
{
    // The holder is captured by reference and has to outlive the factory. The link is copied, so
    // the caller may pass a temporary.
    return [&holder, pageLink] (MarkdownParser& parser, int lineNumber) -> std::unique_ptr<MarkdownParser::Element>
    { return std::make_unique<ContentFooter> (parser, lineNumber, holder, pageLink); };
}

int ContentFooter::getIconSize() const
{
    const auto& style = parent.getStyleData();
    // The height is cut to a whole number before it is doubled, so the size is always even: 18.9
    // gives 36, not 37.
    return 2 * (int) style.getFont().withHeight (style.fontSize).getHeight();
}

ContentFooter::Navigation ContentFooter::getNavigation() const
{
    // An export asks from its worker thread: holding the database keeps it alive should a rebuild replace it meanwhile.
    Navigation result;
    const auto databaseInUse = holder.getDatabasePointer();
    auto& database = *databaseInUse;
    const auto& list = database.getFlatList();

    // An export names its page; a view leaves pageLink invalid and follows the parser's current
    // link. The anchor goes, since the search below is for the page and not for a place in it.
    result.currentLink = (pageLink.isValid() ? pageLink : parent.getLastLink()).withAnchor ({});
    // A page that is not in the list keeps itself as the next link, with an empty title.
    result.nextLink = result.currentLink;

    for (int i = 0; i < list.size(); ++i)
    {
        if (! (list.getReference (i).url == result.currentLink))
            continue;

        MarkdownDataBase::Item next;

        // The list also holds the headlines of a page as entries with anchors, which are passed
        // over: from /a in the list /a, /a#x, /a#y, /b the next page is /b. After the last page
        // nothing is found, and next stays an empty item.
        for (int j = i + 1; j < list.size(); ++j)
        {
            if (! (list.getReference (j).url.withAnchor ({}) == result.currentLink))
            {
                next = list.getReference (j);
                break;
            }
        }

        result.nextLink = database.getLink (next.url.withAnchor ({}).toString (DocLink::Format::UrlAndAnchor));
        result.nextTitle = next.tocString;
        break;
    }

    result.discussionLink = database.findDiscussionLink (result.currentLink);
    return result;
}

juce::Component* ContentFooter::createComponent (int maxWidth)
{
    if (footerComponent == nullptr)
        footerComponent = std::make_unique<Content> (*this, getNavigation());

    // Runs on every call, so an existing component follows a new width. The height is the one
    // getHeightForWidth() reports. The footer keeps ownership of the component it returns.
    footerComponent->setSize (maxWidth, 4 * getIconSize());
    return footerComponent.get();
}

juce::String ContentFooter::generateHtml() const
{
    using Html = Markdown2HtmlConverter;
    auto navigation = getNavigation();

    // A page without its own discussion still gets a working link, to the base address of the
    // discussions.
    if (! navigation.discussionLink.isValid())
        navigation.discussionLink = DocLink ({}, holder.getDiscussionBaseUrl());

    const auto left = Html::wrapInTag (Html::wrapInTag ("Join Discussion", "a", hrefFor (navigation.discussionLink)), "span",
                                       "class=\"content-footer-left\"");
    const auto right = Html::wrapInTag ("Next: " + Html::wrapInTag (Html::escape (navigation.nextTitle), "a", hrefFor (navigation.nextLink)),
                                        "span", "class=\"content-footer-right\"");
    const auto& header = parent.getFrontMatter();
    const auto metadata = Html::wrapInTag (Html::escape (header.getKeyValue ("author")) + "<br>" + Html::escape (header.getKeyValue ("modified")) + "<br>",
                                           "p", "class=\"content-footer-metadata\"");

    return Html::wrapInTag ("\n" + left + right + metadata, "div", "class=\"content-footer\"");
}

//==============================================================================
ContentFooter::Content::Content (ContentFooter& owner, const Navigation& navigationToUse) : navigation (navigationToUse), footer (owner)
{
    for (auto* button : { &discussionButton, &nextButton })
    {
        addAndMakeVisible (button);
        button->addListener (this);
        button->setLookAndFeel (&lookAndFeel);
    }

    nextButton.setEnabled (navigation.nextLink.isValid());
    discussionButton.setEnabled (navigation.discussionLink.isValid());

    const auto& style = footer.getParser().getStyleData();
    lookAndFeel.textColour = style.textColour;
    lookAndFeel.nextTitle = navigation.nextTitle;
    lookAndFeel.font = style.getFont().withHeight (style.fontSize);
}

ContentFooter::Content::~Content()
{
    // The buttons only refer to the look-and-feel, which is a member here, so they let go of it
    // before the members are destroyed.
    for (auto* button : { &discussionButton, &nextButton })
        button->setLookAndFeel (nullptr);
}

void ContentFooter::Content::resized()
{
    const auto iconSize = footer.getIconSize();
    // Set before the bounds, because the drawing code places icon and text by it.
    lookAndFeel.iconSize = iconSize;
    const auto buttonHeight = juce::jmin (getHeight(), iconSize);
    discussionButton.setBounds (0, 0, getWidth() / 4, buttonHeight);

    // Room for the icon, the title and some space, but never more than the discussion button
    // leaves free. With width 800, icon size 36 and a title 100.2 wide, the button is 108 + 101 =
    // 209 wide and starts at 591.
    const auto nextWidth = juce::jmin (getWidth() - getWidth() / 4,
                                       3 * iconSize + (int) std::ceil (lookAndFeel.font.getStringWidthFloat (navigation.nextTitle)));
    nextButton.setBounds (getWidth() - nextWidth, 0, nextWidth, buttonHeight);
}

void ContentFooter::Content::paint (juce::Graphics& g)
{
    const auto& style = footer.getParser().getStyleData();
    g.setColour (style.textColour.withAlpha ((juce::uint8) 0x33));

    // Each part takes at most what the parts above leave, so a low component gives empty parts
    // instead of negative heights. With height 144 and icon size 36 the line lies at 46, and the
    // text starts at 64 and is 70 high.
    const auto h = getHeight();
    const auto top = juce::jmin (h, footer.getIconSize());
    const auto gap = juce::jmin (h - top, 10);
    const auto line = juce::jmin (h - top - gap, 2);
    g.fillRect (0, top + gap, getWidth(), line);

    const auto rest = h - top - gap - line;
    const auto below = juce::jmin (rest, 6);
    footer.getFooterText().draw (g, juce::Rectangle<int> (10, top + gap + line + below + 10, juce::jmax (getWidth() - 20, 0),
                                                          juce::jmax (rest - below - 20, 0))
                                        .toFloat());
}

void ContentFooter::Content::buttonClicked (juce::Button* button)
{
    if (button == &nextButton)
    {
        // The cast gives null when the parser is not a renderer, and then the click does nothing.
        auto* renderer = dynamic_cast<MarkdownRenderer*> (&footer.getParser());
        juce::WeakReference<MarkdownRenderer> weakRenderer (renderer);

        // Following the link can replace the page together with this component and the button that
        // is still in its callback. The jump therefore waits for the message loop, and the lambda
        // carries a copy of the link and a weak reference, nothing of this object.
        juce::MessageManager::callAsync (
            [weakRenderer, link = navigation.nextLink]
            {
                if (auto* target = weakRenderer.get())
                    target->gotoLink (link);
            });
    }
    else if (button == &discussionButton && navigation.discussionLink.isValid())
    {
        juce::URL (navigation.discussionLink.toString (DocLink::Format::UrlAndAnchor)).launchInDefaultBrowser();
    }
}

void ContentFooter::Content::ButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                                     bool isMouseOver, bool isButtonDown)
{
    const auto overColour = grey.withAlpha ((juce::uint8) 0x1a);

    // Hovering and pressing add a layer each, so a button pressed under the mouse is tinted twice.
    if (isMouseOver)
        g.fillAll (overColour);

    if (isButtonDown)
        g.fillAll (overColour);

    // The button's text is the key that tells the two apart, here and in drawButtonText().
    // Renaming the discussion button in the header alone would draw it as the next button.
    const auto isDiscussion = button.getButtonText() == "Discussion";
    const auto iconWidth = juce::jmin (button.getWidth(), iconSize);
    auto box = isDiscussion ? juce::Rectangle<int> (0, 0, iconWidth, button.getHeight())
                            : juce::Rectangle<int> (button.getWidth() - iconWidth, 0, iconWidth, button.getHeight());
    // Leaves a border of an eighth of the button's height: a 36 by 36 box becomes 28 by 28. The
    // limit of half the box keeps it from turning inside out.
    box = box.reduced (juce::jmin (box.getWidth() / 2, button.getHeight() / 8), juce::jmin (box.getHeight() / 2, button.getHeight() / 8));

    if (g.getClipBounds().isEmpty())
        return;

    auto path = factory.createPath (isDiscussion ? "discussion" : "next");
    PathFactory::scalePath (path, box.toFloat());
    g.setColour (textColour.withAlpha (button.isEnabled() ? 1.0f : 0.1f));
    g.fillPath (path);
}

void ContentFooter::Content::ButtonLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto isDiscussion = button.getButtonText() == "Discussion";
    const auto iconWidth = juce::jmin (button.getWidth(), iconSize);
    const auto left = isDiscussion ? iconWidth : 0;

    g.setFont (font);
    g.setColour (textColour.withAlpha (button.isEnabled() ? 1.0f : 0.1f));
    g.drawText (isDiscussion ? juce::String ("Read the discussion") : "Next: " + nextTitle,
                juce::Rectangle<int> (left + 5, 5, juce::jmax (button.getWidth() - iconWidth - 10, 0), juce::jmax (button.getHeight() - 10, 0)),
                isDiscussion ? juce::Justification::centredLeft : juce::Justification::centredRight, true);
}
} // namespace vexa
