#pragma once

#include "nodes/library/NodeFixture.h"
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

    /** What was sent since the last call. */
    std::vector<double> take() { return std::exchange (sent.values, {}); }

    void processBlock (int numSamples)
    {
        auto buffer = silence (1, numSamples);
        process (std::move (buffer));
    }

    Recorder sent;
};
} // namespace nodalis::test
