// What a host sees of a restore on its own threads, through JUCE's own VST3 hosting as a JUCE host uses it and through
// the VST2: nothing of it that comes later from a thread of the plug-in's, and the restored values in the host
// parameters as soon as the host's call returns.

#include "host/Vst3Controller.h"
#include "support/MessageLoop.h"
#include "support/TemporaryFolder.h"
#include "tools/host/BinaryUnderTest.h"

#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <gtest/gtest.h>

namespace host
{
namespace
{
class HostThreads : public testing::TestWithParam<Format>
{
protected:
    const vexa::test::TemporaryHome home;
};

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wnon-virtual-dtor")

/** A workstation's component handler that takes what it is told and answers that it did. */
class QuietHandler final : public Steinberg::Vst::IComponentHandler
{
public:
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** object) override
    {
        using namespace Steinberg;
        const auto known = FUnknownPrivate::iidEqual (iid, Vst::IComponentHandler::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid);
        *object = known ? static_cast<Vst::IComponentHandler*> (this) : nullptr;
        return known ? kResultOk : kNoInterface;
    }

    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
    Steinberg::tresult PLUGIN_API beginEdit (Steinberg::Vst::ParamID) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API performEdit (Steinberg::Vst::ParamID, Steinberg::Vst::ParamValue) override
    {
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API endEdit (Steinberg::Vst::ParamID) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API restartComponent (Steinberg::int32) override { return Steinberg::kResultOk; }
};

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
} // namespace

// A VST3 host takes the values that it gives the processor with a block before the block begins, and learns a restore's
// values once it sets the controller's state after the component's. A value that it set just before the restore, and
// that its audio thread took for a block begun between those two calls, after the block that followed the component's
// state, is from before the restore: the audio thread is held with it until then, as a loaded machine may hold it, and
// the restore still comes after it.
TEST (Vst3Host, AValueTakenBeforeTheHostLearntTheRestoredValuesComesBeforeTheRestore)
{
    const vexa::test::TemporaryHome home;
    Vst3Module module;
    const auto instance = module.makeInstance (128);
    QuietHandler handler;
    Vst3Controller controller (module, *instance, handler);
    auto& edit = controller.get();

    Steinberg::Vst::ParameterInfo info {};
    ASSERT_EQ (edit.getParameterInfo (0, info), Steinberg::kResultOk);
    const auto id = info.id;

    // Each block on a thread of the host's own, one after the other.
    const auto play = [&] (std::vector<Vst3Module::Instance::Change> changes = {})
    {
        std::thread (
            [&]
            {
                juce::AudioBuffer<float> block (2, 128);

                for (int channel = 0; channel < 2; ++channel)
                    for (int i = 0; i < block.getNumSamples(); ++i)
                        block.setSample (channel, i, 0.1f * std::sin ((float) i * 0.05f));

                instance->process (block, changes);
            })
            .join();
    };

    edit.setParamNormalized (id, 0.25);
    play ({ { id, 0.25 } });
    const auto saved = instance->getState();

    edit.setParamNormalized (id, 0.75);
    ASSERT_TRUE (instance->setState (saved));
    play();
    play ({ { id, 0.75 } });
    controller.setComponentState (saved);
    EXPECT_DOUBLE_EQ (edit.getParamNormalized (id), 0.25) << "the value set before the restore came after it";

    // Once the restore is heard, and from then on.
    for (int i = 0; i < 40; ++i)
        play();

    EXPECT_TRUE (Binary::getControls (instance->getState()).isEquivalentTo (Binary::getControls (saved)));
    play ({ { id, 0.5 } });
    EXPECT_FALSE (Binary::getControls (instance->getState()).isEquivalentTo (Binary::getControls (saved)))
        << "a value set after the restore is lost";
}

// A JUCE host brings each call of its component handler over to its own message thread, where it runs later and knows
// the instance that it was meant for. One that the plug-in makes from a thread of its own reaches the handler as the
// host lets the instance go, or after, and then calls into an instance that is gone. Making the next instance waits for
// the plug-in's message loop to take the lock that it is made under, so whatever the plug-in had queued by then has
// been sent to the host, and the host's loop, pumped after it, delivers what it was sent.
TEST (JuceHosting, AnInstanceLetGoRightAfterARestoreIsCalledForNoMore)
{
    const vexa::test::TemporaryHome home;
    const auto changed = Binary (Format::vst3).getStateWith ({ { "ComboBox1", 5 }, { "WetInKnob", 0.75 } });
    const auto plain = Binary (Format::vst3).getState();
    auto plugin = HostedPlugin::load (Format::vst3);

    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE ("round " + juce::String (round));
        plugin->setState (round % 2 == 0 ? changed : plain);
        plugin.reset();
        plugin = HostedPlugin::load (Format::vst3);
        vexa::test::pumpPending();
    }
}

// A host reads its parameters right after the restore call, in any state of the threads: the binary playing on a thread
// of the host's, the host's message loop run or not since the last change, the host's values set just before.
TEST_P (HostThreads, EveryParameterReadRightAfterARestoreHoldsTheRestoredValue)
{
    auto plugin = HostedPlugin::load (GetParam());
    plugin->prepare (44100.0, 128, false);
    const auto numParameters = plugin->getParameterNames().size();
    ASSERT_GT (numParameters, 0);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> block (2, 128);

            while (! stop)
            {
                for (int channel = 0; channel < 2; ++channel)
                    for (int i = 0; i < block.getNumSamples(); ++i)
                        block.setSample (channel, i, 0.1f * std::sin ((float) i * 0.05f));

                plugin->process (block);
                ++blocks;
            }
        });

    juce::Random random (GetParam() == Format::vst3 ? 92 : 29);
    const auto maybePump = [&]
    {
        if (random.nextInt (3) == 0)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (random.nextInt (3));
    };

    const auto setAll = [&]
    {
        for (int index = 0; index < numParameters; ++index)
            plugin->setParameter (index, random.nextFloat());

        maybePump();
    };

    // A VST3 processor that plays takes what the host set with its next block, and its state holds it from then on.
    const auto letTwoBlocksPass = [&]
    {
        for (const auto until = blocks + 2; blocks < until;)
            std::this_thread::yield();
    };

    // What the host set is snapped to the control's steps once the plug-in takes it; random values lie further apart.
    constexpr float stepTolerance = 0.01f;
    int failures = 0;

    for (int round = 0; round < 1000 && failures < 5; ++round)
    {
        setAll();
        letTwoBlocksPass();

        std::vector<float> saved;
        for (int index = 0; index < numParameters; ++index)
            saved.push_back (plugin->getParameter (index));

        const auto state = plugin->getState();
        maybePump();
        setAll();
        plugin->setState (state);

        for (int index = 0; index < numParameters; ++index)
            if (const auto value = plugin->getParameter (index); std::abs (value - saved[(size_t) index]) > stepTolerance)
            {
                ADD_FAILURE() << "round " << round << ": " << plugin->getParameterNames()[index] << " reads " << value
                              << " after the restore of " << saved[(size_t) index];
                ++failures;
            }

        maybePump();
    }

    stop = true;
    audio.join();
}

INSTANTIATE_TEST_SUITE_P (BothFormats, HostThreads, testing::Values (Format::vst3, Format::vst2),
                          [] (const auto& info) { return info.param == Format::vst3 ? "vst3" : "vst2"; });
} // namespace host
