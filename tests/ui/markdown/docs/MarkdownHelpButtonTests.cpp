/*
 * Checks a help button attached to another component, and a markdown display, with synthetic mouse
 * input and a message loop pumped by hand. The first test needs no window and looks at bounds,
 * visibility and lifetime. The popup tests go through HelpWindow, which shows a button in a
 * window, clicks it and pumps until the call-out box is showing or gone. Opening and closing
 * finish later than the click, so a test waits before it looks at the popup. The display tests
 * compare component sizes with the height the renderer reports for a width.
 */
#include "support/MessageLoop.h"
#include "support/SyntheticInput.h"
#include "ui/markdown/docs/MarkdownHelpButton.h"
#include "ui/markdown/MarkdownElement.h"
#include "ui/widgets/layout/GlContextHolder.h"

#include <gtest/gtest.h>

namespace vexa
{
namespace
{
TEST (MarkdownHelpButton, SitsBesideItsComponentAndDiesWithIt)
{
    juce::Component parent;
    auto target = std::make_unique<juce::Component>();
    parent.addAndMakeVisible (*target);
    target->setBounds (100, 50, 80, 30);

    // The safe pointer turns null when the button is deleted, so it can still be compared after
    // the target is gone. The default place is above the target's right end: x = 100 + 80 - 16 =
    // 164, y = 50 - 16 = 34.
    juce::Component::SafePointer<MarkdownHelpButton> button (MarkdownHelpButton::createAndAttach (*target, "### Help\n\nSome text"));
    ASSERT_EQ (button->getParentComponent(), &parent);
    EXPECT_EQ (button->getBounds(), juce::Rectangle<int> (164, 34, 16, 16));
    ASSERT_NE (button->getRenderer(), nullptr);
    EXPECT_TRUE (button->getRenderer()->getCurrentText().contains ("Some text"));

    struct Case
    {
        HelpButtonPlacement placement;
        juce::Rectangle<int> expected;
    };

    // Centre gives x = 100 + (80 - 16) / 2 = 132 and y = 50 + (30 - 16) / 2 = 57. Left and Right
    // stay 2 pixels inside the target's edge, OutsideLeft 4 pixels outside it: 100 - 16 - 4 = 80.
    for (const auto& c : { Case { HelpButtonPlacement::Centre, { 132, 57, 16, 16 } }, Case { HelpButtonPlacement::Left, { 102, 57, 16, 16 } },
                           Case { HelpButtonPlacement::Right, { 162, 57, 16, 16 } },
                           Case { HelpButtonPlacement::OutsideLeft, { 80, 52, 16, 16 } } })
    {
        button->attachTo (target.get(), c.placement);
        EXPECT_EQ (button->getBounds(), c.expected) << (int) c.placement;
    }

    // The last placement of the loop, OutsideLeft, is still in force: x = 0 - 16 - 4 = -20, y =
    // 100 + 2 = 102.
    target->setTopLeftPosition (0, 100);
    EXPECT_EQ (button->getBounds(), juce::Rectangle<int> (-20, 102, 16, 16));

    target->setVisible (false);
    EXPECT_FALSE (button->isVisible());

    // Without a window to show the help in, a click shows nothing.
    button->triggerClick();
    // JUCE posts a triggered click as a message, so without pumping the check below would pass
    // before the click was handled.
    test::pumpPending();
    EXPECT_EQ (button->getCallOutBox(), nullptr);

    target.reset();
    EXPECT_EQ (button, nullptr);
    EXPECT_EQ (parent.getNumChildComponents(), 0);
}

/** A window with a help button on it, in a top-level component that call-out boxes can be shown in. */
struct HelpWindow : juce::Component, TopLevelWindowWithOptionalOpenGL
{
    HelpWindow()
    {
        setSize (600, 900);
        addAndMakeVisible (target);
        target.setBounds (100, 50, 200, 30);
        button = MarkdownHelpButton::createAndAttach (target, "### Help\n\nSome text");
        test::showInWindow (*this);
    }

    void click() { test::WindowMouse (*button).click (button->getLocalBounds().getCentre().toFloat()); }

    // Returns the content of the call-out box, or null if the box is not showing by the time
    // pumpUntil gives up. The content is the help itself, or a viewport around it when the help is
    // taller than 700 pixels.
    juce::Component* waitForPopup()
    {
        if (! test::pumpUntil ([this] { return button->getCallOutBox() != nullptr && button->getCallOutBox()->isShowing(); }))
            return nullptr;

        return button->getCallOutBox()->getChildComponent (0);
    }

    bool waitUntilClosed()
    {
        return test::pumpUntil ([this] { return button->getCallOutBox() == nullptr; });
    }

    juce::Component target;
    // Not owned here: the button is deleted along with its target.
    MarkdownHelpButton* button = nullptr;
};

TEST (MarkdownHelpButton, AClickOpensTheHelpAndASecondClosesIt)
{
    HelpWindow window;
    window.click();
    auto* help = dynamic_cast<MarkdownHelpButton::MarkdownHelp*> (window.waitForPopup());
    ASSERT_NE (help, nullptr);
    EXPECT_EQ (help->getWidth(), 440);
    EXPECT_LT (help->getHeight(), 700);
    EXPECT_TRUE (window.button->getCallOutBox()->isAlwaysOnTop());
    EXPECT_TRUE (window.button->getCallOutBox()->getWantsKeyboardFocus());

    window.click();
    // The old box has to be gone before the next click, or waitForPopup() could return at once
    // with the box that is closing.
    EXPECT_TRUE (window.waitUntilClosed());

    // So do clicks that come from the button itself, as from the keyboard.
    window.button->triggerClick();
    ASSERT_NE (window.waitForPopup(), nullptr);
    window.button->triggerClick();
    EXPECT_TRUE (window.waitUntilClosed());
}

TEST (MarkdownHelpButton, AHelpTextTallerThan700PixelsScrolls)
{
    HelpWindow window;
    juce::String text ("### Help\n\n");

    for (int i = 0; i < 60; ++i)
        text << "Paragraph " << i << "\n\n";

    window.button->setHelpText (text);
    // Set before the click, as the focus check at the end looks at the box that this click opens.
    window.button->popupWithoutKeyboardFocus = true;
    window.click();

    auto* viewport = dynamic_cast<juce::Viewport*> (window.waitForPopup());
    ASSERT_NE (viewport, nullptr);
    auto* help = dynamic_cast<MarkdownHelpButton::MarkdownHelp*> (viewport->getViewedComponent());
    ASSERT_NE (help, nullptr);
    EXPECT_GT (help->getHeight(), 700);
    EXPECT_EQ (viewport->getHeight(), 700);
    // The viewport is wider than the help by its vertical scroll bar, so the bar covers no text
    // and no horizontal one is needed.
    EXPECT_EQ (viewport->getWidth(), help->getWidth() + viewport->getScrollBarThickness());
    EXPECT_TRUE (viewport->isVerticalScrollBarShown());
    EXPECT_FALSE (viewport->isHorizontalScrollBarShown());
    EXPECT_FALSE (window.button->getCallOutBox()->getWantsKeyboardFocus());
}

TEST (SimpleMarkdownDisplay, FitsItsHeightToTheText)
{
    SimpleMarkdownDisplay display;
    display.fitsHeightToContent = true;
    display.setSize (300, 10);
    display.setText ("# Title\n\nA paragraph that is long enough to wrap over more than one line in three hundred pixels.");

    const auto height = display.getRenderer().getHeightForWidth (300.0f);
    EXPECT_GT (height, 60.0f);
    // The height is cut to a whole number and one is added, so that a fraction still fits: 92.4
    // would give 93.
    EXPECT_EQ (display.getHeight(), (int) height + 1);
    EXPECT_EQ (display.getContent().getWidth(), 300);
}

TEST (SimpleMarkdownDisplay, LeavesRoomForItsScrollBarAndFollowsALinkOnALeftClick)
{
    SimpleMarkdownDisplay display;
    display.setSize (300, 200);
    display.setText ("See [the usage](/usage) first.\n\n# Title\n\nText");

    // The content is 300 - 14 = 286 wide, and its height is the text's height at that narrower
    // width.
    EXPECT_EQ (display.getContent().getWidth(), 286);
    EXPECT_EQ (display.getContent().getHeight(), (int) display.getRenderer().getHeightForWidth (286.0f));
    EXPECT_EQ (display.getHeight(), 200) << "only a display that fits its text changes its height";

    auto& renderer = display.getRenderer();
    const MarkdownParser::Element* withLink = nullptr;

    for (int i = 0; i < renderer.getNumElements() && withLink == nullptr; ++i)
        if (! renderer.getElement (i)->hyperLinks.empty())
            withLink = renderer.getElement (i);

    ASSERT_NE (withLink, nullptr);
    const auto onLink = withLink->hyperLinks.front().area.getCentre();

    // The same spot is pressed with both buttons, right first, so the link that is still invalid
    // shows that the right click followed nothing.
    test::Mouse (display.getContent(), juce::ModifierKeys::rightButtonModifier).down (onLink).up();
    EXPECT_FALSE (renderer.getLastLink().isValid());

    test::Mouse (display.getContent()).down (onLink).up();
    EXPECT_EQ (renderer.getLastLink().toString (DocLink::Format::UrlAndAnchor), "/usage");
}
} // namespace
} // namespace vexa
