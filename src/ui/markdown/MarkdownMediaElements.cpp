/*
 * Implements the page elements that need more than laid-out text: pictures, code blocks and link
 * buttons. Each one reports its height for a width and, where it needs a live component, creates
 * that on first use, keeps ownership and returns a plain pointer. Pictures are fetched through the
 * parser while their height is measured, so measuring has to come before drawing. Code blocks
 * measure, search and collect links through their editor, and fall back to a plain calculation or
 * do nothing off the message thread.
 */
#include "ui/markdown/MarkdownMediaElements.h"

#include "ui/markdown/CodeBlockHtml.h"
#include "ui/markdown/Markdown2HtmlConverter.h"
#include "ui/markdown/MarkdownCodeComponent.h"

namespace vexa
{
namespace
{
// Pixels. It is both the widest size written to HTML and the mark for "no limit": a picture of
// exactly this width gets no style.
constexpr float maximumExportWidth = 2000.0f;
}

//==============================================================================
MarkdownParser::ImageElement::ImageElement (MarkdownParser& parser, int line, const juce::String& text, const juce::String& address)
    : Element (parser, line), imageText (text), imageURL (DocLink::createWithoutRoot (address))
{
    HyperLink link;
    link.valid = true;
    link.url = imageURL;
    link.displayString = imageText;
    // Put at the front because generateHtml names its target as {LINK0}.
    hyperLinks.insert (hyperLinks.begin(), link);
}

MarkdownParser::ImageElement::~ImageElement() = default;

// Fetches the picture as a side effect, which draw and createComponent then use. A picture that
// could not be found takes no height at all, not even the extra strip of an animated one.
float MarkdownParser::ImageElement::getHeightForWidth (float width)
{
    if (imageURL.toString (DocLink::Format::LastUrlPart).endsWith ("gif"))
        isGif = true;

    const auto extra = isGif ? 50.0f : 0.0f;

    // Reuses the picture only for exactly the same width. An invalid picture never counts as
    // loaded, so each call asks the parser for it again.
    if (loadedImage.isValid() && width == imageWidth)
        return (float) loadedImage.getHeight() + extra;

    imageWidth = width;
    loadedImage = parent.resolveImage (imageURL, width);
    return loadedImage.isValid() ? (float) loadedImage.getHeight() + extra : 0.0f;
}

void MarkdownParser::ImageElement::draw (juce::Graphics& g, juce::Rectangle<float> area)
{
    // JUCE draws images with the current opacity, so a translucent colour set earlier would make
    // the picture fade.
    g.setOpacity (1.0f);

    // Moved up by half the top margin, 15 pixels, and set on whole pixels.
    if (loadedImage.isValid() && ! g.getClipBounds().isEmpty())
        g.drawImageAt (loadedImage, (int) area.getX(), (int) (area.getY() - getTopMargin() * 0.5f));
}

// Relies on getHeightForWidth having run: that call sets isGif and loads the picture which gives
// the size. Returns null for a still picture, and does not use the maximum width.
juce::Component* MarkdownParser::ImageElement::createComponent (int)
{
    if (isGif && gifPlayer == nullptr)
        gifPlayer = std::make_unique<GifPlayer> (*this);

    if (gifPlayer == nullptr)
        return nullptr;

    // At least 50 pixels each way, so the player can still be clicked without a picture. One of
    // 300 by 200 gives 300 by 250, with the same 50 extra as the measured height.
    const auto width = loadedImage.isValid() && loadedImage.getWidth() > 50 ? loadedImage.getWidth() : 50;
    const auto height = std::max (loadedImage.isValid() ? loadedImage.getHeight() + 50 : 0, 50);
    gifPlayer->setSize (width, height);
    return gifPlayer.get();
}

juce::String MarkdownParser::ImageElement::generateHtml() const
{
    const auto sizeText = imageURL.getExtraString();
    auto width = maximumExportWidth;

    // A size that reads as no number ("nan") is no size, rather than a width of nothing.
    if (const auto value = (float) parseLinkSize (sizeText); sizeText.isNotEmpty() && ! std::isnan (value))
        width = std::min (value > 0.0f ? value : -value * maximumExportWidth, maximumExportWidth);

    juce::String style;

    if (width != maximumExportWidth)
        style = width <= 1.0f ? "style=\"max-width:" + juce::String (juce::roundToInt (width * 100.0f)) + "%;\" "
                              : "style=\"max-width:" + juce::String (juce::roundToInt (width)) + "px;\" ";

    return Markdown2HtmlConverter::wrapInTag ({}, "img", style + "src=\"{LINK0}\"");
}

void MarkdownParser::ImageElement::GifPlayer::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0x80808080));

    const auto x = (getWidth() - 100) / 2, y = (getHeight() - 100) / 2;
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x80));
    g.fillEllipse ((float) x, (float) y, 100.0f, 100.0f);

    juce::Path play;
    play.addTriangle (0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.5f);
    // Scales the unit triangle to 50 by 50 pixels. Its box is centred 5 pixels to the right of the
    // circle's centre, as most of the triangle's surface lies on its left.
    play.applyTransform (play.getTransformToScaleToFit ({ (float) x + 30.0f, (float) y + 25.0f, 50.0f, 50.0f }, true));
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x80));

    if (! g.getClipBounds().isEmpty())
        g.fillPath (play);
}

void MarkdownParser::ImageElement::GifPlayer::mouseEnter (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}
void MarkdownParser::ImageElement::GifPlayer::mouseExit (const juce::MouseEvent&) { setMouseCursor (juce::MouseCursor::NormalCursor); }

void MarkdownParser::ImageElement::GifPlayer::mouseDown (const juce::MouseEvent&)
{
    if (auto* viewport = findParentComponentOfClass<ViewportWithScrollCallback>())
        viewport->addListener (this);

    setMouseCursor (juce::MouseCursor::NormalCursor);
}

//==============================================================================
MarkdownParser::CodeBlock::CodeBlock (MarkdownParser& parser, int line, const juce::String& codeText, SyntaxType type)
    : Element (parser, line), code (codeText), syntaxType (type)
{
}

// Defined here because the unique_ptr needs the complete component type to delete it, and the
// header only declares that type.
MarkdownParser::CodeBlock::~CodeBlock() = default;

juce::Component* MarkdownParser::CodeBlock::createComponent (int maxWidth)
{
    if (codeComponent == nullptr)
        codeComponent = std::make_unique<MarkdownCodeComponentBase> (syntaxType, code, parent.getStyleData().fontSize, &parent);

    codeComponent->setSize (maxWidth, codeComponent->getPreferredHeight());
    // JUCE calls resized only when the size has changed, so this lays out the content again even
    // at the same size.
    codeComponent->resized();
    return codeComponent.get();
}

float MarkdownParser::CodeBlock::getHeightForWidth (float width)
{
    // Scripts and exports lay pages out on other threads, where no component may be made.
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return (float) (codeComponent != nullptr ? codeComponent->getPreferredHeight()
                                                 : MarkdownCodeComponentBase::getPreferredHeightFor (code, parent.getStyleData().fontSize))
               + 20.0f;

    // Creates the editor or resizes it to the new width, cut to whole pixels. The 20 added below
    // is the same as on other threads, so both ways leave equal room around the code.
    createComponent ((int) width);
    return (float) codeComponent->getPreferredHeight() + 20.0f;
}

void MarkdownParser::CodeBlock::searchInContent (const juce::String& search)
{
    // Hits of an earlier search that finds nothing here would still be counted and marked as if they were its own.
    searchResults.clear();

    // The hits are placed by the editor, which only the message thread may make.
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return;

    const auto ranges = findSearchRanges (code, search, true);

    if (ranges.empty())
    {
        // Clears the marks of the previous search, but does not create an editor just for that.
        if (codeComponent != nullptr)
            codeComponent->setSearchHits ({});

        return;
    }

    // The last width can be 0 before the first layout, hence at least 1. The cast cannot fail, as
    // createComponent returns codeComponent itself.
    auto& component = dynamic_cast<MarkdownCodeComponentBase&> (*createComponent (std::max (1, (int) getLastWidth())));
    const auto& editor = component.getEditor();
    const juce::CodeDocument& document = editor.getDocument();
    const auto shown = component.getLocalBounds().toFloat();

    // The component stands at the top of the element's area, so a hit lies where the editor draws its text; one in
    // the lines that a collapsed block hides, or past its right edge, would mark whatever lies there instead.
    for (const auto& range : ranges)
    {
        juce::Rectangle<int> box;

        // The union of an empty rectangle with another is the other one, so the empty start does
        // not pull the box to the origin. A hit that spans lines gets one box around all of its
        // characters.
        for (auto i = range.getStart(); i < range.getEnd(); ++i)
            box = box.getUnion (editor.getCharacterBounds (juce::CodeDocument::Position (document, i)));

        if (const auto hit = box.toFloat().getIntersection (shown); ! hit.isEmpty())
            searchResults.push_back (hit);
    }

    // The element's results and the marks in the editor come from the same list, so what is
    // counted is also what is shown.
    component.setSearchHits (searchResults);
}

void MarkdownParser::CodeBlock::addImageLinks (juce::Array<DocLink>& links)
{
    // The crawler walks pages on a worker that the message thread may be waiting to stop, so it is never made to wait here.
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return;

    // A component that is laid out keeps its width.
    if (codeComponent == nullptr)
        createComponent (800);

    codeComponent->addImageLinks (links);
}

// Needs only the text and its syntax, so an export does not create the editor.
juce::String MarkdownParser::CodeBlock::generateHtml() const { return createCodeBlockHtml (syntaxType, code); }

//==============================================================================
MarkdownParser::ActionButton::ActionButton (MarkdownParser& parser, int line, const juce::String& buttonText, const juce::String& target)
    : Element (parser, line), text (buttonText), url (target), lookAndFeel (parser)
{
}

MarkdownParser::ActionButton::~ActionButton()
{
    // The button lets go of the look and feel while both still exist.
    if (button != nullptr)
        button->setLookAndFeel (nullptr);

    // From here on a click that is still queued finds a null reference and does nothing.
    masterReference.clear();
}

// Does not depend on the width. The font height is cut to whole pixels first, so 17.6 gives 37.
float MarkdownParser::ActionButton::getHeightForWidth (float) { return (float) (int) parent.getStyleData().getFont().getHeight() + 20.0f; }

juce::Component* MarkdownParser::ActionButton::createComponent (int maxWidth)
{
    if (button == nullptr)
    {
        button = std::make_unique<juce::TextButton> (text);
        button->setButtonText (text);
        button->addListener (this);
        button->setLookAndFeel (&lookAndFeel);
        // Sized only once: 150 wide for a maximum of 150, 200 for one of 600. Later calls return
        // the same button unchanged.
        button->setSize (std::min (maxWidth, 200), (int) getHeightForWidth ((float) maxWidth));
    }

    return button.get();
}

void MarkdownParser::ActionButton::buttonClicked (juce::Button*)
{
    // Following the link may replace the page and delete this element with its button, so it waits
    // until the click has returned. The weak reference covers an element that is gone by then.
    juce::MessageManager::callAsync (
        [self = juce::WeakReference<ActionButton> (this)]
        {
            if (auto* element = self.get())
                element->parent.gotoLink (DocLink::createWithoutRoot (element->url));
        });
}

void MarkdownParser::ActionButton::ButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button&, const juce::Colour&,
                                                                            bool isMouseOver, bool isButtonDown)
{
    g.fillAll (parser.getStyleData().linkBgColour);

    // Each layer is about 10% black and they add up, so a button pressed under the mouse ends up
    // about 19% darker.
    if (isMouseOver)
        g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) 0x1a));

    if (isButtonDown)
        g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) 0x1a));
}

void MarkdownParser::ActionButton::ButtonLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto& style = parser.getStyleData();
    g.setFont (style.getFont());
    g.setColour (style.textColour);
    g.drawText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, true);
}
} // namespace vexa
