/*
 * Checks how choke processors in the MIDI chains of two sine synths end each other's notes through
 * a shared group number. The fixture puts both in group 3, and each test plays one synth against
 * the other. A choked voice is only looked at after its own synth has rendered again, so the order
 * of the render calls is part of each test.
 */
#include "modules/midi/ChokeGroupProcessor.h"
#include "modules/synths/SynthFixture.h"

namespace vexa::test
{
namespace
{
struct ChokeGroups : SynthFixture
{
    ChokeGroups()
    {
        for (auto* processor : { &firstChoke, &secondChoke })
            processor->setAttribute (ChokeGroupProcessor::ChokeGroup, 3.0f, juce::dontSendNotification);
    }

    ModulatorSynth& first = addSynth ("SineSynth", "First");
    ModulatorSynth& second = addSynth ("SineSynth", "Second");
    ChokeGroupProcessor& firstChoke = addModule<ChokeGroupProcessor> (first.getMidiProcessorChain(), "ChokeGroupProcessor", "Choke1");
    ChokeGroupProcessor& secondChoke = addModule<ChokeGroupProcessor> (second.getMidiProcessorChain(), "ChokeGroupProcessor", "Choke2");
};

TEST_F (ChokeGroups, ANoteInOneMemberEndsTheNotesOfTheOtherNotItsOwn)
{
    render (first, 1, { noteOn (60) });
    render (second, 1, { noteOn (64) });
    // The first synth has to render on: a killed voice fades out over some samples before it stops
    // counting as active.
    render (first, 4);

    EXPECT_EQ (first.getNumActiveVoices(), 0) << "killed, and faded out";
    EXPECT_EQ (second.getNumActiveVoices(), 1);

    // Note 65 comes from the same synth as 64, so both keep sounding and the count is 2.
    render (second, 1, { noteOn (65) });
    EXPECT_EQ (second.getNumActiveVoices(), 2);
}

TEST_F (ChokeGroups, WithoutKillingAChokeSendsNoteOffsAndResendsThoseReceived)
{
    firstChoke.setAttribute (ChokeGroupProcessor::KillVoice, 0.0f, juce::dontSendNotification);
    auto* envelope = dynamic_cast<GateEnvelope*> (first.getGainChain().getHandler()->getProcessor (0));
    // A release of 100000 samples outlasts the few blocks below, so released voices stay active
    // and can be asked for their note-off.
    envelope->releaseSamples = 100000;

    render (first, 1, { noteOn (60), noteOn (62), noteOff (62, 10) });
    EXPECT_EQ (first.getNumActiveVoices(), 2) << "the released note still sounds";

    render (second, 1, { noteOn (64) });
    render (first, 1);
    // Without this count the loop would also pass on an empty list of voices.
    ASSERT_EQ (first.getNumActiveVoices(), 2);

    for (auto* voice : first.getActiveVoices())
        EXPECT_TRUE (voice->hasReceivedNoteOff()) << voice->getCurrentlyPlayingNote();
}

TEST_F (ChokeGroups, AChokeWithoutASoundGeneratorStillForgetsTheNotes)
{
    render (first, 1, { noteOn (60) });
    firstChoke.setOwnerSynth (nullptr);
    render (second, 1, { noteOn (64) });
    firstChoke.setOwnerSynth (&first);
    ASSERT_EQ (first.getNumActiveVoices(), 1);

    // The first processor has its synth back, so if it still remembered note 60 this second choke
    // would end it.
    render (second, 1, { noteOn (65) });
    render (first, 4);
    EXPECT_EQ (first.getNumActiveVoices(), 1);
}

TEST_F (ChokeGroups, GroupZeroNeitherChokesNorIsChokedButItsKeyRangeHolds)
{
    secondChoke.setAttribute (ChokeGroupProcessor::ChokeGroup, 0.0f, juce::dontSendNotification);
    render (first, 1, { noteOn (60) });
    render (second, 1, { noteOn (64) });
    render (first, 1, { noteOn (61) });
    EXPECT_EQ (first.getNumActiveVoices(), 2);
    EXPECT_EQ (second.getNumActiveVoices(), 1);

    // The order matters: 60 is set first, then a lowest key of 80 pushes it up to 80.
    secondChoke.setAttribute (ChokeGroupProcessor::HiKey, 60.0f, juce::dontSendNotification);
    secondChoke.setAttribute (ChokeGroupProcessor::LoKey, 80.0f, juce::dontSendNotification);
    EXPECT_EQ (secondChoke.getAttribute (ChokeGroupProcessor::HiKey), 80.0f) << "the highest key follows the lowest";

    render (second, 1, { noteOn (70), noteOn (80) });
    // Note 64 from before still sounds, so 64 and 80 make two.
    EXPECT_EQ (second.getNumActiveVoices(), 2) << "only 80 is in the range, and it is its highest key";

    auto& copy = addModule<ChokeGroupProcessor> (second.getMidiProcessorChain(), "ChokeGroupProcessor", "Copy");
    copy.restoreFromValueTree (secondChoke.exportAsValueTree());
    EXPECT_EQ (copy.getAttribute (ChokeGroupProcessor::LoKey), 80.0f);
    EXPECT_EQ (copy.getAttribute (ChokeGroupProcessor::KillVoice), 1.0f);
}
} // namespace
} // namespace vexa::test
