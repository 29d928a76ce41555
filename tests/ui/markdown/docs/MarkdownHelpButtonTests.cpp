#include "support/MessageLoop.h"
#include "ui/markdown/docs/MarkdownHelpButton.h"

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

    for (const auto& c : { Case { HelpButtonPlacement::Centre, { 132, 57, 16, 16 } }, Case { HelpButtonPlacement::Left, { 102, 57, 16, 16 } },
                           Case { HelpButtonPlacement::Right, { 162, 57, 16, 16 } },
                           Case { HelpButtonPlacement::OutsideLeft, { 80, 52, 16, 16 } } })
    {
        button->attachTo (target.get(), c.placement);
        EXPECT_EQ (button->getBounds(), c.expected) << (int) c.placement;
    }

    target->setTopLeftPosition (0, 100);
    EXPECT_EQ (button->getBounds(), juce::Rectangle<int> (-20, 102, 16, 16));

    target->setVisible (false);
    EXPECT_FALSE (button->isVisible());

    // Without a window to show the help in, a click shows nothing.
    button->triggerClick();
    test::pumpPending();
    EXPECT_EQ (button->getCallOutBox(), nullptr);

    target.reset();
    EXPECT_EQ (button, nullptr);
    EXPECT_EQ (parent.getNumChildComponents(), 0);
}

TEST (SimpleMarkdownDisplay, FitsItsHeightToTheText)
{
    SimpleMarkdownDisplay display;
    display.fitsHeightToContent = true;
    display.setSize (300, 10);
    display.setText ("# Title\n\nA paragraph that is long enough to wrap over more than one line in three hundred pixels.");

    const auto height = display.getRenderer().getHeightForWidth (300.0f);
    EXPECT_GT (height, 60.0f);
    EXPECT_EQ (display.getHeight(), (int) height + 1);
    EXPECT_EQ (display.getContent().getWidth(), 300);
}
} // namespace
} // namespace vexa
