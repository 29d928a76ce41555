#pragma once

#include "data/VariantBuffer.h"
#include "dsp/neural/NeuralNetwork.h"
#include "scripting/language/objects/ScriptingObject.h"

namespace vexa::ScriptingObjects
{
/** A script's handle on one of the controller's networks by id, with buffers sized to its first model.

    A step never waits: while another thread replaces the models, process() runs nothing. Thread of the calling script.
*/
class ScriptNeuralNetwork final : public ConstScriptingObject
{
public:
    ScriptNeuralNetwork (ScriptHost*, NeuralNetwork::Ptr);

    juce::Identifier getObjectName() const override { return "NeuralNetwork"; }

    /** A number for a model of one output, else the same output buffer each time. */
    juce::var process (const juce::var& input);

private:
    void resizeBuffers();

    /** The network may have been built through another user of its id, so a buffer is made when a step needs it. */
    VariantBuffer& getBuffer (VariantBuffer::Ptr&, int size);

    const NeuralNetwork::Ptr network;
    VariantBuffer::Ptr inputBuffer, outputBuffer;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ScriptNeuralNetwork)
};
} // namespace vexa::ScriptingObjects
