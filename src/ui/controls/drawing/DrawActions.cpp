/*
 * Records paint actions and replays them into a component, through an offscreen image when one of
 * them works on pixels. Recording fills nextActions or the innermost open layer; flush then swaps
 * the list in under a spin lock and notifies the listeners asynchronously. An Iterator copies the
 * published list, so a later flush does not disturb a replay under way. Its render sets the scale,
 * chooses between direct drawing and the main image, and performs the actions in order. Layers
 * pass scale and images on to their children before they run their effects or blend themselves
 * onto what lies beneath.
 */
#include "ui/controls/drawing/DrawActions.h"

namespace vexa::DrawActions
{
namespace
{
// The main image is made at this scale too, not at the screen's: larger, it would be drawn back too large.
constexpr float largestImageScale = 4.0f;

bool anyOf (const std::vector<ActionBase::Ptr>& actions, bool (ActionBase::*wants)() const)
{
    return std::any_of (actions.begin(), actions.end(), [wants] (const auto& action) { return (*action.*wants)(); });
}

juce::Image createClearImageLike (const juce::Image& image) { return { juce::Image::ARGB, image.getWidth(), image.getHeight(), true }; }

/** Performs an action that works on pixels into the target, or into an image of its own that is then drawn onto the
    target, so that its effects reach nothing drawn before it. The context draws into the target, scaled as given.
*/
void performOnImage (ActionBase& action, juce::Graphics& g, const juce::Image& target, float scale)
{
    // Without an image to work on, the action draws straight into the context.
    if (! target.isValid())
        return action.perform (g);

    // An Image is a shared handle, so the first choice lets the action change the target's own
    // pixels, and the second gives it an empty image of the same size.
    const auto image = action.wantsToDrawOnParent() ? target : createClearImageLike (target);

    {
        juce::Graphics actionGraphics (image);
        actionGraphics.addTransform (juce::AffineTransform::scale (scale));
        action.setCachedImage (image, target);
        action.perform (actionGraphics);
        // Lets go of the images, which the recording would otherwise keep in memory between
        // repaints.
        action.setCachedImage ({}, {});
    }

    // An action that worked on the target is done already. Otherwise the image is scaled back,
    // because the context scales too: at scale 2, 200 pixels are drawn over 100 units and cover
    // 200 pixels of the target again.
    if (image != target && ! g.getClipBounds().isEmpty())
        g.drawImageTransformed (image, juce::AffineTransform::scale (1.0f / scale));
}
} // namespace

void ActionBase::setCachedImage (const juce::Image& imageOfAction, const juce::Image& imageOfComponent)
{
    actionImage = imageOfAction;
    mainImage = imageOfComponent;
}

void DrawImageWithin::perform (juce::Graphics& g)
{
    g.drawImageWithin (image, (int) area.getX(), (int) area.getY(), (int) area.getWidth(), (int) area.getHeight(), placement);
}

//==============================================================================
void ActionLayer::perform (juce::Graphics& g)
{
    for (const auto& action : actions)
    {
        // The layer's own image is the target for such a child, whose effects therefore work on
        // what the layer has drawn so far.
        if (action->wantsCachedImage())
            performOnImage (*action, g, actionImage, scaleFactor);
        else
            action->perform (g);
    }

    if (postActions.empty() || ! actionImage.isValid())
        return;

    PostActionRenderer renderer (scratch, actionImage);
    renderer.reserveScratch (
        (int) std::count_if (postActions.begin(), postActions.end(), [] (const auto& p) { return p->needsPathStack(); }));

    // Effects run after all the drawing, in the order they were added, so each works on the result
    // of the one before.
    for (const auto& postAction : postActions)
        postAction->apply (renderer, scaleFactor);
}

bool ActionLayer::wantsCachedImage() const { return ! postActions.empty() || anyOf (actions, &ActionBase::wantsCachedImage); }

void ActionLayer::setCachedImage (const juce::Image& imageOfAction, const juce::Image& imageOfComponent)
{
    ActionBase::setCachedImage (imageOfAction, imageOfComponent);

    // Children get the layer's image for both roles: to them, the layer is all there is.
    for (const auto& action : actions)
        action->setCachedImage (imageOfAction, imageOfAction);
}

void ActionLayer::setScaleFactor (float pixelsPerUnit)
{
    ActionBase::setScaleFactor (pixelsPerUnit);

    for (const auto& action : actions)
        action->setScaleFactor (pixelsPerUnit);
}

void BlendingLayer::perform (juce::Graphics&)
{
    // This is the target itself, since the layer is constructed to draw on its parent. The handle
    // is kept here because the next setCachedImage replaces actionImage.
    auto beneath = actionImage;

    if (! beneath.isValid())
        return;

    const auto layer = createClearImageLike (beneath);
    // Must come before the drawing: ActionLayer::perform uses actionImage for its children and
    // effects, which would otherwise change what lies beneath instead of the layer.
    setCachedImage (layer, layer);

    {
        juce::Graphics g (layer);
        g.addTransform (juce::AffineTransform::scale (scaleFactor));
        ActionLayer::perform (g);
    }

    ImageEffects::blend (beneath, layer, mode, opacity);
}

//==============================================================================
void Handler::beginDrawing()
{
    nextActions.clear();
    layerStack.clear();
}

void Handler::addDrawAction (ActionBase::Ptr action)
{
    if (auto* layer = getCurrentLayer())
        layer->addDrawAction (std::move (action));
    else
        nextActions.push_back (std::move (action));
}

void Handler::openLayer (ActionLayer::Ptr layer)
{
    // Added before it is pushed, or it would be the current layer already and be added to itself.
    addDrawAction (layer.get());
    layerStack.push_back (std::move (layer));
}

bool Handler::beginBlendLayer (const juce::String& blendMode, float opacity)
{
    // The index becomes the enum value, so the names must stay in the enum's order. An unknown
    // name opens no layer, and an endLayer meant for it would close the one around it.
    const auto index = ImageEffects::getBlendModeNames().indexOf (blendMode);

    if (index >= 0)
        openLayer (new BlendingLayer ((ImageEffects::BlendMode) index, opacity));

    return index >= 0;
}

void Handler::endLayer()
{
    // The layer stays in the list that it was added to; this only stops further actions from going
    // into it. A surplus call does nothing.
    if (! layerStack.empty())
        layerStack.pop_back();
}

void Handler::flush()
{
    {
        const juce::SpinLock::ScopedLockType guard (paintedLock);
        paintedActions.swap (nextActions);
    }

    // After the swap nextActions holds the list painted until now. It is released here, outside
    // the lock, so that a reader waits only for the swap.
    beginDrawing();
    triggerAsyncUpdate();
}

void Handler::handleAsyncUpdate()
{
    listeners.call ([] (Listener& listener) { listener.newPaintActionsAvailable(); });
}

juce::Rectangle<int> Handler::getShaderArea (juce::Rectangle<int> area) const
{
    const auto scale = getScaleFactor();
    const auto pixels = (area.toFloat() * scale).toNearestInt() + areaInWindow.getPosition();
    // Turns a distance from the top into one from the bottom: in a window 300 units high at scale
    // 2, an area from 100 to 140 pixels below the top starts at 600 - 140 = 460.
    return pixels.withY (juce::roundToInt ((float) windowBounds.getHeight() * scale) - pixels.getBottom());
}

//==============================================================================
Handler::Iterator::Iterator (Handler* source) : handler (source)
{
    if (handler != nullptr)
    {
        const juce::SpinLock::ScopedLockType guard (handler->paintedLock);
        actions = handler->paintedActions;
    }
}

ActionBase::Ptr Handler::Iterator::getNextAction() { return position < actions.size() ? actions[position++] : nullptr; }

void Handler::Iterator::render (juce::Graphics& g, juce::Component& component)
{
    if (handler == nullptr || handler->isTakingParentSnapshot)
        return;

    const auto screenScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // On a screen of scale 6 the actions work at 4, while getScaleFactor and the window areas go
    // by 6.
    const auto scale = std::min (screenScale, largestImageScale);
    const auto& window = *component.getTopLevelComponent();

    handler->scaleFactor = screenScale;
    handler->windowBounds = window.getLocalBounds();
    handler->areaInWindow =
        (window.getLocalArea (&component, component.getLocalBounds()).toFloat() * screenScale).getSmallestIntegerContainer();

    for (const auto& action : actions)
        action->setScaleFactor (scale);

    if (! anyOf (actions, &ActionBase::wantsCachedImage))
    {
        while (const auto action = getNextAction())
            action->perform (g);
    }
    else if (auto image = createMainImage (component, scale); image.isValid())
    {
        renderInto (image, scale);
        // The image is drawn with the context's current opacity, which must be full here or the
        // whole drawing would be dimmed.
        g.setOpacity (1.0f);
        g.drawImageTransformed (image, juce::AffineTransform::scale (1.0f / scale));
    }
}

juce::Image Handler::Iterator::createMainImage (juce::Component& component, float scale)
{
    const auto width = (int) ((float) component.getWidth() * scale), height = (int) ((float) component.getHeight() * scale);

    if (width <= 0 || height <= 0)
        return {};

    juce::Image image (juce::Image::ARGB, width, height, true);

    // Nothing of the parent shows through an opaque component, which is therefore spared the
    // snapshot.
    if (auto* parent = component.getParentComponent();
        parent != nullptr && ! component.isOpaque() && anyOf (actions, &ActionBase::wantsToDrawOnParent))
    {
        // The parent paints this component too, which must then draw nothing.
        const juce::ScopedValueSetter takingSnapshot (handler->isTakingParentSnapshot, true);

        juce::Graphics g (image);
        // Brings the parent's coordinates into the image's pixels: for an untransformed component
        // at (30, 20) and scale 2, the parent's point (35, 20) moves to (5, 0) and then to pixel
        // (10, 0).
        g.addTransform (component.getTransform().inverted().translated (-component.getPosition().toFloat()).scaled (scale));
        parent->paintEntireComponent (g, true);
    }

    return image;
}

void Handler::Iterator::renderInto (juce::Image& mainImage, float scale)
{
    juce::Graphics g (mainImage);
    g.addTransform (juce::AffineTransform::scale (scale));

    while (const auto action = getNextAction())
    {
        if (action->wantsCachedImage())
            performOnImage (*action, g, mainImage, scale);
        else
            action->perform (g);
    }
}
} // namespace vexa::DrawActions
