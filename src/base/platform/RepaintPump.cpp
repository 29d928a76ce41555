#include "base/platform/RepaintPump.h"

namespace vexa::platform
{
RepaintPump::RepaintPump (juce::Component& componentToPaint) : component (componentToPaint)
{
#if JUCE_WINDOWS
    startTimerHz (60);
#endif
}

RepaintPump::~RepaintPump() { listenTo (nullptr); }

void RepaintPump::listenTo (juce::ComponentPeer* newPeer)
{
    // The window may have been made again since the last tick, which deletes its old peer.
    if (peer != nullptr && juce::ComponentPeer::isValidPeer (peer))
        peer->removeVBlankListener (this);

    peer = newPeer;

    if (peer != nullptr)
        peer->addVBlankListener (this);
}

void RepaintPump::timerCallback()
{
    if (auto* current = component.getPeer(); current != peer)
    {
        listenTo (current);
        blankCame = false;
        return;
    }

    if (peer != nullptr && ! blankCame)
        peer->performAnyPendingRepaintsNow();

    blankCame = false;
}

void RepaintPump::onVBlank() { blankCame = true; }
} // namespace vexa::platform
