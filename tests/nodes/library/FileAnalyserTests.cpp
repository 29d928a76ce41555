/*
 * Feeds sample data to a file-analysing control node and checks the single number it sends for
 * each load, according to its mode. The first test keeps one buffer object and refills it, so a
 * result comes from a call to setExternalData and not from a change of mode. take() fetches what
 * the node has sent so far, which is why results are taken before the next step begins. The second
 * test listens on the buffer's own updater instead, where a new mode shows up through the message
 * loop.
 */
#include "data/audio/MultiChannelAudioBuffer.h"
#include "nodes/library/ControlNodeFixture.h"
#include "nodes/library/control/FileAnalyser.h"
#include "support/MessageLoop.h"

#include <gmock/gmock.h>

#include <numbers>

namespace nodalis
{
namespace
{
using ::testing::DoubleNear;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using test::ControlNode;
using Analyser = control::file_analyser<parameter::dynamic_base_holder, file_analysers::dynamic>;

juce::AudioBuffer<float> sine (double frequency, double sampleRate, int numSamples, float gain)
{
    juce::AudioBuffer<float> buffer (1, numSamples);

    for (int i = 0; i < numSamples; ++i)
        buffer.setSample (0, i, gain * (float) std::sin (2.0 * std::numbers::pi * frequency * i / sampleRate));

    return buffer;
}

TEST_F (ControlNode, TheFileAnalyserSendsWhatItFindsInEachFile)
{
    juce::ReferenceCountedObjectPtr<vexa::MultiChannelAudioBuffer> file = new vexa::MultiChannelAudioBuffer();
    file->loadFromEmbeddedData (sine (441.0, 48000.0, 48000, 0.8f), 48000.0);

    createControl<Analyser>();
    // Builds a new ExternalData on each call, so that it describes what the buffer holds at that
    // moment.
    const auto load = [&] { node.setExternalData (plyx::ExternalData (file.get()), 0); };

    load();
    EXPECT_THAT (take(), ElementsAre (DoubleNear (0.8, 1.0e-3))) << "Peak";

    setMode ("Length");
    EXPECT_THAT (take(), IsEmpty()) << "a new mode waits for the next file";
    load();
    // 48000 samples at 48000 Hz last 1000 ms.
    EXPECT_THAT (take(), ElementsAre (DoubleNear (1000.0, 1.0e-9)));

    setMode ("Pitch");
    load();
    EXPECT_THAT (take(), ElementsAre (DoubleNear (441.0, 5.0)));

    setMode ("Peak");
    juce::AudioBuffer<float> silent (1, 1000);
    silent.clear();
    file->loadFromEmbeddedData (silent, 48000.0);
    load();
    EXPECT_THAT (take(), IsEmpty()) << "a silent file gives 0, which is not sent";

    // A block that claims no samples, or fewer than none, is no file.
    file->loadFromEmbeddedData (sine (441.0, 48000.0, 4800, 0.5f), 48000.0);

    for (const auto numSamples : { 0, -1 })
    {
        // The buffer really holds 4800 samples of sound, so only the claimed count can keep the
        // node from sending.
        plyx::ExternalData claimed (file.get());
        claimed.numSamples = numSamples;
        node.setExternalData (claimed, 0);
        EXPECT_THAT (take(), IsEmpty()) << numSamples;
    }
}
TEST_F (ControlNode, AFileAnalyserTellsTheViewsOfItsFileOfANewMode)
{
    struct Events : vexa::ComplexDataUIUpdaterBase::EventListener
    {
        void onComplexDataEvent (vexa::ComplexDataUIUpdaterBase::EventType type, juce::var) override
        {
            contentChanges += type == vexa::ComplexDataUIUpdaterBase::EventType::ContentChange ? 1 : 0;
        }

        int contentChanges = 0;
    };

    vexa::PooledUIUpdater updater;
    juce::ReferenceCountedObjectPtr<vexa::MultiChannelAudioBuffer> file = new vexa::MultiChannelAudioBuffer();
    file->loadFromEmbeddedData (sine (441.0, 48000.0, 4800, 0.5f), 48000.0);
    file->setGlobalUIUpdater (&updater);

    createControl<Analyser>();
    node.setExternalData (plyx::ExternalData (file.get()), 0);
    setMode ("Peak");
    // Drops whatever loading has sent, so that the check below sees only what follows the new
    // mode.
    take();

    Events events;
    file->getUpdater().addEventListener (&events);
    setMode ("Length");
    EXPECT_TRUE (vexa::test::pumpUntil ([&] { return events.contentChanges > 0; }));
    EXPECT_THAT (take(), IsEmpty()) << "and sends nothing until the next file";
    // The listener is a local of this test, so it is taken off the updater before it goes out of
    // scope.
    file->getUpdater().removeEventListener (&events);
}

} // namespace
} // namespace nodalis
