/*
 * Supplies what node tests share: test buffers, a thread that holds a data object's write lock,
 * and a fixture that drives one node. A test calls create() first, as it makes the node, applies
 * the defaults and prepares it; the other methods then work on that node. The node is prepared
 * with the fixture's voice handler, so a voice scope that a test opens on the handler applies to
 * the node.
 */
#pragma once

#include "nodes/runtime/OpaqueNode.h"
#include "nodes/runtime/voices/PolyHandler.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <thread>

namespace nodalis::test
{
inline juce::AudioBuffer<float> silence (int numChannels, int numSamples)
{
    return vexa::test::makeConstant (numChannels, numSamples, 0.0f);
}

/** A 1 at the start of every channel. */
inline juce::AudioBuffer<float> impulse (int numChannels, int numSamples)
{
    auto buffer = silence (numChannels, numSamples);

    for (int c = 0; c < numChannels; ++c)
        buffer.setSample (c, 0, 1.0f);

    return buffer;
}

/** Holds the object's write lock on another thread for as long as it lives. */
struct WriterElsewhere
{
    // Returns only once the thread has the lock, so it is held from the caller's next statement
    // on.
    explicit WriterElsewhere (vexa::ComplexDataUIBase& object)
        : thread (
            [&]
            {
                const vexa::SpinReadWriteLock::ScopedWriteLock guard (object.getDataLock());
                holding = true;

                while (! done)
                    std::this_thread::yield();
            })
    {
        while (! holding)
            std::this_thread::yield();
    }

    // Only sets the flag. The jthread member joins as it is destroyed right after, so the lock is
    // free again once the object is gone.
    ~WriterElsewhere() { done = true; }

    // Declared before the thread, which uses them as soon as it starts, and destroyed only after
    // it has joined.
    std::atomic<bool> holding { false }, done { false };
    std::jthread thread;
};

/** Drives a node as a host does: through an OpaqueNode, and its parameters by name. */
struct Node : ::testing::Test
{
    /** With the defaults applied, then prepared. */
    template <typename Type>
    Type& create (double sampleRate = 44100.0, int blockSize = 4096, int numChannels = 2)
    {
        auto& object = node.create<Type>();
        node.getParameters().applyDefaults();
        node.prepare ({ sampleRate, blockSize, numChannels, &handler });
        return object;
    }

    void set (const char* name, double value)
    {
        for (const auto& parameter : node.getParameters())
            if (parameter.getName() == name)
                return parameter.callback (value);

        // FAIL() returns from the function, which works only where the return type is void.
        FAIL() << name;
    }

    // Takes the buffer by value, so the caller's input stays as it was and can be compared or used
    // again.
    juce::AudioBuffer<float> process (juce::AudioBuffer<float> buffer)
    {
        node.process ({ vexa::test::channelsOf (buffer), buffer.getNumSamples() });
        return buffer;
    }

    juce::AudioBuffer<float> processOnes (int numChannels = 2) { return process (vexa::test::makeConstant (numChannels, 1000, 1.0f)); }

    /** A frame at a time. */
    juce::AudioBuffer<float> processFrames (juce::AudioBuffer<float> buffer)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            // The buffer may have at most maxNumChannels channels. The node sees only as many as
            // the buffer has.
            std::array<float, ProcessDataDyn::maxNumChannels> frame {};

            for (int c = 0; c < buffer.getNumChannels(); ++c)
                frame[(size_t) c] = buffer.getSample (c, i);

            node.processFrame ({ frame.data(), (size_t) buffer.getNumChannels() });

            for (int c = 0; c < buffer.getNumChannels(); ++c)
                buffer.setSample (c, i, frame[(size_t) c]);
        }

        return buffer;
    }

    // Declared before the node, so it outlives the node that was prepared with its address.
    plyx::Types::PolyHandler handler { true };
    OpaqueNode node;
};
} // namespace nodalis::test
