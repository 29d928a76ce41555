#pragma once

#include "core/controller/ControlledObject.h"
#include "nodes/editor/routing/RoutingIcons.h"
#include "ui/widgets/controls/VexaShapeButton.h"

namespace vexa
{
class MainController;
}

namespace nodalis::routing
{
/** "Global Routing Viewer": the cables and signal slots of a controller's manager, each with the number of its
    connections, and each cable with a bar of its value. It lists a kind of slot once the manager tells it that kind's
    ids, at once for the kind that changed last and for the other at its next change. Message thread.
*/
class GlobalRoutingManager::DebugComponent final : public juce::Component,
                                                   public GlobalRoutingManager::EditorBase,
                                                   public vexa::PooledUIUpdater::SimpleTimer,
                                                   public vexa::ControlledObject
{
public:
    /** A row: the slot's colour, its id with its connection count, and a "goto" button. It holds its slot. */
    class Item : public juce::Component
    {
    public:
        explicit Item (SlotBase::Ptr);

        /** "(no connection)", "(1 connection)" or "(n connections)". */
        static juce::String describeConnections (int numConnections);

        SlotBase& getSlot() const noexcept { return *slot; }
        juce::String getText() const;

        void paint (juce::Graphics&) override;
        void resized() override;

    protected:
        const SlotBase::Ptr slot;
        const RoutingIcons icons;
        vexa::VexaShapeButton gotoButton;
    };

    class CableItem final : public Item
    {
    public:
        using Item::Item;

        /** The filled part of a bar: never narrower than it is high, so that 0 still shows a dot. */
        static float getFilledWidth (float barWidth, float barHeight, double value) noexcept;

        /** The outline of the value bar; the fill is inside it by 3 pixels. */
        juce::Rectangle<float> getBarArea() const;

        void paint (juce::Graphics&) override;
    };

    class SignalItem final : public Item
    {
    public:
        using Item::Item;
        void paint (juce::Graphics&) override;
    };

    explicit DebugComponent (vexa::MainController*);
    ~DebugComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Repaints, so that the bars follow the cables. */
    void timerCallback() override { repaint(); }

    const juce::OwnedArray<CableItem>& getCableItems() const noexcept { return cableItems; }
    const juce::OwnedArray<SignalItem>& getSignalItems() const noexcept { return signalItems; }
    juce::Rectangle<int> getCableHeader() const noexcept { return cableHeader; }
    juce::Rectangle<int> getSignalHeader() const noexcept { return signalHeader; }

private:
    void rebuildItems (SlotBase::SlotType, const juce::StringArray& ids);

    juce::OwnedArray<SignalItem> signalItems;
    juce::OwnedArray<CableItem> cableItems;
    juce::Rectangle<int> cableHeader, signalHeader;

    JUCE_DECLARE_WEAK_REFERENCEABLE (DebugComponent)
};
} // namespace nodalis::routing
