#pragma once

#include "base/containers/WeakListenerList.h"
#include "ui/markdown/MarkdownParser.h"
#include "ui/markdown/ViewportWithScrollCallback.h"

namespace vexa
{
/** A parsed document that lays itself out for a width, draws itself, hosts the components of its elements, and follows
    links with a history of back and forward.

    The usual order: construct, set the style data (which parses), add providers and resolvers, set a host, call
    getHeightForWidth() with the view's width, size the view, placeChildComponents(), and draw() from paint().
    Message thread.
*/
class MarkdownRenderer : public MarkdownParser, public ViewportWithScrollCallback::Listener
{
public:
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void documentParsed (const juce::Result&) = 0;
        virtual void scrollPositionRequested (float /*y*/) {}

        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    /** One followed link, undone by going back. */
    class NavigationAction final : public juce::UndoableAction
    {
    public:
        NavigationAction (MarkdownRenderer&, const DocLink& newLink);

        bool perform() override;
        bool undo() override;

    private:
        const float previousScrollY;
        const DocLink previousLink, newLink;
        const juce::String previousText;
        juce::WeakReference<MarkdownRenderer> renderer;
    };

    explicit MarkdownRenderer (const juce::String& markdownText, StringWidthFunction = {});
    ~MarkdownRenderer() override;

    void parse() override;
    void revealCurrentAnchor() override;
    bool gotoLink (const DocLink&) override;

    /** Cached per width. A width of 0 keeps the last height. */
    float getHeightForWidth (float width, bool forceUpdate = false);

    /** Only the elements that overlap the visible area, except on the first draw after a layout. */
    void draw (juce::Graphics&, juce::Rectangle<float> area, juce::Rectangle<int> visibleArea = {});

    /** Tells the listeners later, unless scrolling is suspended. */
    void scrollToY (float y);
    void setScrollingSuspended (bool shouldBeSuspended) noexcept { scrollingSuspended = shouldBeSuspended; }
    bool isScrollingSuspended() const noexcept { return scrollingSuspended; }
    float getScrollY() const noexcept { return scrollY; }

    void visibleAreaMoved (juce::Rectangle<int> newVisibleArea) override { scrollY = (float) newVisibleArea.getY(); }

    void goBackOrForward (bool forward);
    bool canGoBackOrForward (bool forward) const;
    juce::UndoManager& getNavigationHistory() noexcept { return navigationHistory; }

    /** The component that gets the elements' components. Held weakly. */
    void setHostComponent (juce::Component*);

    /** Hosts call it after every layout and in resized(). */
    void placeChildComponents();

    /** For an element whose size has changed. */
    void relayoutAndNotify();

    /** Follows the link under the mouse, parsed again against the root. False when there is none. */
    bool handleLinkClick (const juce::MouseEvent&, juce::Rectangle<float> area, const juce::File& root = {});

    void selectElementsInArea (juce::Rectangle<float>);
    juce::String getSelectedText() const;

    /** The anchor of the headline above a position, or empty for the first element. */
    juce::String findAnchorAtY (int y) const;

    /** In document coordinates. */
    juce::RectangleList<float> findSearchMatches (const juce::String&);

    /** Held weakly, once. */
    void addListener (Listener* listener) { listeners.add (listener); }

    float getLastHeight() const noexcept { return lastHeight; }

private:
    void notifyParsed();

    juce::UndoManager navigationHistory { 30000, 30 };
    float scrollY = 0.0f;
    bool scrollingSuspended = false;
    juce::Component::SafePointer<juce::Component> hostComponent;
    WeakListenerList<Listener> listeners;
    float lastWidth = -1.0f, lastHeight = -1.0f;
    bool drawEverything = true;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MarkdownRenderer)
};
} // namespace vexa
