#include "base/files/Decoding.h"
#include "core/controller/MainController.h"
#include "core/controller/ScriptTaskQueue.h"
#include "core/processors/ProcessorHelpers.h"
#include "core/processors/synths/ModulatorSynthChain.h"
#include "core/services/presets/UserPresetFiles.h"
#include "data/ExternalDataHolder.h"
#include "data/audio/MultiChannelAudioBuffer.h"
#include "frontend/FrontendProcessor.h"
#include "project/Halvane.h"
#include "scripting/content/Content.h"
#include "scripting/content/ProcessorWithScriptingContent.h"
#include "support/MessageLoop.h"
#include "support/ProcessThreads.h"
#include "support/Signals.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <thread>

namespace vexa::test
{
namespace
{
using Buffer = juce::AudioBuffer<float>;

/** An instance that a host drives from an audio thread of its own until it is told to stop. */
class Instance
{
public:
    explicit Instance (bool prepared = true)
    {
        if (prepared)
            plugin->prepareToPlay (44100.0, 256);
    }

    ~Instance()
    {
        stopAudio();
        plugin.reset();
    }

    /** Renders blocks of noise until stopAudio(), at most a bounded number of them. */
    void startAudio (const Buffer& input)
    {
        audio = std::jthread (
            [this, input] (std::stop_token stop)
            {
                auto block = input;
                juce::MidiBuffer midi;

                for (int count = 0; count < 100000 && ! stop.stop_requested(); ++count)
                {
                    block.makeCopyOf (input, true);
                    plugin->processBlock (block, midi);
                    blocks.fetch_add (1);

                    for (int channel = 0; channel < 2; ++channel)
                        for (const auto sample : samplesOf (block, channel))
                            if (! std::isfinite (sample))
                                ++nonFinite;
                }
            });
    }

    void stopAudio() { audio = {}; }

    FrontendProcessor& get() noexcept { return *plugin; }

    std::atomic<int> blocks { 0 };
    std::atomic<int> nonFinite { 0 };

private:
    std::unique_ptr<FrontendProcessor> plugin = std::make_unique<FrontendProcessor> (project::describeProduct());
    std::jthread audio;
};

class Lifetime : public testing::Test
{
protected:
    TemporaryHome home;
    const Buffer noise = makeNoise (2, 256, 1, 0.5f);
    const ThreadCount threads;
};
} // namespace

TEST_F (Lifetime, SixteenInstancesComeAndGoInAnyOrderWhileSomePlay)
{
    constexpr int numInstances = 16;

    // Each number twice, shuffled: an instance is made where its number first appears and destroyed where it appears again.
    std::vector<int> events;

    for (int index = 0; index < numInstances; ++index)
        events.insert (events.end(), { index, index });

    juce::Random random (26);

    for (auto index = events.size() - 1; index > 0; --index)
        std::swap (events[index], events[(size_t) random.nextInt ((int) index + 1)]);

    std::vector<std::unique_ptr<Instance>> instances (numInstances);
    int maxAlive = 0, alive = 0;

    for (const auto index : events)
    {
        auto& instance = instances[(size_t) index];

        if (instance == nullptr)
        {
            instance = std::make_unique<Instance> (index % 4 != 3);

            if (index % 2 == 0)
                instance->startAudio (noise);

            maxAlive = std::max (maxAlive, ++alive);
        }
        else
        {
            EXPECT_EQ (instance->nonFinite.load(), 0) << "instance " << index;
            instance.reset();
            --alive;
        }

        pumpPending();
    }

    EXPECT_GE (maxAlive, 4);
    EXPECT_TRUE (threads.isBack());
}

TEST_F (Lifetime, AnInstanceMayGoAtOnceAfterItWasMadeOrWhileItCompiles)
{
    for (const bool prepared : { false, true })
        Instance { prepared };

    EXPECT_TRUE (threads.isBack());

    // A compilation waits for the audio to be suspended. Once the host has stopped calling, no block comes to do
    // that, so the compilation waits out its time limit, and the instance is destroyed in the middle of it.
    int caught = 0;

    for (int attempt = 0; attempt < 4; ++attempt)
    {
        Instance instance;
        instance.startAudio (noise);

        auto& controller = instance.get().getMainController();
        const auto& scripts = *controller.getScriptTaskQueue();
        ASSERT_TRUE (pumpUntil ([&] { return instance.blocks > 0; }));
        instance.stopAudio();
        controller.compileAllScripts();

        caught += pumpUntil ([&] { return scripts.isBusy(); }, 5000) ? 1 : 0;
    }

    EXPECT_GT (caught, 0);
    EXPECT_TRUE (threads.isBack());
}

TEST_F (Lifetime, AnInstanceMayGoWhileItsReverbDecodesANewSpace)
{
    int caught = 0;

    for (int item = 1; item <= 11; ++item)
    {
        Instance instance;
        instance.startAudio (noise);
        ASSERT_TRUE (pumpUntil ([&] { return instance.blocks > 0; }));

        // As the window's selector does: the script's callback names the file on the scripting thread, and the reverb's
        // loader decodes it. (A host's restore decodes it before it returns.)
        auto& controller = instance.get().getMainController();
        auto* effect = ProcessorHelpers::findProcessorWithId (controller.getMainSynthChain(), "HardcodedMasterFX1");
        auto& file = *dynamic_cast<plyx::ExternalDataHolder&> (*effect).getAudioFile (0);
        auto& script = *findInterfaceScriptProcessor (controller);
        const auto index = dynamic_cast<ProcessorWithScriptingContent&> (script).getScriptingContent()->getComponentIndex ("ComboBox1");

        if (juce::roundToInt (script.getAttribute (index)) == item)
            continue;

        const auto before = file.toBase64String();
        script.setAttribute (index, (float) item, juce::sendNotificationAsync);
        ASSERT_TRUE (pumpUntil ([&] { return file.toBase64String() != before; }));

        // Still to be decoded as the instance goes, where the loader has yet to finish.
        caught += file.getDeferredLoad() != nullptr ? 1 : 0;
    }

    EXPECT_GT (caught, 0);
    EXPECT_TRUE (threads.isBack());
}
} // namespace vexa::test
