/*
 * Renders whole networks offline and compares the results sample by sample. Both tests set
 * parameters on a first network, copy its value tree, let that network go and build the networks
 * they render from the copy, so the stored tree is what carries the settings. The envelope test
 * drives two voices through one polyphonic network and records the block in which each voice is
 * ended. The effects test sends the same noise through a chain and through the same three
 * processors hosted one by one, and expects no difference at all.
 */
#include "nodes/graph/NetworkFixture.h"
#include "nodes/graph/node/Parameter.h"
#include "nodes/library/dynamics/DynamicsWrapper.h"
#include "nodes/library/fx/Haas.h"
#include "nodes/library/jdsp/JDelay.h"
#include "nodes/runtime/OpaqueNode.h"
#include "support/Signals.h"

#include <gmock/gmock.h>

namespace vexa::test
{
using namespace nodalis;
using ::testing::ElementsAre;

/** A voice host that keeps which voices its network ended, and when. */
struct EndedVoices final : plyx::Types::VoiceResetter
{
    // An index of -1 stands for a reset of all voices at once, so such a call can't be mistaken
    // for the end of a single voice.
    void onVoiceReset (bool allVoices, int voiceIndex) override { ended.emplace_back (allVoices ? -1 : voiceIndex, block); }
    int getNumActiveVoices() const override { return 2; }

    std::vector<std::pair<int, int>> ended;
    // Set by the render loop before it renders, since the callback itself carries no time.
    int block = 0;
};

void setParameter (DspNetwork& network, const char* node, const char* parameter, double value)
{
    // ASSERT_NE needs a function that returns void and leaves just this one: the calling test
    // carries on with the failure recorded.
    auto* p = network.getNodeWithId (node)->findParameterById (parameter);
    ASSERT_NE (p, nullptr) << node << "." << parameter;
    p->setValueWithUndo (value);
}

/** A chain of an oscillator and an envelope whose gate output drives a voice manager. */
juce::ValueTree makeEnvelopeNetwork()
{
    return makeNetwork ("net", makeNode ("container.chain", "net",
                                         { makeNode ("core.oscillator", "osc"), makeVoiceEndingEnvelope ("env", "voices"),
                                           makeNode ("envelope.voice_manager", "voices") }));
}

struct Played
{
    // Each voice has its own channel, voice 1 in channel 0 and voice 2 in channel 1, so one can be
    // measured without the other.
    juce::AudioBuffer<float> audio;
    std::vector<std::pair<int, int>> ended;
};

/** Two overlapping notes on voices 1 and 2, released at blocks 10 and 20, each voice rendered every block. */
Played playTwoNotes (NetworkHolderEffect& holder, const juce::ValueTree& tree)
{
    DspNetwork::Ptr network (new DspNetwork (holder, tree, true));
    EndedVoices host;
    network->setVoiceResetter (&host);
    network->setNumChannels (1);
    network->prepareToPlay (44100.0, 64.0);

    constexpr int numBlocks = 40;
    Played played { juce::AudioBuffer<float> (2, 64 * numBlocks), {} };
    auto& voices = network->getPolyHandler();

    for (int block = 0; block < numBlocks; ++block)
    {
        host.block = block;

        for (const auto voice : { 1, 2 })
        {
            std::vector<VexaEvent> events;

            // Voice 1 plays note 60 and voice 2 note 61; the note-off below must carry the same
            // number as its note-on.
            if (block == 0)
                events.emplace_back (VexaEvent::Type::NoteOn, 59 + voice, 100);

            if (block == 10 * voice)
                events.emplace_back (VexaEvent::Type::NoteOff, 59 + voice, 0);

            // Has to be open before the events are handled and stay open until the block is
            // processed, so that both act on the state of this voice.
            const plyx::Types::PolyHandler::VoiceScope scope (voices, voice);

            for (auto& event : events)
                network->handleEvent (event);

            // The samples of a new JUCE buffer aren't initialised, so it is cleared before the
            // network works on it in place.
            juce::AudioBuffer<float> buffer (1, 64);
            buffer.clear();
            network->process (buffer);
            // Block 3 of voice 2, for example, goes to channel 1 from sample 192.
            played.audio.copyFrom (voice - 1, block * 64, buffer, 0, 0, 64);
        }
    }

    // The host is declared after the network and so is destroyed first; the network must not keep
    // a pointer to it.
    network->setVoiceResetter (nullptr);
    played.ended = host.ended;
    return played;
}

TEST_F (NetworkFixture, APolyphonicEnvelopeEndsEachVoiceWhenItsOwnReleaseEnds)
{
    NetworkHolderEffect polyHolder { &controller, true };
    juce::ValueTree saved;

    {
        DspNetwork::Ptr network (new DspNetwork (polyHolder, makeEnvelopeNetwork(), true));
        setParameter (*network, "env", "Release", 30);
        // At 44100 Hz this gives a period of 100 samples, so a block of 64 covers more than half a
        // cycle when its magnitude is taken.
        setParameter (*network, "osc", "Frequency", 441);
        // A deep copy, independent of the network that goes away at the end of this scope.
        saved = network->getValueTree().createCopy();
    }

    const auto first = playTwoNotes (polyHolder, saved);

    // 30 ms of release is 21 blocks of 64; each voice ends once, after its own note-off.
    ASSERT_EQ (first.ended.size(), 2u) << "ended " << first.ended.size() << " times";
    // A 1 here also rules out a reset of all voices, which would have been kept as -1.
    EXPECT_EQ (first.ended[0].first, 1);
    EXPECT_EQ (first.ended[1].first, 2);
    EXPECT_GT (first.ended[0].second, 10);
    // One block more than the 21 of the release is allowed, as the end needn't fall on a block
    // boundary.
    EXPECT_LE (first.ended[0].second, 10 + 22);
    EXPECT_GT (first.ended[1].second, 20);

    // Both voices sound while held, and fall silent once ended.
    EXPECT_GT (first.audio.getMagnitude (0, 5 * 64, 64), 0.1f);
    // At block 15 voice 1 has had its note-off and voice 2 hasn't, so this also shows that one
    // release leaves the other voice sounding.
    EXPECT_GT (first.audio.getMagnitude (1, 15 * 64, 64), 0.1f);
    // Looks at the block after the one that ended the voice, since that one may still hold the
    // tail. Within the limit above this is block 33 at the latest, inside the 40 rendered.
    EXPECT_EQ (first.audio.getMagnitude (0, (first.ended[0].second + 1) * 64, 64), 0.0f);

    const auto rebuilt = playTwoNotes (polyHolder, saved.createCopy());
    EXPECT_EQ (getLargestDifference (first.audio, rebuilt.audio), 0.0f);
    EXPECT_EQ (first.ended, rebuilt.ended);
}

TEST_F (NetworkFixture, DynamicsEffectsAndDelaysInANetworkRenderAsTheyDoAlone)
{
    // Used for the network and for the separate nodes alike. The names are matched as strings, so
    // their spelling must be that of the nodes' own parameters.
    const auto settings = std::vector<std::tuple<const char*, const char*, double>> {
        { "comp", "Threshhold", -20 }, { "comp", "Ratio", 4 }, { "haas", "Position", 0.5 }, { "delay", "DelayTime", 5 }
    };

    DspNetwork::Ptr network (new DspNetwork (
        holder,
        makeNetwork ("net", makeNode ("container.chain", "net",
                                      { makeNode ("dynamics.comp", "comp"), makeNode ("fx.haas", "haas"), makeNode ("jdsp.jdelay", "delay") })),
        false));

    for (const auto& [node, parameter, value] : settings)
        setParameter (*network, node, parameter, value);

    const auto saved = network->getValueTree().createCopy();
    network = nullptr;

    // Builds a new network for each call, so no delay line or gain state carries over from an
    // earlier render.
    const auto renderNetwork = [&] (const juce::ValueTree& tree)
    {
        DspNetwork::Ptr n (new DspNetwork (holder, tree, false));
        n->setNumChannels (2);
        n->prepareToPlay (44100.0, 512.0);
        juce::AudioBuffer<float> all (2, 512 * 8);

        for (int block = 0; block < 8; ++block)
        {
            // The arguments must equal those of the loop that fills the expected buffer, or the
            // two sides would process different input.
            auto buffer = makeNoise (2, 512, block);
            n->process (buffer);

            for (int c = 0; c < 2; ++c)
                all.copyFrom (c, block * 512, buffer, c, 0, 512);
        }

        return all;
    };

    // The order is that of the children in the chain, because the nodes are run in array order
    // below.
    std::array<OpaqueNode, 3> alone;
    alone[0].create<dynamics::comp>();
    alone[1].create<fx::haas<1>>();
    alone[2].create<jdsp::jdelay_base<jdsp::jdelay, 1>>();
    plyx::Types::PolyHandler mono { false };

    for (auto& node : alone)
    {
        // Defaults come first; applied after the settings they would overwrite them.
        node.getParameters().applyDefaults();

        // Sends "comp" to the first node, "haas" to the second and the remaining id to the third.
        // A name that matches no parameter would set nothing here, but setParameter has already
        // failed the test for it.
        for (const auto& [id, parameter, value] : settings)
            if (juce::String (id) == "comp" ? &node == &alone[0] : juce::String (id) == "haas" ? &node == &alone[1] : &node == &alone[2])
                for (const auto& p : node.getParameters())
                    if (p.getName() == parameter)
                        p.callback (value);

        // Follows the parameters, as in the network, whose tree holds its values before
        // prepareToPlay. Rate, block size and channel count are those of renderNetwork.
        node.prepare ({ 44100.0, 512, 2, &mono });
    }

    juce::AudioBuffer<float> expected (2, 512 * 8);

    for (int block = 0; block < 8; ++block)
    {
        auto buffer = makeNoise (2, 512, block);

        // Each node works in place on what the one before it left in the buffer, which is what the
        // chain is expected to do.
        for (auto& node : alone)
            node.process ({ channelsOf (buffer), 512 });

        for (int c = 0; c < 2; ++c)
            expected.copyFrom (c, block * 512, buffer, c, 0, 512);
    }

    const auto first = renderNetwork (saved);
    // Two silent renders would also be equal, so the signal is shown to be there first.
    EXPECT_GT (first.getMagnitude (0, 512 * 8), 0.1f);
    EXPECT_EQ (getLargestDifference (first, expected), 0.0f);
    EXPECT_EQ (getLargestDifference (renderNetwork (saved.createCopy()), first), 0.0f);
}
} // namespace vexa::test
