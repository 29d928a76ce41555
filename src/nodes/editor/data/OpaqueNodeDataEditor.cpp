/*
 * Lays out the editors of a hosted node's data slots and picks the component that such a node
 * gets. createHostedNodeExtraComponent takes the holder and the choice from whichever of three
 * node classes matches, and builds an Editor only if there is a holder. The Editor's constructor
 * adds up its size as it goes: pairs are placed there at once, while a stack is only measured and
 * gets its bounds from resized, which setSize triggers.
 */
#include "nodes/editor/data/OpaqueNodeDataEditor.h"

#include "nodes/editor/ModulationSourceBaseComponent.h"
#include "nodes/editor/data/DataSlotEditor.h"
#include "nodes/graph/node/InterpretedNode.h"

namespace nodalis
{
OpaqueNodeDataHolder::Editor::Editor (OpaqueNodeDataHolder* holder, vexa::PooledUIUpdater* u, bool addDragger)
    : NodalisExtraComponent (holder, u), updater (u)
{
    const auto numSlots = holder != nullptr ? holder->getNumSlots() : 0;
    const bool inPairs = numSlots % 2 == 0;

    for (int i = 0; i < numSlots; ++i)
    {
        auto* slot = holder->getSlot (i);

        if (slot == nullptr)
            continue;

        // Only the audio files come with a drag area of their own.
        const bool withDragArea = slot->getDataType() == plyx::ExternalData::DataType::AudioFile;
        auto editor = data::ui::pimpl::createDefaultSlotEditor (*slot, updater, withDragArea);

        // An empty component of zero size stands in for a missing editor, so that the next one
        // still lands in its own column.
        if (editor == nullptr)
            editor = std::make_unique<juce::Component>();

        addAndMakeVisible (*editor);
        editors.push_back (std::move (editor));

        if (! inPairs)
        {
            height += editors.back()->getHeight();
            width = juce::jmax (width, editors.back()->getWidth());
        }
        else if (editors.size() % 2 == 0)
        {
            // The row is as high as its taller half: with heights 100 and 80, the next pair starts
            // 100 lower.
            auto& first = *editors[editors.size() - 2];
            auto& second = *editors.back();
            first.setBounds (0, height, 220, first.getHeight());
            second.setBounds (220, height, 220, second.getHeight());
            height += juce::jmax (first.getHeight(), second.getHeight());
            width = 440;
        }
    }

    if (addDragger)
    {
        dragger = std::make_unique<ModulationSourceBaseComponent> (updater);
        addAndMakeVisible (*dragger);
        // Below editors 100 high in all, the strip sits at y 110 and the whole becomes 138 high.
        height += 10;
        dragger->setBounds (0, height, width, 28);
        height += 28;
    }

    setSize (width, height);
    startOrStop (false);
}

OpaqueNodeDataHolder::Editor::~Editor()
{
    dragger = nullptr;
    editors.clear();
}

juce::Component* OpaqueNodeDataHolder::Editor::getEditor (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, (int) editors.size()) ? editors[(size_t) index].get() : nullptr;
}

void OpaqueNodeDataHolder::Editor::resized()
{
    // Pairs keep the bounds that the constructor gave them. A stack is laid from the top, each
    // editor at its own height until the area runs out.
    if (editors.size() % 2 == 0)
        return;

    auto area = getLocalBounds();

    for (auto& e : editors)
        e->setBounds (area.removeFromTop (juce::jmin (area.getHeight(), e->getHeight())));
}

namespace
{
struct HostedChoice
{
    OpaqueNodeDataHolder* holder = nullptr;
    bool found = false;
    int choice = 0;
};

template <typename NodeClass>
void lookUp (NodeBase& node, HostedChoice& c)
{
    // The first match wins. The choice travels as an int and is read back as InterpretedNode's
    // enum, so the node classes must agree on its values.
    if (auto* n = dynamic_cast<NodeClass*> (&node); n != nullptr && ! c.found)
    {
        c.found = true;
        c.holder = n->dataHolder.get();
        c.choice = (int) n->extraComponent;
    }
}
} // namespace

std::unique_ptr<juce::Component> createHostedNodeExtraComponent (NodeBase& node, vexa::PooledUIUpdater* updater)
{
    HostedChoice c;
    lookUp<InterpretedNode> (node, c);
    lookUp<InterpretedModNode> (node, c);
    lookUp<InterpretedCableNode> (node, c);

    using Extra = InterpretedNode::ExtraComponent;

    switch ((Extra) c.choice)
    {
        case Extra::DataEditor:
        case Extra::DataEditorWithDragger:
            if (c.holder != nullptr)
                return std::make_unique<OpaqueNodeDataHolder::Editor> (c.holder, updater, (Extra) c.choice == Extra::DataEditorWithDragger);
            return nullptr;
        case Extra::ModulationDragger:
        {
            auto strip = std::make_unique<ModulationSourceBaseComponent> (updater);
            strip->setSize (256, 32);
            return strip;
        }
        case Extra::None:
        default: return nullptr;
    }
}
} // namespace nodalis
