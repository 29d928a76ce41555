/*
 * Builds the extra components for two kinds of node: a drawing of a range mapping and a selector
 * for a neural network. The drawing reads the node's first four parameters, while the selector is
 * filled with the ids that the controller's network holder lists. The registration at the end adds
 * a maker for each to the component table, and a maker passes the node and the updater on to the
 * component that it creates.
 */
#include "nodes/editor/nodes/MathNodeEditors.h"

#include "core/controller/MainController.h"
#include "core/processors/Processor.h"
#include "dsp/neural/NeuralNetwork.h"
#include "nodes/editor/NodeComponentTable.h"
#include "nodes/graph/network/DspNetwork.h"

namespace nodalis::math
{
map_editor::map_editor (NodeBase* node, vexa::PooledUIUpdater* updater) : simple_visualiser (node, updater) { setSize (256, 100); }

void map_editor::rebuildPath (juce::Path& curve)
{
    // Each value is placed in its own parameter's range, so ranges of different size share one
    // picture: in a linear range of 0 to 20, 5 becomes 0.25.
    const auto normalised = [this] (int index) { return (float) readParameterRange (index).toNormalised (readParameterValue (index)); };
    const auto a = normalised (0), b = normalised (1), c = normalised (2), e = normalised (3);

    // These two empty subpaths stretch the path's bounds to the unit square, so that the bounds
    // don't depend on the values. As y points down, each value is flipped: 0.25 is drawn at 0.75.
    curve.startNewSubPath (0.0f, 0.0f);
    curve.startNewSubPath (1.0f, 1.0f);
    curve.startNewSubPath (0.0f, 1.0f - a);
    curve.lineTo (1.0f, 1.0f - c);
    curve.startNewSubPath (0.0f, 1.0f - b);
    curve.lineTo (1.0f, 1.0f - e);

    dashPath.startNewSubPath (0.0f, 0.0f);
    dashPath.startNewSubPath (1.0f, 1.0f);
    dashPath.startNewSubPath (0.0f, 1.0f - (a + b) / 2.0f);
    dashPath.lineTo (1.0f, 1.0f - (c + e) / 2.0f);
}

//==============================================================================
namespace
{
juce::StringArray getNetworkIds (NodeBase& node)
{
    auto* network = node.getRootNetwork();
    auto* owner = network != nullptr ? network->getOwner() : nullptr;
    auto* controller = owner != nullptr ? owner->getMainController() : nullptr;

    // A null at any step of the chain above ends here and gives an empty list.
    if (controller == nullptr)
        return {};

    return controller->getService<vexa::NeuralNetwork::Holder>().getIdList();
}
} // namespace

NeuralComp::NeuralComp (NodeBase* node, vexa::PooledUIUpdater* updater) : NodalisExtraComponent (node, updater), modelSelector ({}, "Model")
{
    if (node != nullptr)
        modelSelector.fillAndBindModes (getNetworkIds (*node), *node);

    addAndMakeVisible (modelSelector);
    setSize (128, 32);
}

void registerMathNodeEditors()
{
    NodeComponentTable::addRow ({ "math.map",
                                  {},
                                  [] (NodeBase& node, vexa::PooledUIUpdater* updater) -> std::unique_ptr<juce::Component>
                                  { return std::make_unique<map_editor> (&node, updater); },
                                  {} });

    NodeComponentTable::addRow ({ "math.neural",
                                  {},
                                  [] (NodeBase& node, vexa::PooledUIUpdater* updater) -> std::unique_ptr<juce::Component>
                                  { return std::make_unique<NeuralComp> (&node, updater); },
                                  {},
                                  true,
                                  { 128, 100 } });
}
} // namespace nodalis::math
