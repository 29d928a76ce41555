#pragma once

#include "nodes/library/NodeFixture.h"
#include "nodes/runtime/TestContext.h"
#include "nodes/runtime/parameter/DynamicParameter.h"

namespace nodalis::test
{
/** A control node through an OpaqueNode, whose single output is recorded. */
struct ControlNode : Node
{
    struct Recorder
    {
        void record (double value) { values.push_back (value); }
        std::vector<double> values;
    };

    /** Created, its defaults applied, prepared, and connected; what the defaults sent is dropped. */
    template <typename Type>
    Type& createControl (double sampleRate = 44100.0, int blockSize = 512)
    {
        auto& object = create<Type> (sampleRate, blockSize);
        node.getParameterHolder()->setParameter (new parameter::dynamic_base (ParameterCallback::bind<&Recorder::record> (&sent)));
        sent.values.clear();
        return object;
    }

    /** Initialises the node in a context of its own, and sets its "Mode" there as a user would. */
    void setMode (const juce::String& text)
    {
        if (! context.tree.getChildWithName ("Properties").getChildWithProperty ("ID", "Mode").isValid())
            node.initialise (context);

        context.tree.getChildWithName ("Properties").getChildWithProperty ("ID", "Mode").setProperty ("Value", text, nullptr);
    }

    /** The modulation value after a block, if there is one. */
    std::optional<double> modulationAfterBlock (int numSamples = 512)
    {
        processBlock (numSamples);
        double value = 0.0;
        return node.handleModulation (value) ? std::optional (value) : std::nullopt;
    }

    /** What was sent since the last call. */
    std::vector<double> take() { return std::exchange (sent.values, {}); }

    void processBlock (int numSamples)
    {
        auto buffer = silence (1, numSamples);
        process (std::move (buffer));
    }

    Recorder sent;
    Context context { "control" };
};
} // namespace nodalis::test
