#pragma once

#include "base/containers/WeakListenerList.h"
#include "ui/style/ScrollbarFader.h"

namespace vexa
{
/** Shows one component that can be zoomed and dragged about, and over it, at times, a popup.

    A scroll position of 0 puts the content's near edge at three quarters of the view, 1 its far edge at one quarter, and 0.5
    centres it. Zooming keeps the point under the mouse where it is.
*/
class ZoomableViewport : public juce::Component, private juce::ScrollBar::Listener, private juce::ComponentListener, private juce::Timer
{
public:
    enum ColourIds
    {
        backgroundColourId = 9000
    };

    class ZoomListener
    {
    public:
        virtual ~ZoomListener() = default;
        virtual void zoomChanged (float newZoom) = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (ZoomListener)
    };

    explicit ZoomableViewport (std::unique_ptr<juce::Component>);
    ~ZoomableViewport() override;

    juce::Component* getContent() const noexcept { return content.get(); }

    /** Fades to another content over half a second, while zooming towards the target if there is one. */
    void setNewContent (std::unique_ptr<juce::Component>, juce::Component* target = nullptr);

    /** Called once such a content is in place. */
    std::function<void (juce::Component*)> contentCallback;

    /** Darkens all but the area that the popup belongs to. Null closes it, as does a click beside it. */
    void showPopup (std::unique_ptr<juce::Component>, juce::Rectangle<int> sourceArea = {});

    /** The body of the popup that is shown, or null. */
    juce::Component* getPopupContent() const noexcept;

    /** Shows a still image of the content in its place, growing by the scale every 30 ms, until it is released. */
    void freezeContentImage (float scale);
    void releaseContentImage();
    bool isShowingContentImage() const noexcept { return snapshotHeld; }

    /** A zoom of 1, with the content in the middle. */
    void resetZoomAndCentre();

    /** What the first layout does, once the viewport has a size; without it, resetZoomAndCentre(). */
    std::function<void (ZoomableViewport&)> firstLayout;

    /** The part of the view that the scroll bars leave free. */
    juce::Rectangle<int> getUncoveredArea() const noexcept;

    /** Zooms, at most to the largest zoom given, so that the area of the content fits into the uncovered area, and
        centres it there. Where it is too large even at the least zoom, it shows the area's start, left or top.
    */
    void showArea (juce::Rectangle<int> areaOfContent, float largestZoom);

    float getZoom() const noexcept { return zoom; }
    float getMaximumZoom() const noexcept { return maximumZoom; }

    /** Takes effect with the next zoom. */
    void setMaximumZoom (float newMaximum) noexcept { maximumZoom = newMaximum; }

    /** A centre other than the origin is a point of the content to bring to the middle. */
    void applyZoom (float newZoom, juce::Point<float> centre = {});

    /** False at the limit. */
    bool stepZoom (bool zoomIn);
    void zoomToArea (juce::Rectangle<int> areaOfContent);

    /** The middle button always drags. */
    void enableDragScrolling (bool shouldScroll = true);
    void enableWheelScrolling (bool shouldScroll = true) noexcept { wheelScrolling = shouldScroll; }

    void addZoomListener (ZoomListener* listener) { zoomListeners.add (listener); }
    void removeZoomListener (ZoomListener* listener) { zoomListeners.remove (listener); }

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent& e) override { setAnchor (e.getEventRelativeTo (this).position); }
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void mouseMagnify (const juce::MouseEvent&, float scaleFactor) override { applyZoom (zoom * scaleFactor); }

private:
    class Axis;
    class MouseWatcher;
    class Popup;

    void scrollBarMoved (juce::ScrollBar*, double) override;
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void timerCallback() override;

    static constexpr int scrollBarThickness = 14;

    float limitZoom (float wanted) const noexcept { return std::max (0.25f, std::min (maximumZoom, wanted)); }
    juce::Point<float> getPlacedSize() const;
    void installContent (std::unique_ptr<juce::Component>);
    void finishContentSwap();
    void setAnchor (juce::Point<float>);
    void updateScrollBars();
    void updateContentPosition();

    std::unique_ptr<Axis> horizontal, vertical;
    ScrollbarFader fader;
    std::unique_ptr<MouseWatcher> mouseWatcher;
    std::unique_ptr<juce::Component> content, waitingContent;
    std::unique_ptr<Popup> popup;

    float zoom = 1.0f, maximumZoom = 3.0f;
    juce::Point<float> anchor, anchorInContent;
    bool firstLayoutDone = false, dragScrolling = false, wheelScrolling = true, isHoldingAnchor = false;
    WeakListenerList<ZoomListener> zoomListeners;

    juce::Image snapshot;
    juce::Rectangle<float> snapshotArea;
    float snapshotOpacity = 1.0f, snapshotScale = 1.005f;
    bool snapshotHeld = false;
};
} // namespace vexa
