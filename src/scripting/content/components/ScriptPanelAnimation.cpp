/*
 * Gives a panel its Lottie animation, chooses the frame and passes it on to the display.
 * setAnimation() installs the new animation and rewinds it through setAnimationFrame(), which
 * limits the number, refreshes the data object and calls updateShownAnimation(). That one renders
 * through SafeAsyncCall, from the shared animation and animationFrame.
 */
#include "base/async/SafeAsyncCall.h"
#include "scripting/content/components/ScriptPanel.h"
#include "ui/controls/VexaRLottieManager.h"
#include "ui/widgets/lottie/RLottieAnimation.h"

namespace vexa
{
void ScriptPanel::setAnimation (const juce::String& compressedAnimation)
{
    std::shared_ptr<RLottieAnimation> replacement;

    if (compressedAnimation.isNotEmpty())
    {
        replacement = std::make_shared<RLottieAnimation> (getRLottieManager (*getMainController()).get(), compressedAnimation);
        // Scale and size are set before animation.set() lets other threads see the object.
        replacement->setScaleFactor (2.0f);
        replacement->setSize (getPosition().getWidth(), getPosition().getHeight());
    }

    // The window may be drawing the old one, so that goes on the message thread.
    if (auto previous = animation.set (replacement))
        juce::MessageManager::callAsync ([retired = std::move (previous)] {});

    // Must follow the exchange, since the new animation limits the frame; with no animation this
    // does nothing.
    setAnimationFrame (0);
    tellAnimationListeners (&AnimationListener::animationChanged);
}

void ScriptPanel::setAnimationFrame (int frame)
{
    if (const auto current = animation.get())
    {
        animationFrame = juce::jlimit (0, current->getNumFrames(), frame);
        // Called for its side effect: it refreshes the shared data object.
        getAnimationData();
        updateShownAnimation();
    }
}

void ScriptPanel::updateShownAnimation()
{
    if (animation.get() == nullptr)
        return;

    SafeAsyncCall::call (*this,
                         [] (ScriptPanel& panel)
                         {
                             // Fetched again, as the animation may have been replaced or cleared
                             // since the call was made.
                             if (const auto current = panel.animation.get())
                             {
                                 current->setSize (panel.getPosition().getWidth(), panel.getPosition().getHeight());
                                 current->setFrame (panel.animationFrame);
                                 panel.getRepaintBroadcaster().sendMessage (juce::sendNotificationSync, true);
                             }
                         });
}

juce::var ScriptPanel::getAnimationData()
{
    const auto current = animation.get();
    const auto numFrames = current != nullptr ? current->getNumFrames() : 0;
    // One object is updated in place, so a var returned earlier shows the new numbers too.
    auto& object = *animationData.getDynamicObject();

    object.setProperty ("active", numFrames > 0 && ! getPosition().isEmpty());
    object.setProperty ("currentFrame", current != nullptr ? animationFrame.load() : 0);
    object.setProperty ("numFrames", numFrames);
    object.setProperty ("frameRate", current != nullptr ? juce::var (current->getFrameRate()) : juce::var (0));
    return animationData;
}
} // namespace vexa
