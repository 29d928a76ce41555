#pragma once

#include <span>
#include <string>
#include <vector>

namespace vexa::neural
{
/** One layer of a feed-forward model: a dense layer, or an activation of a size. */
struct Layer
{
    enum class Kind
    {
        Dense,
        Tanh,
        ReLU,
        Sigmoid
    };

    /** Zero weights; an activation has none. */
    Layer (Kind, int numInputs, int numOutputs);

    bool isActivation() const noexcept { return kind != Kind::Dense; }

    /** Reads the input, fills output. */
    void forward (std::span<const float> input) noexcept;

    Kind kind;
    int inputs, outputs;
    std::string name; ///< the layer's own name, that of its kind: "dense", "tanh", "relu" or "sigmoid"
    std::vector<float> weights; ///< outputs rows of inputs values
    std::vector<float> bias;
    std::vector<float> output;
};

/** Layers that run one after another, each on the output of the one before. For one stream: the layers keep their
    output. A forward pass neither allocates nor waits.
*/
class Model
{
public:
    explicit Model (int numInputs = 0) : inputSize (numInputs) {}

    void addLayer (Layer layer) { layers.push_back (std::move (layer)); }

    int getNumInputs() const noexcept { return inputSize; }
    int getNumOutputs() const noexcept { return layers.empty() ? 0 : layers.back().outputs; }

    std::vector<Layer>& getLayers() noexcept { return layers; }
    const std::vector<Layer>& getLayers() const noexcept { return layers; }

    void reset() noexcept;

    /** The output of the last layer. Empty for a model without layers. */
    std::span<const float> forward (std::span<const float> input) noexcept;

private:
    int inputSize;
    std::vector<Layer> layers;
};
} // namespace vexa::neural
