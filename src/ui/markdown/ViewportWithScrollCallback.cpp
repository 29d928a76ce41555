/*
 * Stores the new area before calling the listeners, so getLastVisibleArea() already returns it
 * inside a callback.
 */
#include "ui/markdown/ViewportWithScrollCallback.h"

namespace vexa
{
void ViewportWithScrollCallback::visibleAreaChanged (const juce::Rectangle<int>& newVisibleArea)
{
    lastVisibleArea = newVisibleArea;
    scrollListeners.remove (nullptr);
    scrollListeners.call ([this] (Listener& listener) { listener.visibleAreaMoved (lastVisibleArea); });
}
} // namespace vexa
