#include "host/HostedPlugin.h"
#include "support/MessageLoop.h"
#include "support/ProcessThreads.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <thread>

namespace host
{
namespace
{
using namespace Steinberg;

bool isMapped (const juce::File& library) { return juce::File ("/proc/self/maps").loadFileAsString().contains (library.getFullPathName()); }

/** Something that renders blocks of a quiet noise on an audio thread of its own until it is destroyed, and counts the
    blocks that came out with a sample that is not finite.
*/
class Player
{
public:
    explicit Player (std::function<void (juce::AudioBuffer<float>&)> processBlock)
        : audio (
              [this, process = std::move (processBlock)] (std::stop_token stop)
              {
                  juce::AudioBuffer<float> block (2, 256);
                  juce::Random random (7);

                  for (int count = 0; count < 100000 && ! stop.stop_requested(); ++count)
                  {
                      for (int channel = 0; channel < 2; ++channel)
                          for (int sample = 0; sample < block.getNumSamples(); ++sample)
                              block.setSample (channel, sample, random.nextFloat() * 0.2f - 0.1f);

                      process (block);
                      blocks.fetch_add (1);

                      for (int channel = 0; channel < 2; ++channel)
                          for (int sample = 0; sample < block.getNumSamples(); ++sample)
                              if (! std::isfinite (block.getSample (channel, sample)))
                                  return nonFinite.store (true);
                  }
              })
    {
    }

    std::atomic<int> blocks { 0 };
    std::atomic<bool> nonFinite { false };

private:
    std::jthread audio;
};

/** The VST3 binary, loaded as a host loads it. JUCE's own hosting keeps every module that it has opened until JUCE shuts
    down, so it could never show what unloading does.
*/
class Vst3Library
{
public:
    /** One instance of the audio component, prepared and processing. */
    class Instance
    {
    public:
        explicit Instance (IPluginFactory& factory)
        {
            PClassInfo info {};

            for (int32 index = 0; index < factory.countClasses() && component == nullptr; ++index)
                if (factory.getClassInfo (index, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
                    factory.createInstance (info.cid, Vst::IComponent::iid, reinterpret_cast<void**> (&component));

            if (component == nullptr || component->initialize (nullptr) != kResultOk)
                throw std::runtime_error ("the binary makes no audio component");

            component->queryInterface (Vst::IAudioProcessor::iid, reinterpret_cast<void**> (&processor));

            Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, 256, 44100.0 };

            if (processor == nullptr || processor->setupProcessing (setup) != kResultOk)
                throw std::runtime_error ("the component can't be set up");

            component->setActive (true);
            processor->setProcessing (true);
        }

        ~Instance()
        {
            if (processor != nullptr)
            {
                processor->setProcessing (false);
                component->setActive (false);
                processor->release();
            }

            if (component != nullptr)
            {
                component->terminate();
                component->release();
            }
        }

        void process (juce::AudioBuffer<float>& stereo)
        {
            Vst::AudioBusBuffers input, output;
            input.numChannels = output.numChannels = 2;
            float* channels[] { stereo.getWritePointer (0), stereo.getWritePointer (1) };
            input.channelBuffers32 = output.channelBuffers32 = channels;

            Vst::ProcessData data;
            data.numSamples = stereo.getNumSamples();
            data.numInputs = data.numOutputs = 1;
            data.inputs = &input;
            data.outputs = &output;
            processor->process (data);
        }

    private:
        Vst::IComponent* component = nullptr;
        Vst::IAudioProcessor* processor = nullptr;
    };

    Vst3Library()
    {
        if (! library.open (file.getFullPathName()))
            throw std::runtime_error ("can't open " + file.getFullPathName().toStdString());

        using Entry = bool (*) (void*);
        const auto entry = reinterpret_cast<Entry> (library.getFunction ("ModuleEntry"));
        const auto getFactory = reinterpret_cast<GetFactoryProc> (library.getFunction ("GetPluginFactory"));

        if (entry == nullptr || getFactory == nullptr || ! entry (library.getNativeHandle()) || (factory = getFactory()) == nullptr)
            throw std::runtime_error ("not a VST3 binary: " + file.getFullPathName().toStdString());
    }

    ~Vst3Library()
    {
        if (factory != nullptr)
        {
            factory->release();

            if (const auto exit = reinterpret_cast<bool (*)()> (library.getFunction ("ModuleExit")))
                exit();
        }

        library.close();
    }

    std::unique_ptr<Instance> makeInstance() { return std::make_unique<Instance> (*factory); }

    const juce::File file = HostedPlugin::getBinary (Format::vst3).findChildFiles (juce::File::findFiles, true, "*.so").getFirst();

private:
    juce::DynamicLibrary library;
    IPluginFactory* factory = nullptr;
};

class Library : public testing::Test
{
protected:
    const vexa::test::TemporaryHome home;
    const vexa::test::ThreadCount threads;
};

/** Makes three instances, lets the first and the last play, and destroys them in another order than they were made. */
template <typename Make>
void playThree (Make&& makeInstance)
{
    std::vector<decltype (makeInstance())> instances;
    std::vector<std::unique_ptr<Player>> players;

    for (int index = 0; index < 3; ++index)
    {
        auto& instance = instances.emplace_back (makeInstance());

        if (index != 1)
            players.push_back (std::make_unique<Player> ([plugin = instance.get()] (auto& block) { plugin->process (block); }));
    }

    ASSERT_TRUE (vexa::test::pumpUntil ([&] { return players[0]->blocks > 10 && players[1]->blocks > 10; }));

    for (const auto& player : players)
        EXPECT_FALSE (player->nonFinite);

    players.clear();
    instances.erase (instances.begin() + 1);
    instances.clear();
}
} // namespace

TEST_F (Library, TheVst2BinaryIsUnloadedWithItsLastInstanceAndLoadsAgain)
{
    const auto binary = HostedPlugin::getBinary (Format::vst2);
    ASSERT_FALSE (isMapped (binary));

    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE (round);
        playThree (
            []
            {
                auto instance = HostedPlugin::load (Format::vst2);
                instance->prepare (44100.0, 256, false);
                return instance;
            });

        EXPECT_FALSE (isMapped (binary));
        EXPECT_TRUE (threads.isBack());
    }
}

TEST_F (Library, TheVst3BinaryLeavesNoThreadBehindItsInstancesAndIsUnloadedAndLoadsAgain)
{
    juce::File binary;

    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE (round);
        {
            Vst3Library library;
            binary = library.file;
            ASSERT_TRUE (isMapped (binary));

            playThree ([&] { return library.makeInstance(); });
            EXPECT_TRUE (threads.isBack());
        }

        EXPECT_FALSE (isMapped (binary));
        EXPECT_TRUE (threads.isBack());
    }
}
} // namespace host
