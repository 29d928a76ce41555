/*
 * Shows one component at a zoom and a scroll position, and at times fades it into another or
 * covers it with a popup. Changes of the view go through two scroll bars, whose positions then
 * place the content. Zooming and resizing set the bars from the anchor, a point of the view tied
 * to a point of the content; dragging and the wheel move the bars themselves, and the anchor is
 * tied anew. While the content is hidden for a swap or a freeze, a timer scales a picture of it.
 * The content must not be null.
 */
#include "ui/widgets/layout/ZoomableViewport.h"

#include "base/async/DelayedFunctionCaller.h"
#include "base/async/SafeAsyncCall.h"
#include "ui/style/Fonts.h"
#include "ui/style/Palette.h"
#include "ui/widgets/images/ImageEffects.h"

namespace vexa
{
using Momentum = juce::AnimatedPosition<juce::AnimatedPositionBehaviours::ContinuousWithMomentum>;

/** One direction of scrolling. */
class ZoomableViewport::Axis final : private Momentum::Listener
{
public:
    Axis (ZoomableViewport& viewport, bool isVertical) : bar (isVertical), owner (viewport)
    {
        // The start runs from 0 to 1, so the limits reach one thumb length further: 1.0 + 0.2. The
        // viewport is not told, as it has no content yet.
        bar.setRangeLimits (0.0, 1.2, juce::dontSendNotification);
        bar.setCurrentRange (0.5, 0.2, juce::dontSendNotification);
        bar.addListener (&owner);
        owner.addAndMakeVisible (bar);

        momentum.behaviour.setFriction (0.08);
        momentum.behaviour.setMinimumVelocity (0.12);
        momentum.addListener (this);
    }

    /** Where the content's near edge lies in the view. */
    double getEdge() const { return 0.75 * getViewLength() - bar.getCurrentRangeStart() * getTravel(); }

    // Solves getEdge() for the scroll position. With a view of 800 and content of 1200 the travel
    // is 400 + 1200 = 1600, and the centred edge of -200 gives (600 + 200) / 1600 = 0.5. The bar
    // clamps an edge that is out of reach.
    void moveEdgeTo (double edge)
    {
        const auto thumb = std::max (0.3, getViewLength() / std::max (1.0, getContentLength()));
        bar.setRangeLimits (0.0, thumb + 1.0, juce::dontSendNotification);
        // The notice must come before this returns: updateScrollBars() ignores it only while its
        // flag is set, and a later one would tie the anchor anew.
        bar.setCurrentRange ((0.75 * getViewLength() - edge) / getTravel(), thumb, juce::sendNotificationSync);
    }

    void centre() { moveEdgeTo ((getViewLength() - getContentLength()) * 0.5); }
    void scrollBy (double amount) { bar.setCurrentRangeStart (bar.getCurrentRangeStart() + amount); }

    void beginDrag()
    {
        // The wheel and zooming move the bar without telling the momentum, so each drag starts
        // from the bar's own position.
        momentum.setLimits ({ 0.0, 1.0 });
        momentum.setPosition (bar.getCurrentRangeStart());
        momentum.beginDrag();
    }

    // Negated, since a higher position moves the content left or up. With a travel of 1600, 160
    // pixels to the right change the position by -0.1, which shifts the edge by the same 160
    // pixels: the content sticks to the pointer.
    void drag (int pixelsFromStart) { momentum.drag (-pixelsFromStart / getTravel()); }
    void endDrag() { momentum.endDrag(); }

    juce::ScrollBar bar;

private:
    void positionChanged (Momentum&, double position) override { bar.setCurrentRangeStart (position); }

    double getViewLength() const { return bar.isVertical() ? owner.getHeight() : owner.getWidth(); }
    double getContentLength() const { return bar.isVertical() ? owner.getPlacedSize().y : owner.getPlacedSize().x; }
    // At least 1, because moveEdgeTo() and drag() divide by it even when view and content have no
    // size.
    double getTravel() const { return std::max (1.0, 0.5 * getViewLength() + getContentLength()); }

    ZoomableViewport& owner;
    Momentum momentum;
};

/** Follows the mouse over the content and all inside it. */
class ZoomableViewport::MouseWatcher final : public juce::MouseListener
{
public:
    explicit MouseWatcher (ZoomableViewport& viewport) : owner (viewport) {}
    // Passes on moves alone, so that presses and drags inside the content do not start scrolling
    // through here.
    void mouseMove (const juce::MouseEvent& e) override { owner.mouseMove (e); }

private:
    ZoomableViewport& owner;
};

/** The dark veil over the whole viewport, and on it a frame that can be dragged. */
class ZoomableViewport::Popup final : public juce::Component
{
public:
    Popup (ZoomableViewport& viewport, std::unique_ptr<juce::Component> body, juce::Rectangle<int> source)
        : owner (viewport), holder (std::move (body)), sourceArea (source)
    {
        setBounds (owner.getLocalBounds());
        addAndMakeVisible (holder);

        // Grows more slowly than the content, leaves 50 pixels of the view free, and never shrinks
        // the body. At zoom 2, a frame of 320 x 282 in a view of 800 x 600 gets the least of 1.62,
        // 2.34 and 1.95.
        const auto scale = std::min ({ std::pow (owner.zoom, 0.7f), (float) (getWidth() - 50) / (float) holder.getWidth(),
                                       (float) (getHeight() - 50) / (float) holder.getHeight() });
        holder.setTransform (juce::AffineTransform::scale (std::max (1.0f, scale)));
        holder.centre();
        // Taken before the popup joins the viewport, or the veil and the frame would be in their
        // own background.
        holder.setBackground (owner.createComponentSnapshot (holder.getBoundsInParent()));

        owner.addAndMakeVisible (this);

        if (isShowing())
            holder.grabKeyboardFocus();
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0x801d1d1d));
        g.setColour (palette::accent.withAlpha (0.1f));
        g.fillRoundedRectangle (sourceArea.toFloat(), 2.0f);
        // Drawn here because the frame cannot paint outside its own bounds. That is also why
        // childBoundsChanged() repaints the whole veil when the frame moves.
        juce::DropShadow (palette::black (0x80), 40, {}).drawForRectangle (g, holder.getBoundsInParent());
    }

    void childBoundsChanged (juce::Component*) override { repaint(); }
    // Destroys this popup within its own callback, so nothing may use a member afterwards. Clicks
    // on the frame do not arrive here, as it handles them for dragging.
    void mouseDown (const juce::MouseEvent&) override { owner.showPopup (nullptr); }

    juce::Component* getBody() const noexcept { return holder.getBody(); }

private:
    class Holder final : public juce::Component
    {
    public:
        explicit Holder (std::unique_ptr<juce::Component> component) : body (std::move (component))
        {
            body->setTopLeftPosition (margin, titleHeight + margin);
            addAndMakeVisible (*body);
            // The body was placed before it had a parent, so no notice has sized the frame yet. A
            // body of 300 x 230 makes a frame of 320 x 282.
            childBoundsChanged (body.get());
        }

        void centre()
        {
            if (const auto* parent = getParentComponent())
                setCentrePosition (parent->getLocalBounds().getCentre());
        }

        /** Shown blurred, like frosted glass. */
        void setBackground (const juce::Image& behind)
        {
            // Halving a side of 1 would leave an image without pixels.
            if (behind.getWidth() < 2 || behind.getHeight() < 2)
                return;

            background = behind.rescaled (behind.getWidth() / 2, behind.getHeight() / 2);
            ImageEffects::stackBlur (background, 20);
        }

        void childBoundsChanged (juce::Component*) override
        {
            setSize (body->getWidth() + 2 * margin, body->getHeight() + 2 * margin + titleHeight);
        }

        // A body that changes its size brings the frame back to the middle, even after it was
        // dragged elsewhere.
        void resized() override { centre(); }

        void paint (juce::Graphics& g) override
        {
            const auto title = getLocalBounds().removeFromTop (titleHeight).reduced (1);

            g.drawImage (background, getLocalBounds().toFloat(), juce::RectanglePlacement::fillDestination);
            g.fillAll (juce::Colour (0xaf2b2b2b));
            g.setColour (palette::white (0x33));
            g.drawRect (getLocalBounds());
            g.setColour (palette::white (0x0d));
            g.fillRect (title);
            g.setColour (juce::Colours::white);
            g.setFont (fonts::bold (16.0f));
            g.drawText (body->getName(), title, juce::Justification::centred, true);
        }

        void mouseDown (const juce::MouseEvent& e) override { dragger.startDraggingComponent (this, e); }
        void mouseDrag (const juce::MouseEvent& e) override { dragger.dragComponent (this, e, nullptr); }

        juce::Component* getBody() const noexcept { return body.get(); }

    private:
        static constexpr int titleHeight = 32, margin = 10;

        const std::unique_ptr<juce::Component> body;
        juce::Image background;
        juce::ComponentDragger dragger;
    };

    ZoomableViewport& owner;
    Holder holder;
    const juce::Rectangle<int> sourceArea;
};

ZoomableViewport::ZoomableViewport (std::unique_ptr<juce::Component> firstContent)
    : horizontal (std::make_unique<Axis> (*this, false)),
      vertical (std::make_unique<Axis> (*this, true)),
      mouseWatcher (std::make_unique<MouseWatcher> (*this))
{
    setColour (backgroundColourId, juce::Colour (0xff1d1d1d));
    setOpaque (true);
    // The fader is declared after the axes, so it is destroyed before the bars it was given.
    fader.addScrollBarToAnimate (horizontal->bar);
    fader.addScrollBarToAnimate (vertical->bar);
    vertical->bar.setColour (juce::ScrollBar::thumbColourId, palette::white (0x80));
    installContent (std::move (firstContent));
    enableDragScrolling();
}

// The content is destroyed with the members, after this body, and would still notify a viewport
// that is partly gone.
ZoomableViewport::~ZoomableViewport() { content->removeComponentListener (this); }

// Replaces and destroys the old content. The new one gets its scale and place only with the next
// applyZoom(), so callers have to follow up with one.
void ZoomableViewport::installContent (std::unique_ptr<juce::Component> newContent)
{
    if (content != nullptr)
        content->removeComponentListener (this);

    content = std::move (newContent);
    content->addComponentListener (this);
    content->addMouseListener (mouseWatcher.get(), true);
    // At the very back, so that the scroll bars and a popup stay above it.
    addAndMakeVisible (*content, 0);
}

// Hides the old content behind a picture, zooms at 300 ms and swaps at 500 ms. A call in between
// only replaces the waiting content: its target is ignored and the timing stays that of the first
// call.
void ZoomableViewport::setNewContent (std::unique_ptr<juce::Component> newContent, juce::Component* target)
{
    // A transition that is under way simply ends with the newer content.
    if (std::exchange (waitingContent, std::move (newContent)) != nullptr)
        return;

    // Rendered at the current zoom, so that its pixels match those on the screen: content of 400 x
    // 300 at zoom 2 gives 800 x 600.
    snapshot = content->createComponentSnapshot (content->getLocalBounds(), true, zoom);
    snapshotArea = content->getBoundsInParent().toFloat();
    snapshotOpacity = 1.0f;
    content->setVisible (false);
    startTimer (30);

    new DelayedFunctionCaller (
        [self = SafePointer (this), towards = SafePointer (target)]() mutable
        {
            // Either component may have gone within the delay. The old content is hidden by now,
            // so this moves the bars and informs the zoom listeners, while the picture keeps its
            // own growth.
            if (self != nullptr && self->waitingContent != nullptr)
                self->zoomToArea (towards != nullptr ? self->content->getLocalArea (towards, towards->getLocalBounds())
                                                     : self->content->getLocalBounds());
        },
        300);

    new DelayedFunctionCaller (
        [self = SafePointer (this)]() mutable
        {
            if (self != nullptr)
                self->finishContentSwap();
        },
        500);
}

void ZoomableViewport::finishContentSwap()
{
    installContent (std::move (waitingContent));
    snapshot = {};
    // The timer multiplies the opacity, so the fade needs a start above 0. After 16 ticks of
    // fading out it is about 0.19; from the floor of 0.1 it takes 13 ticks, some 390 ms, to reach
    // 1.
    snapshotOpacity = std::max (0.1f, snapshotOpacity);
    content->setAlpha (snapshotOpacity);

    // Runs before the zoom, so that a size the callback gives the content counts when it is
    // fitted.
    if (contentCallback)
        contentCallback (content.get());

    zoomToArea (content->getLocalBounds());
}

void ZoomableViewport::freezeContentImage (float scale)
{
    // A second call while the image is held changes nothing, not even the scale.
    if (content == nullptr || snapshotHeld)
        return;

    snapshot = content->createComponentSnapshot (content->getLocalBounds(), true, zoom);
    snapshotArea = content->getBoundsInParent().toFloat();
    snapshotOpacity = 1.0f;
    snapshotScale = scale;
    snapshotHeld = true;
    content->setVisible (false);
    startTimer (30);
}

void ZoomableViewport::releaseContentImage()
{
    if (! std::exchange (snapshotHeld, false))
        return;

    stopTimer();
    snapshot = {};
    // Back to the growth that setNewContent() relies on, as it sets no scale itself.
    snapshotScale = 1.005f;
    content->setVisible (true);
    content->setAlpha (1.0f);
    repaint();
}

juce::Component* ZoomableViewport::getPopupContent() const noexcept
{
    return popup != nullptr ? popup->getBody() : nullptr;
}

void ZoomableViewport::timerCallback()
{
    snapshotArea = snapshotArea.withSizeKeepingCentre (snapshotArea.getWidth() * snapshotScale, snapshotArea.getHeight() * snapshotScale);

    // A held snapshot only grows until it is released.
    if (snapshotHeld)
    {
        repaint();
        return;
    }

    // Hidden content means that the old picture fades out by a tenth per tick; visible content is
    // the new one, fading in by a fifth. Only the second can reach 1 and stop the timer.
    snapshotOpacity = std::min (1.0f, snapshotOpacity * (content->isVisible() ? 1.2f : 0.9f));

    if (content->isVisible())
        content->setAlpha (snapshotOpacity);

    if (snapshotOpacity >= 1.0f)
        stopTimer();

    repaint();
}

void ZoomableViewport::showPopup (std::unique_ptr<juce::Component> body, juce::Rectangle<int> sourceArea)
{
    // The old popup has to go first, or it would show in the blurred background of the new one.
    popup.reset();

    if (body != nullptr)
        popup = std::make_unique<Popup> (*this, std::move (body), sourceArea);
    else if (content->isShowing())
        content->grabKeyboardFocus();
}

void ZoomableViewport::applyZoom (float newZoom, juce::Point<float> centre)
{
    if (! (newZoom > 0.0f))
        return;

    zoom = std::min (newZoom, maximumZoom);
    content->setTransform (juce::AffineTransform::scale (zoom));

    if (! centre.isOrigin())
    {
        anchor = getLocalBounds().getCentre().toFloat();
        anchorInContent = centre;
    }

    // Needs the new zoom and anchor, and comes before the listeners so that they find the content
    // in its final place.
    updateScrollBars();
    zoomListeners.call ([this] (ZoomListener& listener) { listener.zoomChanged (zoom); });
}

bool ZoomableViewport::stepZoom (bool zoomIn)
{
    const auto newZoom = limitZoom (zoomIn ? zoom * 1.1f : zoom / 1.1f);

    // An exact comparison works because limitZoom() returns the limit itself: 2.9 steps to 3.0,
    // and the next step yields 3.0 again.
    if (newZoom == zoom)
        return false;

    applyZoom (newZoom);
    return true;
}

void ZoomableViewport::zoomToArea (juce::Rectangle<int> areaOfContent)
{
    // The tighter side decides: 400 x 100 in a view of 800 x 600 gives min (2, 6) = 2. An empty
    // area leaves the view as it is.
    if (const auto area = areaOfContent.toFloat(); ! area.isEmpty())
        applyZoom (limitZoom (std::min ((float) getWidth() / area.getWidth(), (float) getHeight() / area.getHeight())), area.getCentre());
}

void ZoomableViewport::enableDragScrolling (bool shouldScroll)
{
    dragScrolling = shouldScroll;
    setMouseCursor (dragScrolling ? juce::MouseCursor::DraggingHandCursor : juce::MouseCursor::NormalCursor);
}

juce::Point<float> ZoomableViewport::getPlacedSize() const { return content->getLocalBounds().getBottomRight().toFloat() * zoom; }

void ZoomableViewport::resetZoomAndCentre()
{
    applyZoom (1.0f);
    horizontal->centre();
    vertical->centre();
    updateContentPosition();
    // Otherwise the next zoom would still turn about the last place of the mouse.
    setAnchor (getLocalBounds().getCentre().toFloat());
}

juce::Rectangle<int> ZoomableViewport::getUncoveredArea() const noexcept
{
    return getLocalBounds()
        .withTrimmedRight (std::min (getWidth(), scrollBarThickness))
        .withTrimmedBottom (std::min (getHeight(), scrollBarThickness));
}

void ZoomableViewport::showArea (juce::Rectangle<int> areaOfContent, float largestZoom)
{
    const auto area = areaOfContent.toFloat();
    const auto uncovered = getUncoveredArea().toFloat();

    if (area.isEmpty() || uncovered.isEmpty())
        return;

    const auto newZoom = std::max (0.25f, std::min ({ maximumZoom, largestZoom, uncovered.getWidth() / area.getWidth(),
                                                      uncovered.getHeight() / area.getHeight() }));
    const auto middle = getLocalBounds().getCentre().toFloat();

    // applyZoom() brings a point of the content to the middle of the whole view: the point that is to lie there is
    // found from the point of the area and the place in the view that it is meant for.
    const auto pointForMiddle = [newZoom] (float start, float length, float freeStart, float freeLength, float viewMiddle)
    {
        const auto fits = length * newZoom <= freeLength;
        const auto point = fits ? start + length * 0.5f : start;
        const auto place = fits ? freeStart + freeLength * 0.5f : freeStart;
        // Converts the distance from the wanted place to the middle into content units. In a view
        // 800 wide, 786 of it free, an area from 100 to 300 at zoom 2 has its centre, 200, meant
        // for 393: 200 + (400 - 393) / 2 = 203.5 goes to the middle.
        return point + (viewMiddle - place) / newZoom;
    };

    applyZoom (newZoom, { pointForMiddle (area.getX(), area.getWidth(), uncovered.getX(), uncovered.getWidth(), middle.x),
                          pointForMiddle (area.getY(), area.getHeight(), uncovered.getY(), uncovered.getHeight(), middle.y) });
}

void ZoomableViewport::setAnchor (juce::Point<float> position)
{
    anchor = position;
    anchorInContent = content->getLocalPoint (this, position);
}

void ZoomableViewport::updateScrollBars()
{
    // Each bar reports at once. Without the flag, the first notice would tie the anchor anew while
    // the second bar still has its old position.
    const juce::ScopedValueSetter holding (isHoldingAnchor, true);
    // An anchor at 400 over the content's point 100 puts the corner at 300 for zoom 1 and at 200
    // for zoom 2.
    const auto corner = anchor - anchorInContent * zoom;

    horizontal->moveEdgeTo (corner.x);
    vertical->moveEdgeTo (corner.y);
    updateContentPosition();
}

void ZoomableViewport::updateContentPosition()
{
    // The transform scales the position too, so it is divided out first: an edge of 200 at zoom 2
    // needs a position of 100. Rounding to whole content units makes the steps on the screen as
    // large as the zoom.
    content->setTopLeftPosition ((juce::Point (horizontal->getEdge(), vertical->getEdge()) / (double) zoom).roundToInt());
}

void ZoomableViewport::scrollBarMoved (juce::ScrollBar*, double)
{
    if (isHoldingAnchor)
        return;

    // Scrolling slides another point under the mouse.
    updateContentPosition();
    setAnchor (anchor);
}

void ZoomableViewport::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    // Moves come from updateContentPosition() itself, and reacting to them would go in circles.
    if (wasResized)
        updateScrollBars();
}

void ZoomableViewport::paint (juce::Graphics& g)
{
    g.fillAll (findColour (backgroundColourId));

    if (! content->isVisible())
    {
        g.setOpacity (snapshotOpacity);
        g.drawImage (snapshot, snapshotArea);
    }
}

void ZoomableViewport::resized()
{
    auto area = getLocalBounds();

    if (popup != nullptr)
        popup->setBounds (area);

    vertical->bar.setBounds (area.removeFromRight (scrollBarThickness));
    horizontal->bar.setBounds (area.removeFromBottom (scrollBarThickness));

    // The first layout waits for the message loop, so that it runs after this resize is over.
    // Later ones keep the anchor in its place.
    if (std::exchange (firstLayoutDone, true))
        updateScrollBars();
    else
        SafeAsyncCall::callAsync (*this,
                                  [] (ZoomableViewport& viewport)
                                  {
                                      if (viewport.firstLayout)
                                          viewport.firstLayout (viewport);
                                      else
                                          viewport.resetZoomAndCentre();
                                  });
}

void ZoomableViewport::mouseDown (const juce::MouseEvent&)
{
    // Prepared for any button, since mouseDrag() decides whether to scroll. It also halts a view
    // that is still coasting.
    horizontal->beginDrag();
    vertical->beginDrag();
}

void ZoomableViewport::mouseDrag (const juce::MouseEvent& e)
{
    if (dragScrolling || e.mods.isMiddleButtonDown())
    {
        horizontal->drag (e.getDistanceFromDragStartX());
        vertical->drag (e.getDistanceFromDragStartY());
    }
}

void ZoomableViewport::mouseUp (const juce::MouseEvent& e)
{
    // JUCE still reports the released button here, so this matches the test in mouseDrag().
    if (dragScrolling || e.mods.isMiddleButtonDown())
    {
        horizontal->endDrag();
        vertical->endDrag();
    }
}

void ZoomableViewport::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (e.mods.isCommandDown())
        return applyZoom (limitZoom (wheel.deltaY > 0.0f ? zoom * 1.15f : zoom / 1.15f));

    // Negative, as turning the wheel up lowers the position. The share of the travel shrinks with
    // the zoom, from 0.1 at zoom 1 to 0.067 at 2.25, because the travel itself grows.
    if (const auto speed = -0.1f / std::sqrt (zoom); wheelScrolling)
    {
        // Shift turns the vertical wheel into horizontal scrolling.
        horizontal->scrollBy (speed * (e.mods.isShiftDown() ? wheel.deltaY : wheel.deltaX));
        vertical->scrollBy (speed * (e.mods.isShiftDown() ? 0.0f : wheel.deltaY));
    }
}
} // namespace vexa
