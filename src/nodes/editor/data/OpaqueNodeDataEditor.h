#pragma once

#include "nodes/editor/NodalisExtraComponent.h"
#include "nodes/graph/compiled/OpaqueNodeDataHolder.h"

namespace nodalis
{
class NodeBase;

/** The editors of a hosted compiled node's slots: stacked for an odd number, in pairs for an even one, optionally with
    the strip that the node's output is dragged from below them.
*/
class OpaqueNodeDataHolder::Editor : public NodalisExtraComponent<OpaqueNodeDataHolder>
{
public:
    Editor (OpaqueNodeDataHolder*, vexa::PooledUIUpdater*, bool addDragger);
    ~Editor() override;

    void resized() override;

    int getNumEditors() const noexcept { return (int) editors.size(); }
    juce::Component* getEditor (int index) const noexcept;
    juce::Component* getDragger() const noexcept { return dragger.get(); }

private:
    std::vector<std::unique_ptr<juce::Component>> editors;
    vexa::PooledUIUpdater* updater;
    int height = 0, width = 0;
    std::unique_ptr<juce::Component> dragger;
};

/** What a hosted compiled node shows below its knobs, as its hosting node chose: the editors of its slots, those with
    the drag strip, the drag strip alone (256 by 32), or nothing.
*/
std::unique_ptr<juce::Component> createHostedNodeExtraComponent (NodeBase&, vexa::PooledUIUpdater*);
} // namespace nodalis
