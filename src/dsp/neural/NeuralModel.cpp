/*
 * Runs small feed-forward models on one frame of floats at a time. The constructor sizes the
 * buffers up front, so a pass just overwrites them. Model::forward() hands each layer a view of
 * the output before it and returns a view of the last one, which holds until the next pass or
 * reset.
 */
#include "dsp/neural/NeuralModel.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vexa::neural
{
Layer::Layer (Kind layerKind, int numInputs, int numOutputs)
    : kind (layerKind),
      inputs (std::max (0, numInputs)),
      outputs (std::max (0, numOutputs)),
      name (std::array { "dense", "tanh", "relu", "sigmoid" }[(size_t) layerKind]),
      output ((size_t) outputs)
{
    if (kind == Kind::Dense)
    {
        weights.resize ((size_t) inputs * (size_t) outputs);
        bias.resize ((size_t) outputs);
    }
}

void Layer::forward (std::span<const float> input) noexcept
{
    // A short input counts as zeros for the missing values of a dense layer; a long one is cut
    // off.
    const auto n = std::min (input.size(), (size_t) inputs);

    switch (kind)
    {
        case Kind::Dense:
            for (size_t o = 0; o < (size_t) outputs; ++o)
            {
                auto sum = bias[o];
                // Weights lie row by output: with 3 inputs, output 2 starts at index 6.
                const auto* row = weights.data() + o * (size_t) inputs;

                for (size_t i = 0; i < n; ++i)
                    sum += row[i] * input[i];

                output[o] = sum;
            }
            return;

        case Kind::Tanh:
            std::transform (input.begin(), input.begin() + (std::ptrdiff_t) std::min (n, output.size()), output.begin(),
                            [] (float x) { return std::tanh (x); });
            return;

        case Kind::ReLU:
            std::transform (input.begin(), input.begin() + (std::ptrdiff_t) std::min (n, output.size()), output.begin(),
                            [] (float x) { return std::max (x, 0.0f); });
            return;

        case Kind::Sigmoid:
            std::transform (input.begin(), input.begin() + (std::ptrdiff_t) std::min (n, output.size()), output.begin(),
                            [] (float x) { return 1.0f / (1.0f + std::exp (-x)); });
            return;
    }
}

void Model::reset() noexcept
{
    // Clears outputs but leaves weights and bias alone.
    for (auto& layer : layers)
        std::fill (layer.output.begin(), layer.output.end(), 0.0f);
}

std::span<const float> Model::forward (std::span<const float> input) noexcept
{
    for (auto& layer : layers)
    {
        layer.forward (input);
        // Re-aims the view without copying; the samples stay in the layer's own buffer.
        input = layer.output;
    }

    return layers.empty() ? std::span<const float> {} : input;
}
} // namespace vexa::neural
