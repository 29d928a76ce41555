/*
 * Sizes nested bodies by what they ask for, and stacks their children. A request climbs to the
 * outermost body, whose resized() can then call layoutChildren() to give the visible children
 * their strips. The sums skip hidden children just as the layout does, so the two must change
 * together.
 */
#include "ui/widgets/layout/ComponentWithPreferredSize.h"

namespace vexa
{
std::unique_ptr<ComponentWithPreferredSize> ComponentWithPreferredSize::BodyFactory::create (juce::Component* root,
                                                                                             const juce::var& value) const
{
    // Order of registration decides: a null result passes the value on, so a specific function
    // must be added before a general one.
    for (const auto& function : functions)
        if (auto body = function (root, value))
            return body;

    return nullptr;
}

void ComponentWithPreferredSize::resetSize()
{
    auto& component = asComponent();

    // setBounds() calls resized() only for a new size. With equal bounds it is called by hand, or
    // children that changed inside would keep their old places.
    if (const auto bounds = component.getBounds().withSize (getPreferredWidth(), getPreferredHeight()); bounds == component.getBounds())
        component.resized();
    else
        component.setBounds (bounds);
}

void ComponentWithPreferredSize::resetRootSize()
{
    if (auto* outer = asComponent().findParentComponentOfClass<ComponentWithPreferredSize>())
        outer->resetRootSize();
    else
        resetSize();
}

// Takes ownership, but does not resize this body; that needs a resetSize() or resetRootSize()
// afterwards.
void ComponentWithPreferredSize::addChildWithPreferredSize (std::unique_ptr<ComponentWithPreferredSize> child)
{
    child->resetSize();
    asComponent().addAndMakeVisible (children.add (std::move (child))->asComponent());
}

int ComponentWithPreferredSize::getStackedChildHeight() const
{
    auto sum = 0;

    // A child without height brings no gap. Heights 20, 0 and 30, a gap of 5 and margins of 4 and
    // 4 give 20 + 5 + 30 + 8 = 63.
    for (auto* child : children)
        if (const auto height = child->asComponent().isVisible() ? child->getPreferredHeight() : 0; height != 0)
            sum += height + (child == children.getLast() ? 0 : childGap);

    return sum == 0 ? 0 : sum + marginTop + marginBottom;
}

int ComponentWithPreferredSize::getWidestChildWidth() const
{
    auto widest = 0;

    for (auto* child : children)
        if (child->asComponent().isVisible())
            widest = std::max (widest, child->getPreferredWidth());

    return widest + marginLeft + marginRight;
}

void ComponentWithPreferredSize::layoutChildren()
{
    auto area = asComponent().getLocalBounds();
    area.removeFromLeft (marginLeft);
    area.removeFromRight (marginRight);
    area.removeFromTop (marginTop);
    area.removeFromBottom (marginBottom);

    for (auto* child : children)
    {
        auto& component = child->asComponent();

        // Strips come off what is left, so late children may get a smaller or empty one. Hidden
        // children keep their bounds.
        if (childLayout == Layout::Rows && component.isVisible())
        {
            auto row = area.removeFromTop (child->getPreferredHeight());
            area.removeFromTop (row.getHeight() != 0 ? childGap : 0);
            component.setBounds (stretchChildren ? row : row.removeFromLeft (child->getPreferredWidth()));
        }
        else if (childLayout == Layout::Columns && component.isVisible())
        {
            auto column = area.removeFromLeft (child->getPreferredWidth());
            area.removeFromLeft (column.getWidth() != 0 ? childGap : 0);
            component.setBounds (stretchChildren ? column : column.removeFromTop (child->getPreferredHeight()));
        }
    }
}
} // namespace vexa
