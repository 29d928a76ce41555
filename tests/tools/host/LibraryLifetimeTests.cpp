/*
 * Checks that the plug-in binaries leave the process once their last user has gone, and that they
 * can be loaded again. Each round makes three instances through playThree, runs two of them on
 * Player threads, destroys them all, then looks for the binary's path among the process's mappings
 * and checks the thread count. The VST2 binary is held by its instances alone, while the VST3 one
 * is held by a Vst3Module that has to go as well.
 */
#include "host/HostedPlugin.h"
#include "host/Vst3Module.h"
#include "support/MessageLoop.h"
#include "support/ProcessThreads.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <thread>

namespace host
{
namespace
{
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

                // The thread ends at a stop request, at the first sample that is not finite, or
                // after 100000 blocks.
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
    // Declared last so that the counters exist before the thread starts; it is also destroyed
    // first, which requests the stop and joins while they are still there.
    std::jthread audio;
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
    // Declared after the instances, so that a return from the failed assertion below also stops
    // the threads before their plug-ins go.
    std::vector<std::unique_ptr<Player>> players;

    for (int index = 0; index < 3; ++index)
    {
        auto& instance = instances.emplace_back (makeInstance());

        // Captures the plug-in's own pointer, since the reference into the vector may dangle once
        // the next instance is added.
        if (index != 1)
            players.push_back (std::make_unique<Player> ([plugin = instance.get()] (auto& block) { plugin->process (block); }));
    }

    ASSERT_TRUE (vexa::test::pumpUntil ([&] { return players[0]->blocks > 10 && players[1]->blocks > 10; }));

    for (const auto& player : players)
        EXPECT_FALSE (player->nonFinite);

    players.clear();
    // The idle middle instance goes first, while the two that have played still exist.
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
            // The inner scope destroys the module before the mapping is checked.
            Vst3Module library;
            binary = library.file;
            ASSERT_TRUE (isMapped (binary));

            playThree ([&] { return library.makeInstance(); });
            // Checked while the module is still loaded, so unloading can't be what ended the
            // threads.
            EXPECT_TRUE (threads.isBack());
        }

        EXPECT_FALSE (isMapped (binary));
        EXPECT_TRUE (threads.isBack());
    }
}
} // namespace host
