/*
 * Gives processor tests a controller with the test modules registered, its main chain as the root
 * to build a tree under, and short ways to make events and fill buffers. Helpers such as noteOn()
 * return plain values that bufferOf() gathers into the buffer a render call takes.
 */
#pragma once

#include "core/support/TestController.h"
#include "core/support/TestModules.h"

#include <gmock/gmock.h>

namespace vexa::test
{
struct TreeFixture : ::testing::Test
{
    // Runs before the member initialisers of derived fixtures, which already add modules by type
    // name.
    TreeFixture() { registerTestModules (controller.getModuleRegistry()); }

    GainEffect& addGain (const juce::String& id) { return addModule<GainEffect> (root.getEffectChain(), "SimpleGain", id); }

    static juce::StringArray childIds (const Processor& processor)
    {
        juce::StringArray ids;

        for (int i = 0; i < processor.getNumChildProcessors(); ++i)
            ids.add (processor.getChildProcessor (i)->getId());

        return ids;
    }

    static juce::String order (const Processor& processor) { return childIds (processor).joinIntoString (" "); }

    TestController controller;
    // Refers to a chain obtained from the controller, so it must be declared after it.
    ModulatorSynthChain& root = *controller.getMainSynthChain();
};

inline VexaEvent makeEvent (VexaEvent::Type type, int id, int timeStamp, int note = 60, int velocity = 100)
{
    VexaEvent event (type, note, velocity);
    // Ids are cut to 16 bits, so 65536 would become 0.
    event.setEventId ((std::uint16_t) id);
    event.setTimestamp (timeStamp);
    return event;
}

/** The id is also the note number. */
inline VexaEvent noteOn (int id, int timeStamp = 0, int velocity = 100)
{
    return makeEvent (VexaEvent::Type::NoteOn, id, timeStamp, id, velocity);
}
// Shares its id with noteOn(), which pairs the two.
inline VexaEvent noteOff (int id, int timeStamp = 0) { return makeEvent (VexaEvent::Type::NoteOff, id, timeStamp, id); }

inline VexaEventBuffer bufferOf (std::initializer_list<VexaEvent> events)
{
    VexaEventBuffer buffer;

    for (const auto& event : events)
        buffer.addEvent (event);

    return buffer;
}

inline void fill (juce::AudioSampleBuffer& buffer, float value)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), value, buffer.getNumSamples());
}
} // namespace vexa::test
