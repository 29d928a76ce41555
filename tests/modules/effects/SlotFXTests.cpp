#include "core/processors/effects/EffectProcessorChain.h"
#include "core/processors/synths/ModulatorSynthChain.h"
#include "core/support/TestModules.h"
#include "modules/effects/EffectFixture.h"
#include "modules/effects/EmptyFX.h"
#include "modules/effects/GainEffect.h"
#include "modules/effects/SlotFX.h"

namespace vexa::test
{
namespace
{
using ::testing::Each;
using SlotFXTests = EffectFixture;

TEST_F (SlotFXTests, LoadsListedEffectsAndRefusesTheRest)
{
    auto slot = create<SlotFX> ("SlotFX");
    EXPECT_EQ (slot->getCurrentEffectId(), "No Effect");
    EXPECT_NE (dynamic_cast<EmptyFX*> (slot->getCurrentEffect()), nullptr);
    EXPECT_FALSE (slot->getModuleList().contains ("PolyphonicFilter"));
    EXPECT_TRUE (slot->getModuleList().contains ("SimpleGain"));

    ASSERT_TRUE (slot->setEffect ("SimpleGain"));
    auto* gain = slot->getCurrentEffect();
    EXPECT_EQ (gain->getId(), "SlotFX_SimpleGain");
    EXPECT_EQ (gain->getParentProcessor(), slot.get());
    EXPECT_EQ (gain->getSampleRate(), sampleRate);
    // Asking for the effect that is already loaded succeeds without making a new one, so a pointer
    // to it stays good.
    EXPECT_TRUE (slot->setEffect ("SimpleGain"));
    EXPECT_EQ (slot->getCurrentEffect(), gain);

    for (const auto* refused : { "PolyphonicFilter", "SlotFX", "Unknown", "" })
    {
        // Loads a real effect before each refusal, which shows that a refused type does not leave
        // the old effect in place but clears the slot.
        ASSERT_TRUE (slot->setEffect ("SimpleGain"));
        EXPECT_FALSE (slot->setEffect (refused)) << refused;
        EXPECT_TRUE (slot->isClear());
        EXPECT_EQ (slot->getCurrentIndex(), -1);
        EXPECT_EQ (slot->getCurrentEffectId(), "No Effect");
    }

    // The slot is clear already, and a refusal still returns false.
    EXPECT_FALSE (slot->setEffect ("Unknown"));
}

TEST_F (SlotFXTests, ReportsAFailedCreation)
{
    auto slot = create<SlotFX> ("SlotFX");

    // Listed, but nothing in this room creates scripted effects.
    ASSERT_TRUE (slot->getModuleList().contains ("ScriptFX"));
    // The type is on the list, so it is the creation that fails. The slot ends up as after a
    // refusal: clear, and at index -1.
    EXPECT_FALSE (slot->setEffect ("ScriptFX"));
    EXPECT_EQ (slot->getCurrentIndex(), -1);
    EXPECT_TRUE (slot->isClear());
}

/** Stands in for the scripted effect, which a room above this one makes. */
struct ScriptedEffect : Plain<MasterEffectProcessor>
{
    ScriptedEffect (MainController* controller, const juce::String& id) : Plain ("ScriptFX", controller, id) { finaliseModChains(); }

    void applyEffect (juce::AudioSampleBuffer&, int, int) override {}
    bool hasTail() const override { return false; }
    // Tells the slot that it holds a script, upon which the slot is expected to recompile it once
    // on loading.
    bool hasScript() const override { return true; }
    void recompile() override { numCompilations = numCompilations + 1; }

    // Static, as the slot makes the instance and may have let it go before the count is read. It
    // outlasts a test, so a test sets it to 0 first.
    static inline int numCompilations = 0;
};

TEST_F (SlotFXTests, CompilesAScriptedEffectThatItIsGiven)
{
    controller.getModuleRegistry().add<ScriptedEffect> ("ScriptFX");
    ScriptedEffect::numCompilations = 0;
    auto slot = create<SlotFX> ("SlotFX");

    ASSERT_TRUE (slot->setEffect ("ScriptFX"));
    EXPECT_TRUE (slot->holdsScriptEffect());
    EXPECT_EQ (ScriptedEffect::numCompilations, 1);

    ASSERT_TRUE (slot->setEffect ("SimpleGain"));
    EXPECT_FALSE (slot->holdsScriptEffect());
    // This load makes a new instance, hence the second compilation. Loading SimpleGain and
    // clearing the slot compile nothing.
    slot->setEffect ("ScriptFX");
    slot->clearEffect();
    EXPECT_FALSE (slot->holdsScriptEffect());
    EXPECT_EQ (ScriptedEffect::numCompilations, 2);
}

/** Notes what the slot says it holds whenever the tree is walked once the slot has let it go. */
struct LeavingEffect : Plain<MasterEffectProcessor>
{
    LeavingEffect (MainController* controller, const juce::String& id) : Plain ("ScriptFX", controller, id) { finaliseModChains(); }

    void applyEffect (juce::AudioSampleBuffer&, int, int) override {}
    bool hasTail() const override { return false; }

    int getNumChildProcessors() const override
    {
        // The parent is still the slot, but the slot already names another effect as its current
        // one: this is the span between the exchange and the end of the old effect. A walk while
        // this effect is current notes nothing.
        if (auto* slot = dynamic_cast<SlotFX*> (getParentProcessor()); slot != nullptr && slot->getCurrentEffect() != this)
            seen.emplace_back (slot->getCurrentEffectId(), slot->isClear());

        return 0;
    }

    // The id and the clear flag, one pair for each such walk. Static, so that it can be read after
    // the instance has gone.
    static inline std::vector<std::pair<juce::String, bool>> seen;
};

TEST_F (SlotFXTests, NamesAndFlagsTheEffectFromTheMomentThatItHoldsIt)
{
    controller.getModuleRegistry().add<LeavingEffect> ("ScriptFX");
    auto slot = create<SlotFX> ("SlotFX");

    for (const auto* next : { "SimpleGain", "EmptyFX", "" })
    {
        ASSERT_TRUE (slot->setEffect ("ScriptFX"));
        // Drops what earlier rounds noted, so that the checks see the next change alone.
        LeavingEffect::seen.clear();
        const juce::String type (next);

        if (type.isEmpty())
            slot->clearEffect();
        else
            slot->setEffect (type);

        // The rounds expect SimpleGain and false, EmptyFX and true, then No Effect and true. An
        // empty effect chosen by name makes the slot clear as well, but keeps its own name.
        const std::pair<juce::String, bool> expected { type.isEmpty() ? "No Effect" : type, type != "SimpleGain" };
        // Each also holds for an empty list, so without this check a change that never walks the
        // tree would pass.
        ASSERT_FALSE (LeavingEffect::seen.empty()) << next;
        EXPECT_THAT (LeavingEffect::seen, Each (expected)) << next;
    }
}

TEST_F (SlotFXTests, RendersTheChannelsItIsRoutedTo)
{
    auto slot = create<SlotFX> ("SlotFX");
    slot->getMatrix().setNumSourceChannels (4);
    slot->getMatrix().setNumDestinationChannels (4);
    // Takes out the connections that the matrix came with, so that the effect gets channels 2 and
    // 3 alone.
    slot->getMatrix().clearAllConnections();
    slot->getMatrix().addConnection (2, 2);
    slot->getMatrix().addConnection (3, 3);

    slot->setEffect ("SimpleGain");
    slot->getCurrentEffect()->setAttribute (vexa::GainEffect::InvertPolarity, 1.0f, juce::dontSendNotification);

    auto buffer = makeConstant (4, blockSize, 1.0f);
    renderInBlocks (*slot, buffer);

    for (int channel = 0; channel < 4; ++channel)
        EXPECT_EQ (buffer.getSample (channel, 10), channel < 2 ? 1.0f : -1.0f) << channel;
}

TEST_F (SlotFXTests, RestoresItsEffectWithItsState)
{
    auto slot = create<SlotFX> ("SlotFX");
    slot->setEffect ("SimpleGain");
    slot->getCurrentEffect()->setAttribute (vexa::GainEffect::Gain, -12.0f, juce::dontSendNotification);

    auto restored = create<SlotFX> ("SlotFX");
    restored->restoreFromValueTree (slot->exportAsValueTree());
    EXPECT_EQ (restored->getCurrentEffectId(), "SimpleGain");
    EXPECT_NEAR (restored->getCurrentEffect()->getAttribute (vexa::GainEffect::Gain), -12.0f, 1.0e-4f);

    // A slot saved clear comes back clear, holding the empty effect by its own name, and is saved as it was.
    auto cleared = create<SlotFX> ("SlotFX");
    const auto clearState = cleared->exportAsValueTree();
    auto again = create<SlotFX> ("SlotFX");
    // Gives the clear state something to replace.
    again->setEffect ("SimpleGain");
    again->restoreFromValueTree (clearState);
    EXPECT_TRUE (again->isClear());
    EXPECT_NE (dynamic_cast<EmptyFX*> (again->getCurrentEffect()), nullptr);
    EXPECT_EQ (again->getCurrentEffectId(), "EmptyFX");
    EXPECT_EQ (again->getCurrentIndex(), again->getModuleList().indexOf ("EmptyFX"));
    EXPECT_TRUE (again->exportAsValueTree().isEquivalentTo (clearState));

    auto other = create<SlotFX> ("SlotFX");
    // The effect moves with its settings and gets the other slot as its parent, while this slot
    // takes over the clear one.
    ASSERT_TRUE (restored->swap (other.get()));
    EXPECT_EQ (other->getCurrentEffectId(), "SimpleGain");
    EXPECT_EQ (other->getCurrentEffect()->getParentProcessor(), other.get());
    EXPECT_EQ (restored->getCurrentEffectId(), "No Effect");

    auto* gain = other->getCurrentEffect();
    // A swap with itself counts as done and must neither lose nor replace the effect.
    EXPECT_TRUE (other->swap (other.get()));
    EXPECT_EQ (other->getCurrentEffect(), gain);
    EXPECT_EQ (other->getCurrentEffectId(), "SimpleGain");
}

TEST_F (SlotFXTests, SwapsItsEffectWhileTheTreeRenders)
{
    auto& slot = addModule<SlotFX> (controller.getMainSynthChain()->getEffectChain(), "SlotFX", "Slot");
    controller.setBufferSpecifications (sampleRate, blockSize);

    // Atomic, as the callback counts on the audio thread. The inner scope ends that thread before
    // the count is read.
    std::atomic<int> numInverted { 0 };
    {
        const TestAudioThread audio (controller, [&] (const auto& block) { numInverted += block.getSample (0, 0) < 0.0f ? 1 : 0; });

        for (int i = 0; i < 20; ++i)
        {
            ASSERT_TRUE (slot.setEffect (i % 2 == 0 ? "SimpleGain" : "EmptyFX"));

            if (i % 2 == 0)
                slot.getCurrentEffect()->setAttribute (vexa::GainEffect::InvertPolarity, 1.0f, juce::dontSendNotification);

            // Without the wait all 20 changes could pass between two blocks, and no inverted one
            // would be counted.
            audio.waitForBlocks (2);
        }

        EXPECT_FALSE (slot.setEffect ("StereoFX"));
        EXPECT_TRUE (slot.isClear());
        audio.waitForBlocks (2);
    }

    EXPECT_GT (numInverted, 0);
}
} // namespace
} // namespace vexa::test
