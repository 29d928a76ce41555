#pragma once

#include "nodes/graph/node/NodeBase.h"
#include "nodes/library/math/Neural.h"
#include "nodes/runtime/properties/NodeProperty.h"

namespace nodalis::math
{
/** "math.neural": runs the model of the controller's neural network named by its "Model" on every channel and voice.

    Choosing a model connects the network of that id (made empty in the registry if no script has filled it) and
    prepares again; clearing "Model" disconnects it, and the node goes on with the instance it holds.
*/
template <int NumVoices>
class NeuralNode final : public NodeBase
{
public:
    NeuralNode (DspNetwork*, juce::ValueTree);
    ~NeuralNode() override;

    void prepare (PrepareSpecs) override;
    void reset() noexcept override { obj.reset(); }
    void process (const ProcessDataDyn& block) noexcept override { obj.process (block); }
    void processFrame (Frame frame) noexcept override { obj.processFrame (frame); }
    bool isPolyphonic() const override { return NumVoices > 1; }
    juce::String getNodeDescription() const override { return {}; }
    void* getObjectPtr() override { return &obj; }

    neural<NumVoices>& getInference() noexcept { return obj; }

    static constexpr auto helpText = "Runs a per-sample inference on the first channel of the signal using a neural network";

private:
    void setModel (const juce::String& id);

    neural<NumVoices> obj;
    NodePropertyT<juce::String> model { "Model", {} };
};

extern template class NeuralNode<1>;
extern template class NeuralNode<numPolyphonicVoices>;
} // namespace nodalis::math
