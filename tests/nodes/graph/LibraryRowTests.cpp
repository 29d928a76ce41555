#include "nodes/graph/NetworkFixture.h"
#include "nodes/graph/node/InterpretedNode.h"
#include "support/Signals.h"

namespace vexa::test
{
using namespace nodalis;

/** Every type of the signal families, in both kinds of network, through blocks of one, two and four channels and
    through single frames. The channels that a node is given are all that it has.
*/
TEST_F (NetworkFixture, EverySignalNodeTypeRunsOnAnyChannelCount)
{
    for (const auto polyphonic : { false, true })
    {
        DspNetwork::Ptr network (new DspNetwork (holder, makeNetwork ("net", makeNode ("container.chain", "net")), polyphonic));
        juce::StringArray walked;

        for (const auto& path : network->getListOfAllAvailableModuleIds())
        {
            if (! juce::StringArray { "core", "math", "routing", "analyse" }.contains (path.upToFirstOccurrenceOf (".", false, false)))
                continue;

            walked.add (path);
            auto* node = dynamic_cast<WrapperNode*> (network->create (path, "").getObject());
            ASSERT_NE (node, nullptr) << path;

            const juce::StringArray withData { "core.table",        "core.file_player", "core.stretch_player", "core.recorder",
                                               "core.extra_mod",    "core.pitch_mod",   "core.global_mod",     "core.peak",
                                               "core.ramp",         "core.clock_ramp",  "core.oscillator",     "core.granulator",
                                               "math.table",        "math.pack",        "analyse.fft",         "analyse.oscilloscope",
                                               "analyse.goniometer" };
            EXPECT_EQ (node->getDataSlot() != nullptr, withData.contains (path)) << path;

            for (const auto numChannels : { 1, 2, 4 })
            {
                node->prepare ({ 44100.0, 64, numChannels, network->getRootPolyHandler() });
                node->reset();

                auto buffer = makeNoise (numChannels, 64, numChannels);
                node->process ({ channelsOf (buffer), 64 });
            }

            for (const auto numChannels : { 1, 2 })
            {
                node->prepare ({ 44100.0, 1, numChannels, network->getRootPolyHandler() });
                std::array<float, 2> frame { 0.25f, -0.5f };
                node->processFrame (std::span (frame.data(), (size_t) numChannels));
            }

            const auto error = network->getErrorList().getErrorMessage (node);
            const auto mayFail = juce::StringArray { "core.faust", "core.extra_mod", "core.pitch_mod", "core.global_mod" }.contains (path);
            EXPECT_EQ (error.isNotEmpty(), mayFail) << path << ": " << error;
        }

        for (const auto* path : { "core.fix_delay", "core.oscillator", "math.map", "routing.selector", "analyse.goniometer" })
            EXPECT_TRUE (walked.contains (path)) << path;

        EXPECT_LT (walked.indexOf ("math.abs"), walked.indexOf ("math.add"));
        EXPECT_LT (walked.indexOf ("core.fix_delay"), walked.indexOf ("core.gain"));
    }
}
} // namespace vexa::test
