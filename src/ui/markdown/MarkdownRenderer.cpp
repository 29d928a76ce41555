/*
 * Adds layout, drawing, scrolling and history to the parsed document. Layout, drawing, child
 * placement, selection and search walk the elements from the top and add up margin and height, so
 * a change to that sum in one has to be made in the others. parse() invalidates the layout and
 * getHeightForWidth() renews it; methods that read getLastHeight() rely on it having run. Links
 * that change the page go through the undo manager, whose actions call the base class's
 * gotoLink().
 */
#include "ui/markdown/MarkdownRenderer.h"

#include "ui/markdown/MarkdownElement.h"
#include "ui/markdown/MarkdownTextElements.h"

namespace vexa
{
// Takes its snapshot before the link is followed. The text is kept only when the current page has
// no valid link, as a linked page can be resolved again from the link alone.
MarkdownRenderer::NavigationAction::NavigationAction (MarkdownRenderer& owner, const DocLink& link)
    : previousScrollY (owner.scrollY),
      previousLink (owner.lastLink),
      newLink (link),
      previousText (owner.lastLink.isValid() ? juce::String() : owner.getCurrentText()),
      renderer (&owner)
{
}

bool MarkdownRenderer::NavigationAction::perform()
{
    // The base class's version is named on purpose: the renderer's own gotoLink() would start
    // another transaction and perform a new action from inside this one.
    if (auto* r = renderer.get())
        return r->MarkdownParser::gotoLink (newLink);

    return false;
}

bool MarkdownRenderer::NavigationAction::undo()
{
    if (auto* r = renderer.get())
    {
        if (previousLink.isValid())
            r->MarkdownParser::gotoLink (previousLink);
        else
        {
            // The first page was given as text, not reached by a link.
            r->lastLink = {};
            r->setNewText (previousText);
        }

        // Comes last, as following the previous link may itself scroll to an anchor or to the top.
        r->scrollToY (previousScrollY);
        return true;
    }

    return false;
}

MarkdownRenderer::MarkdownRenderer (const juce::String& text, StringWidthFunction measure) : MarkdownParser (text, std::move (measure)) {}

// The children have to leave the host while the elements still exist, and those belong to the base
// class, which is destroyed later. Clearing the master reference turns pending scroll callbacks
// and stored actions into no-ops.
MarkdownRenderer::~MarkdownRenderer()
{
    setHostComponent (nullptr);
    masterReference.clear();
}

void MarkdownRenderer::parse()
{
    // A width of -1 marks the layout as missing, so the next getHeightForWidth() can't return the
    // cached height and revealCurrentAnchor() does nothing until then.
    lastWidth = -1.0f;
    drawEverything = true;
    MarkdownParser::parse();
    notifyParsed();
}

void MarkdownRenderer::notifyParsed()
{
    const auto result = getParseResult();
    listeners.call ([&] (Listener& listener) { listener.documentParsed (result); });
}

float MarkdownRenderer::getHeightForWidth (float width, bool forceUpdate)
{
    if (width == 0.0f && lastHeight > 0.0f)
        return lastHeight;

    if (width == lastWidth && ! forceUpdate)
        return lastHeight;

    auto y = 0.0f;

    for (const auto& element : elements)
    {
        // The anchor is noted before the top margin is added, so scrolling to a headline keeps the
        // space above it in view.
        if (auto* headline = dynamic_cast<Headline*> (element.get()))
            headline->anchorY = y;

        y += element->getTopMargin();
        y += element->getHeightForWidthCached (width, forceUpdate);
    }

    lastWidth = width;
    lastHeight = y;
    drawEverything = true;
    return y;
}

// Margins and heights are cut to what is left of the area, so nothing is given a box beyond its
// bottom. In an area 100 high, two elements with margin 10 and height 60 get boxes of 60 and 20.
// An empty visible area turns culling off.
void MarkdownRenderer::draw (juce::Graphics& g, juce::Rectangle<float> area, juce::Rectangle<int> visibleArea)
{
    auto remaining = area.getHeight();
    auto y = area.getY();
    const auto cullNothing = drawEverything || visibleArea.getWidth() <= 0 || visibleArea.getHeight() <= 0;

    for (const auto& element : elements)
    {
        const auto height = element->getHeightForWidthCached (area.getWidth());
        const auto margin = std::min (remaining, element->getTopMargin());
        remaining -= margin;
        const auto top = y + margin;
        const auto elementHeight = std::min (remaining, height);
        remaining -= elementHeight;

        const juce::Rectangle<float> box (area.getX(), top, area.getWidth(), elementHeight);

        if (cullNothing || box.toNearestInt().intersects (visibleArea))
            element->draw (g, box);

        y = top + elementHeight;
    }

    drawEverything = false;
}

void MarkdownRenderer::scrollToY (float y)
{
    if (scrollingSuspended)
        return;

    // The position is stored at once, but the listeners hear of it from a later message, when the
    // renderer may be gone; hence the weak reference. While scrolling is suspended, the position
    // isn't stored either.
    scrollY = y;
    juce::MessageManager::callAsync (
        [self = juce::WeakReference<MarkdownRenderer> (this), y]
        {
            if (auto* renderer = self.get())
                renderer->listeners.call ([y] (Listener& listener) { listener.scrollPositionRequested (y); });
        });
}

bool MarkdownRenderer::gotoLink (const DocLink& link)
{
    // The browser opens it; the page and its history stay.
    if (link.getType() == DocLink::Type::Web)
        return MarkdownParser::gotoLink (link);

    // A transaction for each link makes one step back undo exactly one link. The undo manager
    // takes ownership of the action and runs it right away, and going forward runs perform()
    // again.
    navigationHistory.beginNewTransaction ("New Link");
    return navigationHistory.perform (new NavigationAction (*this, link));
}

void MarkdownRenderer::revealCurrentAnchor()
{
    if (lastWidth == -1.0f)
        return;

    const auto anchor = lastLink.toString (DocLink::Format::AnchorOnly);

    if (anchor.isEmpty())
    {
        scrollToY (0.0f);
        return;
    }

    // The layout is forced so that every headline's anchorY is up to date before it is used as a
    // scroll target.
    getHeightForWidth (lastWidth, true);

    for (const auto& element : elements)
        if (auto* headline = dynamic_cast<Headline*> (element.get()); headline != nullptr && headline->getAnchorURL() == anchor)
            scrollToY (headline->anchorY);
}

void MarkdownRenderer::goBackOrForward (bool forward)
{
    if (forward)
        navigationHistory.redo();
    else
        navigationHistory.undo();
}

bool MarkdownRenderer::canGoBackOrForward (bool forward) const
{
    return forward ? navigationHistory.canRedo() : navigationHistory.canUndo();
}

void MarkdownRenderer::setHostComponent (juce::Component* newHost)
{
    if (newHost == hostComponent.getComponent() && newHost != nullptr)
        return;

    // placeChildComponents() adds only children without a parent, so any left in the old host
    // would never move to the new one.
    if (auto* previous = hostComponent.getComponent())
        for (const auto& element : elements)
            if (auto* child = element->createComponent (previous->getWidth()))
                previous->removeChildComponent (child);

    hostComponent = newHost;
}

// Needs a layout for the host's width first, as it adds up the last heights. Children are moved
// but not resized here.
void MarkdownRenderer::placeChildComponents()
{
    auto* host = hostComponent.getComponent();

    if (host == nullptr || host->getWidth() == 0)
        return;

    auto y = 0.0f;

    for (const auto& element : elements)
    {
        y += element->getTopMargin();

        if (auto* child = element->createComponent (host->getWidth()))
        {
            if (child->getParentComponent() == nullptr)
                host->addAndMakeVisible (child);

            child->setTopLeftPosition (0, (int) y);
        }

        y += element->getLastHeight();
    }
}

void MarkdownRenderer::relayoutAndNotify()
{
    // Saved first, because a listener that reacts to the new layout may move the visible area and
    // with it scrollY.
    const auto position = scrollY;
    getHeightForWidth (lastWidth, true);
    notifyParsed();
    scrollToY (position);
}

bool MarkdownRenderer::handleLinkClick (const juce::MouseEvent& e, juce::Rectangle<float> area, const juce::File& root)
{
    const auto hit = getHyperLink (e, area);

    if (! hit.valid)
        return false;

    // The link is built again from its full text so that it resolves against the given root; the
    // tag is then carried over from the original.
    return gotoLink (DocLink (root, hit.url.toString (DocLink::Format::Full)).withTag (hit.url.getTag()));
}

// Touching edges don't count: with elements at 0 to 40 and 40 to 90, a band from 40 to 60 selects
// only the second.
void MarkdownRenderer::selectElementsInArea (juce::Rectangle<float> area)
{
    auto y = 0.0f;

    for (const auto& element : elements)
    {
        const auto bottom = y + element->getTopMargin() + element->getLastHeight();
        // Only the band counts: a drag straight down has no width, and the empty area at the origin selects nothing.
        element->selected = area.getY() < bottom && std::max (area.getBottom(), area.getY()) > y;
        y = bottom;
    }
}

juce::String MarkdownRenderer::getSelectedText() const
{
    juce::String text;

    for (const auto& element : elements)
        if (element->selected)
            text << element->getTextToCopy() << "\n";

    return text;
}

// The element that reaches y is still examined before the loop ends, so a headline at that
// position counts itself. With a headline 50 high, text of 100 and a headline of 40, y = 160 gives
// the second headline and y = 120 the first, which returns empty as the document's first element.
juce::String MarkdownRenderer::findAnchorAtY (int y) const
{
    auto sum = 0;
    const Headline* last = nullptr;

    for (const auto& element : elements)
    {
        sum = (int) ((float) sum + element->getTopMargin() + element->getLastHeight());

        if (auto* headline = dynamic_cast<const Headline*> (element.get()))
            last = headline;

        if (sum >= y)
            break;
    }

    if (last == nullptr || (! elements.empty() && last == elements.front().get()))
        return {};

    return last->getAnchorURL();
}

// An element's hits are relative to the point below its top margin, so both the sum so far and the
// margin are added. Hits without an area are left out.
juce::RectangleList<float> MarkdownRenderer::findSearchMatches (const juce::String& search)
{
    juce::RectangleList<float> matches;
    auto y = 0.0f;

    for (const auto& element : elements)
    {
        element->searchInContent (search);

        for (const auto& hit : element->searchResults)
            if (const auto moved = hit.translated (0.0f, y + element->getTopMargin()); moved.getWidth() > 0.0f && moved.getHeight() > 0.0f)
                matches.add (moved);

        y += element->getTopMargin() + element->getLastHeight();
    }

    return matches;
}
} // namespace vexa
