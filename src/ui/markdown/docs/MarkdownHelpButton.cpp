/*
 * Shows a help text in a call-out box when its "?" is clicked, and shows a markdown text in a
 * scrolling view. The button listens to the component it is attached to: it moves and hides with
 * it, and deletes itself when that component goes. Its popup is an image drawn at the click, so a
 * later change of text does not reach an open popup. Until setHelpText() has created the renderer,
 * a click does nothing. The scrolling display lays its text out for its width and gives its
 * content the resulting height.
 */
#include "ui/markdown/docs/MarkdownHelpButton.h"

#include "ui/markdown/MarkdownImageProviders.h"
#include "ui/style/Icons.h"
#include "ui/widgets/layout/GlContextHolder.h"

namespace vexa
{
namespace
{
constexpr int buttonSize = 16, maxPopupHeight = 700;
} // namespace

MarkdownHelpButton::MarkdownHelp::MarkdownHelp (MarkdownRenderer& renderer, int width)
{
    setWantsKeyboardFocus (false);
    const auto height = (int) renderer.getHeightForWidth ((float) width);
    // At least one pixel each way, since an image cannot be empty; an empty text may have no
    // height.
    image = juce::Image (juce::Image::ARGB, juce::jmax (1, width), juce::jmax (1, height), true);
    juce::Graphics g (image);
    renderer.draw (g, image.getBounds().toFloat());
    // Leaves 20 pixels on each side, matching the offset in paint(): a width of 400 makes a popup
    // 440 wide.
    setSize (image.getWidth() + 40, image.getHeight() + 40);
}

void MarkdownHelpButton::MarkdownHelp::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff333333));
    g.drawImageAt (image, 20, 20);
}

void MarkdownHelpButton::MarkdownHelp::mouseDown (const juce::MouseEvent&)
{
    if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
        box->dismiss();
}

//==============================================================================
MarkdownHelpButton::MarkdownHelpButton()
    : ShapeButton ("?", juce::Colours::white.withAlpha ((juce::uint8) 0xb2), juce::Colours::white, juce::Colours::white)
{
    setShape (createIcon ("question"), false, true, true);
    setSize (buttonSize, buttonSize);
    setWantsKeyboardFocus (false);
    // The button is its own listener, which is how a click reaches buttonClicked().
    addListener (this);
}

MarkdownHelpButton::~MarkdownHelpButton()
{
    // Null if the component has gone already; otherwise it would go on calling a deleted listener.
    if (auto* component = attachedComponent.getComponent())
        component->removeComponentListener (this);

    renderer.reset();
}

MarkdownHelpButton* MarkdownHelpButton::createAndAttach (juce::Component& component, const juce::String& helpText)
{
    auto* button = new MarkdownHelpButton();
    button->attachTo (&component, HelpButtonPlacement::AboveTopRight);
    button->setHelpText (helpText);
    button->setPopupWidth (400);
    return button;
}

// Attach a component once it has a parent: the button is added to that parent here and nowhere
// else. Null ends the tie to the previous component and leaves the button where it is.
void MarkdownHelpButton::attachTo (juce::Component* component, HelpButtonPlacement newPlacement)
{
    if (auto* previous = attachedComponent.getComponent())
        previous->removeComponentListener (this);

    attachedComponent = component;
    placement = newPlacement;

    if (component == nullptr)
        return;

    if (auto* parent = component->getParentComponent())
        parent->addAndMakeVisible (this);

    setVisible (component->isVisible());
    component->removeComponentListener (this);
    component->addComponentListener (this);
    // Called by hand for the first position, as the component has not moved since the listener was
    // added.
    componentMovedOrResized (*component, true, false);
}

void MarkdownHelpButton::createRenderer()
{
    renderer = std::make_unique<MarkdownRenderer> (juce::String());
    renderer->setStyleData (styleData);
}

void MarkdownHelpButton::setHelpText (const juce::String& markdown)
{
    if (renderer == nullptr)
        createRenderer();

    renderer->setNewText (markdown);
    renderer->setImageProvider (std::make_unique<MarkdownParser::ImageProvider> (renderer.get()));
    // Passed again because styleData is public and may have changed since the renderer was
    // created.
    renderer->setStyleData (styleData);
    renderer->parse();
}

void MarkdownHelpButton::buttonClicked (juce::Button*)
{
    if (renderer == nullptr)
        return;

    // A second click closes the box. The pointer turns null by itself when the box is deleted, so
    // the next click opens a new one.
    if (auto* open = callOutBox.getComponent())
    {
        open->dismiss();
        return;
    }

    auto* root = TopLevelWindowWithOptionalOpenGL::findRoot (this);
    auto* rootComponent = dynamic_cast<juce::Component*> (root);

    if (rootComponent == nullptr)
        return;

    auto help = std::make_unique<MarkdownHelp> (*renderer, popupWidth);
    std::unique_ptr<juce::Component> content;

    // The height includes the 40 pixels of margin: a text 660 high just fits the limit of 700, one
    // of 661 gets a viewport.
    if (help->getHeight() <= maxPopupHeight)
    {
        content = std::move (help);
    }
    else
    {
        auto viewport = std::make_unique<juce::Viewport>();
        viewport->setScrollBarsShown (true, false);
        // Widened by the scroll bar, so that the bar does not cover the text.
        const auto width = help->getWidth() + viewport->getScrollBarThickness();
        // With true the viewport owns the help and deletes it, hence the release().
        viewport->setViewedComponent (help.release(), true);
        viewport->setSize (width, maxPopupHeight);
        content = std::move (viewport);
    }

    // The button's bounds are relative to its parent, so they are converted from there to the
    // root.
    auto& box = juce::CallOutBox::launchAsynchronously (std::move (content), rootComponent->getLocalArea (getParentComponent(), getBounds()),
                                                        rootComponent);
    box.setAlwaysOnTop (true);
    box.setWantsKeyboardFocus (! popupWithoutKeyboardFocus);
    callOutBox = &box;
}

void MarkdownHelpButton::componentMovedOrResized (juce::Component& component, bool, bool)
{
    auto area = component.getBounds();

    // getBounds() leaves out a component's own transform, which would put the button beside the
    // wrong place.
    if (component.isTransformed())
        area = area.transformedBy (component.getTransform());

    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    // Left and Right centre the button in a strip of up to 20 pixels at the edge. At a width of
    // 100, Left starts at x + 2 and Right at x + 82; at a width of 12 both start at x - 2.
    const auto m = juce::jmin (w, 20);

    switch (placement)
    {
        case HelpButtonPlacement::Centre: setBounds (x + (w - buttonSize) / 2, y + (h - buttonSize) / 2, buttonSize, buttonSize); break;
        case HelpButtonPlacement::Left: setBounds (x + (m - buttonSize) / 2, y + (h - buttonSize) / 2, buttonSize, buttonSize); break;
        case HelpButtonPlacement::Right:
            setBounds (x + w - m + (m - buttonSize) / 2, y + (h - buttonSize) / 2, buttonSize, buttonSize);
            break;
        case HelpButtonPlacement::AboveTopRight: setBounds (x + w - buttonSize, y - buttonSize, buttonSize, buttonSize); break;
        case HelpButtonPlacement::OutsideLeft: setBounds (x - 20, y + 2, buttonSize, buttonSize); break;
    }
}

void MarkdownHelpButton::componentVisibilityChanged (juce::Component& component) { setVisible (component.isVisible()); }

// The button deletes itself here, so no one else may own it or use it afterwards. The pointer is
// cleared first, which keeps the destructor away from the dying component.
void MarkdownHelpButton::componentBeingDeleted (juce::Component& component)
{
    component.removeComponentListener (this);
    attachedComponent = nullptr;

    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);

    delete this;
}

//==============================================================================
SimpleMarkdownDisplay::SimpleMarkdownDisplay()
{
    // False, because the content is a member and must not be deleted by the viewport.
    viewport.setViewedComponent (&content, false);
    addAndMakeVisible (viewport);
    viewport.setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::all);
    viewport.setScrollBarsShown (true, false);
    viewport.setScrollBarThickness (14);
    fader.addScrollBarToAnimate (viewport.getVerticalScrollBar());
}

void SimpleMarkdownDisplay::setText (const juce::String& markdown)
{
    renderer.setNewText (markdown);
    renderer.setHostComponent (&content);

    // The extra pixel makes up for the cast, which cuts the fraction: 120.7 becomes 121 and not
    // 120.
    if (fitsHeightToContent)
        setSize (getWidth(), (int) renderer.getHeightForWidth ((float) getWidth(), true) + 1);

    // Called directly, since setSize() does not call it when the size stays the same, and the new
    // text needs a new content height.
    resized();
    renderer.placeChildComponents();
}

void SimpleMarkdownDisplay::resized()
{
    if (getWidth() < 1 || getHeight() <= 0)
        return;

    viewport.setBounds (getLocalBounds());
    // Room for the bar is kept only if the text can scroll: 300 wide leaves 286 for the text with
    // the bar of 14.
    const auto width = fitsHeightToContent ? getWidth() : getWidth() - viewport.getScrollBarThickness();
    const auto height = renderer.getHeightForWidth ((float) width);

    if (! fitsHeightToContent)
        lastContentHeight = height;

    content.setSize (width, (int) height);
    repaint();
}

void SimpleMarkdownDisplay::InternalComp::paint (juce::Graphics& g)
{
    display.renderer.draw (g, getLocalBounds().toFloat());
}

void SimpleMarkdownDisplay::InternalComp::mouseMove (const juce::MouseEvent& event)
{
    const auto link = display.renderer.getHyperLink (event.getPosition(), getLocalBounds().toFloat());
    setMouseCursor (link.valid ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void SimpleMarkdownDisplay::InternalComp::mouseUp (const juce::MouseEvent& event)
{
    // An event that names no button counts as a left click; a right click follows no link.
    if (event.mods.isLeftButtonDown() || ! event.mods.isAnyMouseButtonDown())
        display.renderer.handleLinkClick (event, getLocalBounds().toFloat(), {});
}
} // namespace vexa
