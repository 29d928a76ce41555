/*
 * Drives a send effect into a container, and a metronome from a player's position. The send passes
 * its own input on unchanged; what it was given turns up when the container renders next. The
 * metronome reads a position object that it shares with the test, which changes the position
 * between blocks.
 */
#include "core/processors/synths/ModulatorSynthChain.h"
#include "modules/effects/EffectFixture.h"
#include "modules/effects/MidiMetronome.h"
#include "modules/effects/SendEffect.h"

namespace vexa::test
{
namespace
{
using SendAndClickTests = EffectFixture;

TEST_F (SendAndClickTests, SendsIntoTheContainersNextBlock)
{
    auto& container = addModule<SendContainer> (*controller.getMainSynthChain(), "SendContainer", "Sends");
    container.prepareToPlay (sampleRate, blockSize);
    container.setGain (1.0f);

    auto send = create<SendEffect> ("SendFX");
    send->setAttribute (SendEffect::SendIndex, 0.0f, juce::dontSendNotification);
    send->setAttribute (SendEffect::Gain, -6.0f, juce::dontSendNotification);
    ASSERT_EQ (send->getContainer(), &container);

    auto input = makeConstant (2, blockSize, 1.0f);
    renderInBlocks (*send, input);
    EXPECT_EQ (input.getSample (0, 10), 1.0f);

    // The first block ramps from unity to the gain.
    auto output = makeConstant (2, blockSize, 0.0f);
    container.renderBlockWithModulators (output, {});
    EXPECT_NEAR (output.getSample (1, blockSize - 1), 0.5012f, 1.0e-3f);

    // One render takes what was sent, so a second one without a new send is silent.
    auto nothingSent = makeConstant (2, blockSize, 0.0f);
    container.renderBlockWithModulators (nothingSent, {});
    EXPECT_EQ (nothingSent.getMagnitude (0, blockSize), 0.0f);

    // Index 0 found the one container added here, so index 1 finds none and the send lets go of
    // the first.
    send->setAttribute (SendEffect::SendIndex, 1.0f, juce::dontSendNotification);
    EXPECT_EQ (send->getContainer(), nullptr);
}

TEST_F (SendAndClickTests, ClicksOnThePlayersBeats)
{
    auto metronome = create<MidiMetronome> ("MidiMetronome");
    auto player = std::make_shared<MidiMetronome::PlaybackPosition>();
    metronome->connectToPlayer (player);

    auto silence = makeConstant (2, blockSize, 0.0f);
    renderInBlocks (*metronome, silence);
    EXPECT_EQ (silence.getMagnitude (0, blockSize), 0.0f);

    // At 120 BPM a hundredth of a quarter lasts 220.5 samples.
    player->isPlaying = true;
    player->quarters = 0.99;
    auto block = makeConstant (2, blockSize, 0.0f);
    // A quarter lasts 22050 samples, so the next beat falls at 220.5: samples 0 to 220 stay silent
    // and the click is due from 221.
    renderInBlocks (*metronome, block);
    EXPECT_EQ (block.getMagnitude (0, 0, 221), 0.0f);
    EXPECT_GT (block.getMagnitude (0, 221, 200), 0.1f);

    metronome->setAttribute (MidiMetronome::Enabled, 0.0f, juce::dontSendNotification);
    // Quarter 2 lies exactly on a beat, so a click would be due at once; the switch alone keeps
    // the block quiet.
    player->quarters = 2.0;
    auto disabled = makeConstant (2, blockSize, 0.0f);
    renderInBlocks (*metronome, disabled);
    EXPECT_EQ (disabled.getMagnitude (0, blockSize), 0.0f);

    // The player may go before the metronome.
    player.reset();
    EXPECT_TRUE (metronome->isConnected());
}
} // namespace
} // namespace vexa::test
