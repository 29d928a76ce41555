/*
 * Checks how choke processors in several synths end each other's notes, and how a processor keeps
 * its key range and group within bounds. The fixture adds synths to the main chain, each with an
 * envelope and a choke processor, and remembers them in a list. Playing a note hands the same
 * event to each synth in that list, and the tests then count the active voices.
 */
#include "core/controller/settings/AudioProcessorDriver.h"
#include "core/processors/midi/MidiProcessorChain.h"
#include "core/processors/synths/ModulatorSynthChain.h"
#include "core/support/TestModules.h"
#include "modules/effects/ChokeGroupProcessor.h"
#include "modules/effects/EffectFixture.h"

namespace vexa::test
{
namespace
{
struct ChokeGroupTests : EffectFixture
{
    ChokeGroupTests()
    {
        // Registered before addMember runs, which asks for these two types by name.
        controller.getModuleRegistry().add<PitchAsLevelSynth> ("SineSynth");
        controller.getModuleRegistry().add<GateEnvelope> ("SimpleEnvelope");
        controller.getSettingManager().voiceAmountMultiplier = 1;
        controller.setBufferSpecifications (sampleRate, blockSize);
    }

    /** A sound generator with a choke processor for the keys from low to high. */
    std::pair<ModulatorSynth*, ChokeGroupProcessor*> addMember (const juce::String& id, int group, int low, int high)
    {
        auto& synth = addModule<ModulatorSynth> (*controller.getMainSynthChain(), "SineSynth", id);
        addModule (synth.getGainChain(), "SimpleEnvelope", id + "Envelope");
        synth.setVoiceLimit (maxNumVoices);
        auto& choke = addModule<ChokeGroupProcessor> (synth.getMidiProcessorChain(), "ChokeGroupProcessor", id + "Choke");
        choke.setAttribute (ChokeGroupProcessor::ChokeGroup, (float) group, juce::dontSendNotification);
        // HiKey goes first: a LoKey set above the current HiKey would move it. With 64 to 127,
        // HiKey is already 127 when LoKey becomes 64, so both stay as given.
        choke.setAttribute (ChokeGroupProcessor::HiKey, (float) high, juce::dontSendNotification);
        choke.setAttribute (ChokeGroupProcessor::LoKey, (float) low, juce::dontSendNotification);
        synth.prepareToPlay (sampleRate, blockSize);
        members.push_back (&synth);
        return { &synth, &choke };
    }

    /** Each member gets the note, as if they shared a parent, and then some blocks to fade. */
    void play (int note)
    {
        VexaEvent noteOn (VexaEvent::Type::NoteOn, note, 100);
        // Counts up before use, so the notes of one test get the ids 1, 2 and so on.
        noteOn.setEventId ((std::uint16_t) ++lastEventId);
        VexaEventBuffer events, nothing;
        events.addEvent (noteOn);

        // The note is in block 0 alone; the 19 blocks after it carry no events and give a choked
        // voice time to end. Members render in the order they were added.
        for (int block = 0; block < 20; ++block)
        {
            controller.render (blockSize);

            for (auto* synth : members)
            {
                // The sound is thrown away, as the tests look at voice counts alone.
                juce::AudioSampleBuffer output (2, blockSize);
                output.clear();
                synth->renderBlockWithModulators (output, block == 0 ? events : nothing);
            }
        }
    }

    // Not owned: the synths belong to the main synth chain.
    std::vector<ModulatorSynth*> members;
    int lastEventId = 0;
};

TEST_F (ChokeGroupTests, EndsTheNotesOfTheOtherMembers)
{
    const auto [low, lowChoke] = addMember ("Low", 3, 0, 63);
    const auto [high, highChoke] = addMember ("High", 3, 64, 127);
    const auto [other, otherChoke] = addMember ("Other", 0, 0, 127);

    // Key 60 lies in Low's range of 0 to 63 and outside High's, so High starts no voice.
    play (60);
    EXPECT_EQ (low->getNumActiveVoices(), 1);
    EXPECT_EQ (high->getNumActiveVoices(), 0);
    EXPECT_EQ (other->getNumActiveVoices(), 1);

    // The top key belongs to the range.
    play (127);
    // High's note ended Low's, as both are in group 3. Other, in group 0, keeps 60 and adds 127,
    // which makes two.
    EXPECT_EQ (low->getNumActiveVoices(), 0);
    EXPECT_EQ (high->getNumActiveVoices(), 1);
    EXPECT_EQ (other->getNumActiveVoices(), 2);
}

TEST_F (ChokeGroupTests, MovesTheOtherEndOfTheRange)
{
    auto choke = create<ChokeGroupProcessor> ("ChokeGroupProcessor");
    choke->setAttribute (ChokeGroupProcessor::HiKey, 60.0f, juce::dontSendNotification);
    // Crosses the HiKey of 60 set above, which is raised to 80 and leaves a range of one key.
    choke->setAttribute (ChokeGroupProcessor::LoKey, 80.0f, juce::dontSendNotification);
    EXPECT_EQ (choke->getAttribute (ChokeGroupProcessor::HiKey), 80.0f);

    // 20 is beyond the highest group and ends up as 16.
    choke->setAttribute (ChokeGroupProcessor::ChokeGroup, 20.0f, juce::dontSendNotification);
    EXPECT_EQ (choke->getAttribute (ChokeGroupProcessor::ChokeGroup), 16.0f);

    // A fresh processor, so the values checked below have to come from the exported tree.
    auto restored = create<ChokeGroupProcessor> ("ChokeGroupProcessor");
    restored->restoreFromValueTree (choke->exportAsValueTree());
    EXPECT_EQ (restored->getAttribute (ChokeGroupProcessor::LoKey), 80.0f);
    EXPECT_EQ (restored->getAttribute (ChokeGroupProcessor::ChokeGroup), 16.0f);
}
} // namespace
} // namespace vexa::test
