/*
 * Paints a panel from the first source that applies: a living animation, the actions recorded by
 * the draw handler, or a box with fill and border. The setters store their values and repaint, and
 * the handler asks for a repaint through the listener the panel registers with it. Handler and
 * animation are held weakly, so either may go first.
 */
#include "ui/controls/BorderPanel.h"

#include "base/values/FloatSanitizers.h"
#include "ui/style/Icons.h"
#include "ui/style/Palette.h"
#include "ui/style/PathFactory.h"

namespace vexa
{
namespace
{
constexpr int closeButtonSize = 24;

// Drawn at twice the button's size to stay sharp on dense displays: 48 pixels, with a disc of 40
// and a cross of 18 inside it.
juce::Image createCloseIcon()
{
    juce::Image image (juce::Image::ARGB, 2 * closeButtonSize, 2 * closeButtonSize, true);
    juce::Graphics g (image);
    const auto disc = image.getBounds().toFloat().reduced (4.0f);

    g.setColour (juce::Colour (0xff222222));
    g.fillEllipse (disc);
    g.setColour (juce::Colours::white);
    g.drawEllipse (disc, 3.0f);
    fillPathWithin (g, createIcon ("cross"), disc.reduced (11.0f));
    return image;
}
} // namespace

BorderPanel::BorderPanel (DrawActions::Handler* drawHandler) : handler (drawHandler)
{
    closeButton.onClick = [this] { juce::NullCheckedInvocation::invoke (onClose); };
    addChildComponent (closeButton);

    if (drawHandler != nullptr)
        drawHandler->addDrawActionListener (this);
}

BorderPanel::~BorderPanel()
{
    // The weak reference is null if the handler was deleted first, and then there is nothing to
    // leave.
    if (handler != nullptr)
        handler->removeDrawActionListener (this);
}

void BorderPanel::setFillColours (juce::Colour top, juce::Colour bottom)
{
    topColour = top;
    bottomColour = bottom;
    repaint();
}

void BorderPanel::setBorder (juce::Colour colour, float size, float radius)
{
    // A script may compute either as infinite or NaN, which the box would carry into every edge.
    borderColour = colour;
    borderSize = FloatSanitizers::sanitizeFloatNumber (size);
    borderRadius = FloatSanitizers::sanitizeFloatNumber (radius);
    repaint();
}

void BorderPanel::setUsesCustomPaintRoutine (bool shouldUseIt)
{
    usesCustomPaintRoutine = shouldUseIt;
    repaint();
}

void BorderPanel::setAnimation (juce::WeakReference<RLottieAnimation> newAnimation)
{
    animation = std::move (newAnimation);
    repaint();
}

void BorderPanel::setIsPopupPanel (bool shouldBePopup)
{
    isPopupPanel = shouldBePopup;

    // The icon is made when the panel first becomes a popup and kept after that, so other panels
    // never pay for it.
    if (isPopupPanel && ! closeButton.getNormalImage().isValid())
    {
        const auto icon = createCloseIcon();
        closeButton.setImages (false, true, true, icon, 1.0f, {}, icon, 1.0f, palette::white (0x0d), icon, 1.0f, palette::white (0x1a));
    }

    closeButton.setVisible (isPopupPanel);
    repaint();
}

void BorderPanel::resized()
{
    MouseCallbackComponent::resized();
    closeButton.setBounds (getWidth() - closeButtonSize, 0, closeButtonSize, closeButtonSize);
}

void BorderPanel::paint (juce::Graphics& g)
{
    if (animation != nullptr)
        return animation->render (g, {});

    if (! usesCustomPaintRoutine)
        return paintBox (g);

    // JUCE paints nothing behind an opaque component, so each pixel must be covered even if the
    // recorded actions leave gaps.
    if (isOpaque())
        g.fillAll (juce::Colours::black);

    DrawActions::Handler::Iterator (handler).render (g, *this);
}

void BorderPanel::paintBox (juce::Graphics& g) const
{
    // Half the border keeps the stroke inside the panel, and a popup gives up 12 pixels more. With
    // a popup 200 wide and a border of 2, the box runs from 13 to 187 and its border ends at 188,
    // which is the middle of the close button.
    const auto box = getLocalBounds().toFloat().reduced (borderSize / 2.0f + (isPopupPanel ? closeButtonSize / 2.0f : 0.0f));

    // A border thicker than the panel leaves no box, and a negative one can push the box past the
    // edges.
    if (box.isEmpty() || box.getX() < 0.0f)
        return;

    if (topColour == bottomColour)
        g.setColour (topColour);
    else
        g.setGradientFill (juce::ColourGradient::vertical (topColour, 0.0f, bottomColour, (float) getHeight()));

    // With neither radius nor border the fill covers the whole component, not just the box.
    if (borderRadius != 0.0f)
        g.fillRoundedRectangle (box, borderRadius);
    else if (borderSize > 0.0f)
        g.fillRect (box);
    else
        g.fillAll();

    if (borderSize > 0.0f)
    {
        g.setColour (borderColour);
        g.drawRoundedRectangle (box, borderRadius, borderSize);
    }
}
} // namespace vexa
