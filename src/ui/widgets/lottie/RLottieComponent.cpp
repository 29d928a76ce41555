/*
 * Shows the frame at an index that the timer or a caller sets. Both only store the index and ask
 * for a repaint; the frame is rendered in paint().
 */
#include "ui/widgets/lottie/RLottieComponent.h"

namespace vexa
{
void RLottieComponent::loadAnimation (const juce::String& data)
{
    // A running timer keeps its old interval, so play() has to be called again to take up the new
    // frame rate.
    animation = std::make_unique<RLottieAnimation> (manager.get(), data);
    animation->setScaleFactor (2.0f);
    resized();
    setFramePosition (0.0);
}

void RLottieComponent::setBackgroundColour (juce::Colour colour)
{
    backgroundColour = colour;
    setOpaque (colour.isOpaque());
    repaint();
}

void RLottieComponent::play()
{
    // A rate of 30 gives 33 ms. Without a positive rate nothing starts.
    if (animation != nullptr && animation->getFrameRate() > 0.0)
        startTimer ((int) juce::jlimit (1.0, 1.0e9, 1000.0 / animation->getFrameRate()));
}

void RLottieComponent::setFramePosition (double position)
{
    frameIndex = juce::roundToInt (getNumFrames() * juce::jlimit (0.0, 1.0, position));
    repaint();
}

void RLottieComponent::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);

    if (animation != nullptr)
    {
        animation->setFrame (frameIndex);
        animation->render (g, {});
    }
}

void RLottieComponent::resized()
{
    if (animation != nullptr)
        animation->setSize (getWidth(), getHeight());
}

void RLottieComponent::timerCallback()
{
    // With 90 frames, 89 is followed by 0. The floor of 1 avoids a division by zero when there are
    // none.
    frameIndex = (frameIndex + 1) % std::max (1, getNumFrames());
    repaint();
}
} // namespace vexa
