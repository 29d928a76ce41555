#pragma once

#include "nodes/editor/ComboBoxWithModeProperty.h"
#include "nodes/editor/DefaultParameterNodeComponent.h"

namespace nodalis::math
{
/** The two lines of the range mapping, from the input ends on the left to the output ends on the right, and the dashed
    line of their middles; every value is placed along its own range.
*/
class map_editor : public simple_visualiser
{
public:
    map_editor (NodeBase*, vexa::PooledUIUpdater*);
    void rebuildPath (juce::Path& curve) override;
};

/** The choice of the neural network by its id, among those that the controller holds, bound to the node's "Model". */
class NeuralComp : public NodalisExtraComponent<NodeBase>
{
public:
    NeuralComp (NodeBase*, vexa::PooledUIUpdater*);

    ComboBoxWithModeProperty& getModelSelector() noexcept { return modelSelector; }
    void resized() override { modelSelector.setBounds (getLocalBounds()); }

private:
    ComboBoxWithModeProperty modelSelector;
};

/** The rows of the math editors. */
void registerMathNodeEditors();
} // namespace nodalis::math
