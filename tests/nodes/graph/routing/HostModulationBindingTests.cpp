#include "core/processors/HostModulationProvider.h"
#include "nodes/graph/NetworkFixture.h"
#include "nodes/graph/node/InterpretedNode.h"
#include "nodes/graph/node/HostModulationBinding.h"
#include "nodes/graph/node/Parameter.h"
#include "nodes/library/core/HostModulation.h"

namespace vexa::test
{
using namespace nodalis;

namespace
{
/** Runs networks and offers them chains whose values are their index plus a tenth of the position. */
struct ProvidingHolder final : NetworkHolderEffect, HostModulationProvider
{
    using NetworkHolderEffect::NetworkHolderEffect;

    Kind getHostModulationKind() const noexcept override { return Kind::OwnChains; }
    int getHostBlockSize() const noexcept override { return 512; }
    double getHostSampleRate() const noexcept override { return 44100.0; }

    double getHostModulationValue (int sourceIndex, int position, int) const noexcept override
    {
        return std::clamp (sourceIndex * 0.25 + position * 0.001, 0.0, 1.0);
    }

    void changeBlockLength (int numSamples) { sendHostBlockLengthChange (numSamples); }
};
} // namespace

TEST_F (NetworkFixture, AModulationReaderReadsTheModuleThatRunsItsNetwork)
{
    ProvidingHolder provider { &controller };
    DspNetwork::Ptr network (new DspNetwork (provider, makeNetwork ("net", makeNode ("container.chain", "net", { makeNode ("core.extra_mod", "extra"), makeNode ("core.gain", "g") })), false));
    network->setNumChannels (2);

    auto* reader = dynamic_cast<ModulationSourceNode*> (network->getNodeWithId ("extra"));
    ASSERT_NE (reader, nullptr);
    auto* smoothing = network->getNodeWithId ("g")->findParameterById ("Smoothing");
    reader->addConnectionTo (0, smoothing);
    network->prepareToPlay (44100.0, 512.0);
    EXPECT_EQ (network->getErrorList().getErrorMessage (reader), "");

    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    network->process (buffer);

    // "Extra 1" is the chain at index 2; the reader has walked half the host's block.
    const auto range = ParameterRange::fromValueTree (smoothing->getTreeWithValue());
    EXPECT_NEAR (range.toNormalised (smoothing->getValue()), 0.5 + 0.256, 1.0e-3);

    // The module's blocks became shorter: the reader holds still within them until the network is prepared again.
    provider.changeBlockLength (128);
    network->process (buffer);
    EXPECT_NEAR (range.toNormalised (smoothing->getValue()), 0.5, 1.0e-3);
}

TEST_F (NetworkFixture, AReaderWithoutItsModuleSaysWhyAndReadsNothing)
{
    DspNetwork::Ptr network (new DspNetwork (holder, makeNetwork ("net", makeNode ("container.chain", "net", { makeNode ("core.extra_mod", "extra"), makeNode ("core.global_mod", "global") })), false));
    network->setNumChannels (2);
    network->prepareToPlay (44100.0, 512.0);

    EXPECT_EQ (network->getErrorList().getErrorMessage (network->getNodeWithId ("extra")), "extra - the extra_mod node must only be used in a nodalis synthesiser");
    EXPECT_TRUE (network->getErrorList().getErrorMessage (network->getNodeWithId ("global")).contains ("You need a global modulator container"));
}

TEST_F (NetworkFixture, APitchReaderReadsTheSoundGeneratorsPitchValuesAndItsConstantOutsideTheBlock)
{
    PitchAsLevelSynth synth (&controller, "synth", 1);
    synth.prepareToPlay (44100.0, 64);
    core::pitch_mod reader;
    PitchModulationBinding binding (synth, reader);

    EXPECT_TRUE (binding.isAlive());
    EXPECT_EQ (binding.getBlockSize(), 64);
    EXPECT_EQ (binding.getSampleRate(), 44100.0);

    // Without modulators the chain has only its constant.
    const auto constant = synth.getConstantPitchValue();
    EXPECT_EQ (binding.getValue (1, 10, 60), constant);

    // Values that a voice wrote over the chain's are what the reader gets, within the block.
    std::array<float, 64> values {};

    for (size_t i = 0; i < values.size(); ++i)
        values[i] = 0.5f + (float) i / 64.0f;

    synth.overwritePitchValues (values.data(), 0, 64);
    EXPECT_EQ (binding.getValue (1, 0, 60), 0.5f);
    EXPECT_EQ (binding.getValue (1, 63, 60), values[63]);
    EXPECT_EQ (binding.getValue (1, 64, 60), constant);
    EXPECT_EQ (binding.getValue (1, -1, 60), constant);
}
} // namespace vexa::test
