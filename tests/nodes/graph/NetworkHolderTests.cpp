/*
 * Checks how a holder keeps its networks: making them by id, choosing the active one, saving and
 * restoring them, and passing on a voice resetter. The tests work on the holder's id list, its
 * active network and the value trees behind both, with the fixture's holder as the source and
 * further holders where a second or a polyphonic one is needed.
 */
#include "core/controller/files/FrontendHandler.h"
#include "nodes/graph/NetworkFixture.h"

namespace vexa::test
{
namespace
{
using namespace nodalis;

// Nothing here is called for its answer; the tests only compare its address.
struct NoVoices final : plyx::Types::VoiceResetter
{
    void onVoiceReset (bool, int) override {}
    int getNumActiveVoices() const override { return 0; }
};

/** Counts how often the processor is asked for its attribute count, which it is each time its slots are re-sized. */
struct SlotCountingHolder final : NetworkHolderEffect
{
    using NetworkHolderEffect::NetworkHolderEffect;

    int getNumAttributes() const override
    {
        ++resized;
        return NetworkHolderEffect::getNumAttributes();
    }

    // Mutable, since the counting happens inside a const override.
    mutable int resized = 0;
};

TEST_F (NetworkFixture, GetOrCreateMakesAnEmptyChainOnceAndReturnsItAgain)
{
    auto* first = holder.getOrCreate (holder, "dsp");
    ASSERT_NE (first, nullptr);

    const auto tree = first->getValueTree();
    EXPECT_TRUE (tree.hasType ("Network"));
    EXPECT_EQ (tree["ID"].toString(), "dsp");
    ASSERT_EQ (tree.getNumChildren(), 1);
    EXPECT_TRUE (tree.getChild (0).hasType ("Node"));
    EXPECT_EQ (tree.getChild (0)["FactoryPath"].toString(), "container.chain");
    EXPECT_EQ (tree.getChild (0)["ID"].toString(), "dsp");

    auto* other = holder.getOrCreate (holder, "other");
    EXPECT_EQ (holder.getActiveNetwork(), other);

    // Asking for a known id builds nothing, but it does make that network the active one again.
    // The list keeps the order of creation.
    EXPECT_EQ (holder.getOrCreate (holder, "dsp"), first);
    EXPECT_EQ (holder.getActiveNetwork(), first);
    EXPECT_EQ (holder.getIdList(), juce::StringArray ({ "dsp", "other" }));
}

TEST_F (NetworkFixture, SavedNetworksComeBackInOrderWithTheLastActive)
{
    juce::ValueTree empty ("State");
    holder.saveNetworks (empty);
    EXPECT_EQ (empty.getNumChildren(), 0);

    // A mark written straight into the tree of "a" shows later that its contents came back and not
    // just its id. "b" is asked for last and is therefore the active one to restore.
    holder.getOrCreate (holder, "a")->getValueTree().getChild (0).setProperty ("Mark", 1, nullptr);
    holder.getOrCreate (holder, "b");

    juce::ValueTree state ("State");
    holder.saveNetworks (state);
    const auto saved = state.getChildWithName ("Networks");
    ASSERT_EQ (saved.getNumChildren(), 2);
    EXPECT_EQ (saved.getChild (0).getChild (0)["Mark"].toString(), "1");

    NetworkHolderEffect restored (&controller);
    restored.restoreNetworks (restored, state);
    EXPECT_EQ (restored.getIdList(), juce::StringArray ({ "a", "b" }));
    ASSERT_NE (restored.getActiveNetwork(), nullptr);
    EXPECT_EQ (restored.getActiveNetwork()->getValueTree()["ID"].toString(), "b");
    EXPECT_EQ (restored.getNetworks()[0]->getValueTree().getChild (0)["Mark"].toString(), "1");

    // A state without networks leaves them as they are.
    restored.restoreNetworks (restored, juce::ValueTree ("State"));
    EXPECT_EQ (restored.getIdList(), juce::StringArray ({ "a", "b" }));
}

TEST_F (NetworkFixture, AnEntryWithoutChildrenIsLoadedFromTheFileHandler)
{
    const auto stored = makeNetwork ("kept", makeNode ("container.chain", "kept", { makeNode ("math.mul", "gain") }));
    controller.getFrontendHandler().setEmbeddedNetworks (juce::ValueTree ("Networks", {}, { stored }));

    // The state names the network by id alone; its nodes are found under the same id among the
    // embedded networks.
    const juce::ValueTree state ("State", {}, { juce::ValueTree ("Networks", {}, { juce::ValueTree ("Network", { { "ID", "kept" } }) }) });
    holder.restoreNetworks (holder, state);

    auto* network = holder.getActiveNetwork();
    ASSERT_NE (network, nullptr);
    EXPECT_NE (network->getNodeWithId ("gain"), nullptr);
    // The loaded nodes go into the network, while the entry in the state stays as bare as it was.
    EXPECT_EQ (state.getChild (0).getChild (0).getNumChildren(), 0);
}

TEST_F (NetworkFixture, OnlyAPolyphonicHolderKeepsAVoiceResetter)
{
    NoVoices voices;
    holder.getOrCreate (holder, "mono");
    holder.setVoiceResetter (&voices);
    EXPECT_EQ (holder.getVoiceResetter(), nullptr);

    NetworkHolderEffect poly (&controller, true);
    // Set before the network exists, which then gets the resetter as it is made.
    poly.setVoiceResetter (&voices);
    EXPECT_EQ (poly.getVoiceResetter(), &voices);
    EXPECT_EQ (poly.getOrCreate (poly, "poly")->getVoiceResetter(), &voices);
}

TEST (NetworkHolder, ResizesTheSlotsOfItsProcessorAlsoWhenNoNetworkIsActive)
{
    TestController controller;
    SlotCountingHolder holder (&controller);
    holder.getOrCreate (holder, "dsp");

    // Making the network may already have counted, so only what deactivating it causes is looked
    // at.
    holder.resized = 0;
    holder.setActiveNetwork (nullptr);
    EXPECT_EQ (holder.getActiveNetwork(), nullptr);
    EXPECT_GT (holder.resized, 0);
}
} // namespace
} // namespace vexa::test
