/*
 * Checks how a routing matrix limits, stores and reports channel connections, and how its meters
 * read levels. The fixture is itself a routable processor, so a test changes the matrix and then
 * asks either the matrix or the processor for the result. Connections are compared through
 * routes(), which gives the destination of each source in order, with -1 for none.
 */
#include "core/processors/RoutableProcessor.h"

#include <gtest/gtest.h>

namespace vexa
{
namespace
{
struct RoutingMatrix : ::testing::Test, RoutableProcessor
{
    juce::String routes() const
    {
        juce::StringArray destinations;

        for (int i = 0; i < matrix.getNumSourceChannels(); ++i)
            destinations.add (juce::String (matrix.getConnectionForSourceChannel (i)));

        return destinations.joinIntoString (" ");
    }

    MatrixData& matrix = getMatrix();
};
} // namespace

TEST_F (RoutingMatrix, AStereoPairStaysAPair)
{
    matrix.setNumAllowedConnections (MatrixData::stereoPair);
    matrix.setNumSourceChannels (4);

    // Source 2 takes destination 0 away from source 0, so the pair becomes sources 1 and 2.
    // Removing that connection hands destination 0 back to source 0.
    EXPECT_TRUE (matrix.addConnection (2, 0));
    EXPECT_EQ (routes(), "-1 1 0 -1");
    EXPECT_EQ (getLeftSourceChannel(), 1);
    EXPECT_EQ (getRightSourceChannel(), 2);
    EXPECT_EQ (getRightDestinationChannel(), 0);

    EXPECT_TRUE (matrix.removeConnection (2, 0));
    EXPECT_EQ (routes(), "0 1 -1 -1");
}

TEST_F (RoutingMatrix, ChannelsOutOfRangeAreRefused)
{
    // With two channels on either side, 0 and 1 are valid and 2 is the first index refused.
    for (const auto& [source, destination] : { std::pair { -1, 0 }, { 0, -1 }, { 2, 0 }, { 0, 2 }, { -1000, 1000 } })
    {
        EXPECT_FALSE (matrix.addConnection (source, destination));
        EXPECT_FALSE (matrix.removeConnection (source, destination));
        EXPECT_FALSE (matrix.addSendConnection (source, destination));
        EXPECT_FALSE (matrix.removeSendConnection (source, destination));
    }

    EXPECT_EQ (routes(), "0 1");
    EXPECT_EQ (matrix.getSendForSourceChannel (-1), -1);
    EXPECT_EQ (matrix.getGainValue (16, true), 0.0f);
    EXPECT_EQ (matrix.getGainValue (-1, false), 0.0f);
}

TEST_F (RoutingMatrix, StoredValuesOutOfRangeReadAsUnconnected)
{
    matrix.restoreFromValueTree (juce::ValueTree::fromXml (
        R"(<RoutingMatrix NumSourceChannels="4" Channel0="-7" Channel1="16" Channel2="1" Channel3="5" Send0="99" Send1="0"/>)"));

    EXPECT_TRUE (matrix.exportAsValueTree().toXmlString().removeCharacters (" \r\n\"").contains (
        "NumSourceChannels=4Channel0=-1Send0=-1Channel1=-1Send1=0Channel2=1Send2=-1Channel3=5Send3=-1"));
    // Channel3 keeps its 5 in the export but reads as -1 here, because the matrix has just two
    // destinations.
    EXPECT_EQ (routes(), "-1 -1 1 -1");

    for (const auto& [stored, expected] : { std::pair { 40, 16 }, { 0, 1 } })
    {
        matrix.restoreFromValueTree ({ "RoutingMatrix", { { "NumSourceChannels", stored } } });
        EXPECT_EQ (matrix.getNumSourceChannels(), expected);
        EXPECT_EQ (getLeftSourceChannel(), -1);
    }
}

TEST_F (RoutingMatrix, Presets)
{
    using enum MatrixData::Preset;
    matrix.setNumSourceChannels (6);
    matrix.setNumDestinationChannels (6);

    // The last row casts a plain number to the enum and expects cleared routes, not those left by
    // the row before.
    for (const auto& [preset, expected] : { std::pair { AllChannels, "0 1 2 3 4 5" },
                                            { SecondStereo, "-1 -1 2 3 -1 -1" },
                                            { AllChannelsToStereo, "0 1 0 1 0 1" },
                                            { MatrixData::Preset (5), "-1 -1 -1 -1 -1 -1" } })
    {
        matrix.applyPreset (preset);
        EXPECT_EQ (routes(), expected);
    }
}

TEST_F (RoutingMatrix, OnlyMeteredChannelsAreMeasuredAndPeaksFallSlowly)
{
    juce::AudioSampleBuffer buffer (2, 4);
    buffer.clear();
    buffer.setSample (0, 1, 0.5f);
    buffer.setSample (1, 2, -0.8f);

    // Channels -1 and 99 are ignored, so channel 0 reads 0 despite its peak of 0.5, while channel
    // 1 reads 0.8, the size of its negative peak.
    matrix.registerMeters (std::array { 1, -1, 99 }, true);
    matrix.setGainValuesFromBuffers (buffer, buffer, false);
    EXPECT_EQ (matrix.getGainValue (0, true), 0.0f);
    EXPECT_EQ (matrix.getGainValue (1, false), 0.8f);

    buffer.clear();
    matrix.setGainValuesFromBuffers (buffer, buffer, true);
    EXPECT_FLOAT_EQ (matrix.getGainValue (1, true), 0.8f * 0.97f);

    // Channel 1 was registered once and is released twice here.
    matrix.registerMeters (std::array { 1, 1 }, false);
    EXPECT_FALSE (matrix.isMeteringActive());
}
} // namespace vexa
