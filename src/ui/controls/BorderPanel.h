#pragma once

#include "ui/controls/MouseCallbackComponent.h"
#include "ui/controls/drawing/DrawActions.h"
#include "ui/widgets/lottie/RLottieAnimation.h"

namespace vexa
{
/** The component of a script panel. It paints an animation, or what the paint routine has recorded, or else a plain box. */
class BorderPanel : public MouseCallbackComponent, public juce::SettableTooltipClient, private DrawActions::Handler::Listener
{
public:
    /** The handler may be null, and may be deleted before the panel. */
    explicit BorderPanel (DrawActions::Handler*);
    ~BorderPanel() override;

    /** The box is shaded from top to bottom. */
    void setFillColours (juce::Colour top, juce::Colour bottom);
    void setBorder (juce::Colour, float size, float radius);

    void setUsesCustomPaintRoutine (bool);
    void setAnimation (juce::WeakReference<RLottieAnimation>);

    /** A popup has a margin and a close button. */
    void setIsPopupPanel (bool);

    /** Called for a click on that button. */
    std::function<void()> onClose;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void newPaintActionsAvailable() override { repaint(); }
    void paintBox (juce::Graphics&) const;

    juce::Colour topColour = juce::Colours::white, bottomColour = juce::Colours::white, borderColour = juce::Colours::black;
    float borderSize = 1.0f, borderRadius = 0.0f;
    bool usesCustomPaintRoutine = false, isPopupPanel = false;

    const juce::WeakReference<DrawActions::Handler> handler;
    juce::WeakReference<RLottieAnimation> animation;
    juce::ImageButton closeButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BorderPanel)
};
} // namespace vexa
