#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Keeps a window painting on a screen that gives no vertical blank.

    JUCE's Windows peer holds each repaint back until the graphics adapter's next vertical blank. A screen without an
    adapter, as Wine's virtual screen, never gives one, and the window keeps the picture of its first paint whatever
    changes in it. While a pump lives, the pending repaints of its component's window are painted at the display's
    rate whenever no vertical blank came since the last time; where blanks come, it does nothing.

    On other systems it does nothing. Message thread only.
*/
namespace vexa::platform
{
class RepaintPump final : private juce::Timer,
                          private juce::ComponentPeer::VBlankListener
{
public:
    /** The component is that of a window, or one inside it, and outlives the pump. */
    explicit RepaintPump (juce::Component&);
    ~RepaintPump() override;

    RepaintPump (const RepaintPump&) = delete;
    RepaintPump& operator= (const RepaintPump&) = delete;

private:
    void timerCallback() override;
    void onVBlank() override;
    void listenTo (juce::ComponentPeer*);

    juce::Component& component;
    juce::ComponentPeer* peer = nullptr;
    bool blankCame = false;
};
} // namespace vexa::platform
