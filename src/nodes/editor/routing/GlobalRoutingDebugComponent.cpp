/*
 * Shows a live list of a routing manager's cables and signal slots. The manager's broadcaster
 * passes one kind with its ids to rebuildItems(), which replaces the rows of that kind and leaves
 * the other rows alone, then lays everything out again. resized() stacks the rows and stores where
 * the two titles go, and paint() only draws the titles there. Cable values have no listener here:
 * a row reads its cable afresh whenever it is painted.
 */
#include "nodes/editor/routing/GlobalRoutingDebugComponent.h"

#include "core/controller/MainController.h"
#include "ui/style/Fonts.h"
#include "ui/style/look_and_feel/NodalisComboBoxLookAndFeel.h"

namespace nodalis::routing
{
namespace
{
constexpr int headerHeight = 24, itemHeight = 28;

void drawDarkRow (juce::Graphics& g, const juce::Component& c)
{
    vexa::NodalisComboBoxLookAndFeel::drawDarkBackground (g, c.getLocalBounds().reduced (1).toFloat(), true);
}
} // namespace

//==============================================================================
GlobalRoutingManager::DebugComponent::Item::Item (SlotBase::Ptr shown) : slot (std::move (shown)), gotoButton ("goto", nullptr, icons)
{
    addAndMakeVisible (gotoButton);
}

juce::String GlobalRoutingManager::DebugComponent::Item::describeConnections (int n)
{
    if (n == 0)
        return "(no connection)";

    if (n == 1)
        return "(1 connection)";

    return "(" + juce::String (n) + " connections)";
}

juce::String GlobalRoutingManager::DebugComponent::Item::getText() const
{
    return slot->id + " " + describeConnections (slot->getTargetList().size());
}

void GlobalRoutingManager::DebugComponent::Item::resized()
{
    const auto d = std::min (getWidth(), getHeight());
    gotoButton.setBounds (getWidth() - d + 5, 5, std::max (0, d - 10), std::max (0, getHeight() - 10));
}

void GlobalRoutingManager::DebugComponent::Item::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight(), d = std::min (w, h);
    const auto colour = getSlotColour (slot->id);

    g.setColour (colour);
    g.drawEllipse (juce::Rectangle<int> (7, 7, std::max (d - 14, 0), std::max (h - 14, 0)).toFloat(), 1.0f);
    g.fillEllipse (juce::Rectangle<int> (10, 10, std::max (d - 20, 0), std::max (h - 20, 0)).toFloat());
    g.drawText (getText(), juce::Rectangle<int> (d, 0, std::max (0, w - d), h), juce::Justification::centredLeft, true);
}

//==============================================================================
float GlobalRoutingManager::DebugComponent::CableItem::getFilledWidth (float barWidth, float barHeight, double value) noexcept
{
    // For a fill area of 76 by 4, a value of 0.5 gives 38, 0 gives 4 and 2 gives 76, as the outer
    // limit stops values above 1 at the bar's end.
    return std::min (barWidth, std::max (barWidth * (float) value, barHeight));
}

juce::Rectangle<float> GlobalRoutingManager::DebugComponent::CableItem::getBarArea() const
{
    // The squares of the dot and of the button go first, then the bar takes up to 100 pixels at
    // the right of what is left: a row of 300 by 28 gives 82 by 10 at (181, 9).
    auto area = getLocalBounds();
    const auto h = getHeight();
    area.removeFromLeft (h);
    area.removeFromRight (h);
    return area.removeFromRight (std::min (area.getWidth(), 100)).reduced (9).toFloat();
}

void GlobalRoutingManager::DebugComponent::CableItem::paint (juce::Graphics& g)
{
    drawDarkRow (g, *this);
    g.setFont (vexa::fonts::regular (14.0f));
    Item::paint (g);

    const auto bar = getBarArea();
    g.setColour (juce::Colour (0xccffffff));
    g.drawRoundedRectangle (bar, bar.getHeight() * 0.5f, 1.0f);

    const auto fill = bar.reduced (3.0f);
    // The unchecked cast relies on rebuildItems(), which asks the manager for a slot of the same
    // kind as the row.
    const auto value = static_cast<Cable&> (*slot).getValue();
    g.fillRoundedRectangle (fill.withWidth (getFilledWidth (fill.getWidth(), fill.getHeight(), value)), fill.getHeight() * 0.5f);
}

void GlobalRoutingManager::DebugComponent::SignalItem::paint (juce::Graphics& g)
{
    drawDarkRow (g, *this);
    g.setFont (vexa::fonts::regular (14.0f));
    Item::paint (g);
}

//==============================================================================
GlobalRoutingManager::DebugComponent::DebugComponent (vexa::MainController* controller)
    : EditorBase (GlobalRoutingManager::obtainShared (controller)),
      SimpleTimer (controller != nullptr ? controller->getGlobalUIUpdater() : nullptr),
      ControlledObject (controller)
{
    setName ("Global Routing Viewer");
    setSize (500, 300);

    // Without a manager nothing calls rebuildItems(), which is why that method uses the pointer
    // unchecked.
    if (manager != nullptr)
        manager->slotChangeBroadcaster.addListener (
            *this, [] (DebugComponent& viewer, SlotBase::SlotType type, const juce::StringArray& ids) { viewer.rebuildItems (type, ids); },
            true);
}

GlobalRoutingManager::DebugComponent::~DebugComponent()
{
    // The manager is shared and can outlive this view, so it must not keep a listener that is
    // gone.
    if (manager != nullptr)
        manager->slotChangeBroadcaster.removeListener (this);
}

void GlobalRoutingManager::DebugComponent::rebuildItems (SlotBase::SlotType type, const juce::StringArray& ids)
{
    const bool isSignal = type == SlotBase::SlotType::Signal;

    // Deleting a row also removes it from this component, as a JUCE component leaves its parent
    // when it is destroyed.
    if (isSignal)
        signalItems.clear();
    else
        cableItems.clear();

    for (const auto& id : ids)
    {
        auto slot = manager->findOrAddSlot (id, type);
        Item* item = isSignal ? static_cast<Item*> (signalItems.add (new SignalItem (slot)))
                              : static_cast<Item*> (cableItems.add (new CableItem (slot)));
        addAndMakeVisible (item);
    }

    // New rows do not change this component's size, so JUCE would not call resized() by itself.
    resized();
}

void GlobalRoutingManager::DebugComponent::resized()
{
    const auto w = getWidth();
    auto y = 0, r = getHeight();

    const auto take = [&] (int height)
    {
        // The height is cut to what remains. In a view 60 high with two cables the header takes 0
        // to 24, the rows 24 to 52 and 52 to 60, and what follows gets a height of 0.
        const juce::Rectangle<int> area (0, y, w, std::min (r, height));
        y += area.getHeight();
        r -= area.getHeight();
        return area;
    };

    cableHeader = signalHeader = {};

    if (! cableItems.isEmpty())
    {
        cableHeader = take (headerHeight);

        for (auto* item : cableItems)
            item->setBounds (take (itemHeight));
    }

    if (! signalItems.isEmpty())
    {
        signalHeader = take (headerHeight);

        for (auto* item : signalItems)
            item->setBounds (take (itemHeight));
    }
}

void GlobalRoutingManager::DebugComponent::paint (juce::Graphics& g)
{
    g.setFont (vexa::fonts::regular (14.0f));
    g.setColour (juce::Colour (0x99ffffff));

    if (! cableItems.isEmpty())
        g.drawText ("Global Cables", cableHeader, juce::Justification::centred, true);

    if (! signalItems.isEmpty())
        g.drawText ("Global Signal Slots", signalHeader, juce::Justification::centred, true);
}
} // namespace nodalis::routing
