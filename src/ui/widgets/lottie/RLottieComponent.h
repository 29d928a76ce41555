/*
 * Declares a component that owns one animation and steps through its frames with its own timer.
 * Until one is loaded it has no frames and paints just its background.
 */
#pragma once

#include "ui/widgets/lottie/RLottieAnimation.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vexa
{
/** Plays an animation in a loop, at twice its own resolution. */
class RLottieComponent final : public juce::Component, public juce::Timer
{
public:
    explicit RLottieComponent (RLottieManager* owner) : manager (owner) { setOpaque (true); }

    void loadAnimation (const juce::String& data);
    void setBackgroundColour (juce::Colour);

    void play();
    void stop() { stopTimer(); }

    /** From 0 to 1. */
    double getFramePosition() const noexcept { return getNumFrames() > 0 ? (double) frameIndex / getNumFrames() : 0.0; }
    void setFramePosition (double);

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

private:
    int getNumFrames() const noexcept { return animation != nullptr ? animation->getNumFrames() : 0; }

    // Weak, so it reads as null once the manager has gone. Each animation loaded is given it.
    juce::WeakReference<RLottieManager> manager;
    std::unique_ptr<RLottieAnimation> animation;
    juce::Colour backgroundColour = juce::Colours::black;
    // From 0 to getNumFrames() inclusive: position 1 gives the count itself, while the timer wraps
    // before it.
    int frameIndex = 0;
};
} // namespace vexa
