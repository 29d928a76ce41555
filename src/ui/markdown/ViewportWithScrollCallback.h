#pragma once

#include "base/containers/WeakListenerList.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vexa
{
/** A viewport that tells its listeners of every change of its visible area. Message thread. */
class ViewportWithScrollCallback : public juce::Viewport
{
public:
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void visibleAreaMoved (juce::Rectangle<int> newVisibleArea) = 0;

        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    /** Held weakly, once. */
    void addListener (Listener* listener) { scrollListeners.add (listener); }
    void removeListener (Listener* listener) { scrollListeners.remove (listener); }

    /** A viewport that overrides it again calls this after its own work. */
    void visibleAreaChanged (const juce::Rectangle<int>& newVisibleArea) override;

    juce::Rectangle<int> getLastVisibleArea() const noexcept { return lastVisibleArea; }

private:
    WeakListenerList<Listener> scrollListeners;
    juce::Rectangle<int> lastVisibleArea;
};
} // namespace vexa
