#pragma once

#include "ui/widgets/lottie/RLottieManager.h"

#include <juce_graphics/juce_graphics.h>

namespace rlottie
{
class Animation;
}

namespace vexa
{
/** A lottie animation, and a canvas that holds its current frame. For one thread at a time. */
class RLottieAnimation
{
public:
    /** The largest side of the canvas, and the most frames an animation may claim. */
    static constexpr int maxCanvasSide = 8192, maxFrames = 1 << 24;

    /** Takes JSON, or the compressed text. Anything else gives an animation without frames. */
    RLottieAnimation (RLottieManager*, const juce::String& data);

    /** Leaves the library's data alone once the manager has gone. */
    ~RLottieAnimation();

    /** Between JSON and the compact text that scripts store. A text that is not compressed comes back as it is. */
    static juce::String compress (const juce::String& json);
    static juce::String decode (const juce::String& data);

    /** Whether it has loaded and has a size. */
    bool isValid() const noexcept { return animation != nullptr && canvas.isValid(); }

    /** The canvas is scaleFactor times this, each side at most maxCanvasSide. */
    void setSize (int newWidth, int newHeight);

    /** Pixels of the canvas for each of the component's. */
    void setScaleFactor (float);

    void setFrame (int frame) noexcept { currentFrame = juce::jlimit (0, numFrames, frame); }
    int getCurrentFrame() const noexcept { return currentFrame; }
    int getNumFrames() const noexcept { return numFrames; }
    double getFrameRate() const noexcept { return frameRate; }

    void render (juce::Graphics&, juce::Point<int> topLeft);

private:
    std::unique_ptr<rlottie::Animation> animation;
    juce::WeakReference<RLottieManager> manager;
    juce::Image canvas;
    int width = 0, height = 0, numFrames = 0, currentFrame = 0, lastRenderedFrame = -1;
    float scaleFactor = 1.0f;
    double frameRate = 0.0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (RLottieAnimation)
};
} // namespace vexa
