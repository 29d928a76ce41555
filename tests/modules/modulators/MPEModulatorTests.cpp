/*
 * Checks how an MPE modulator turns pitch bends, controllers, aftertouch and note-offs into values
 * per voice, or into one shared value when monophonic. A note-on first tells the modulator its
 * channel, then a voice is started, and later events on that channel move the voice, which shows
 * once a block is calculated. The last two tests leave this path: one feeds the monophonic
 * combination directly, the other renders a whole generator. The controller's MPE data decides
 * whether a modulator is bypassed; modules calculated by hand here run without it.
 */
#include "core/controller/automation/MPEData.h"
#include "modules/modulators/MPEModulator.h"
#include "modules/modulators/ModulatorFixture.h"

namespace vexa::test
{
namespace
{
using Gesture = MPEModulator::Gesture;
using ::testing::Each;

struct Mpe : ModulatorFixture
{
    // Without smoothing a voice takes a gesture's value at once, so tests can compare exact
    // levels. Tests that need the default time make a module of their own.
    Mpe() { set (MPEModulator::SmoothingTime, 0.0f); }

    void set (int index, float value) { mpe.setAttribute (index, value, juce::dontSendNotification); }

    /** A note on a channel, started on a voice, as the chain does it. */
    float play (int voice, int channel, int velocity = 100)
    {
        // The channel travels only in the event, as startVoice takes just an index, so the event
        // has to come first. Each voice gets a note of its own, 60 plus its index.
        auto event = noteOn (60 + voice, 0, velocity);
        event.setChannel (channel);
        mpe.handleVexaEvent (event);
        mpe.setLastStartedVoice (voice);
        return mpe.startVoice (voice);
    }

    // Each call renders 8 more samples of the voice and returns the last, so reading a value also
    // moves the voice on.
    float valueOf (int voice) { return calculate (mpe, 8, voice).back(); }

    MidiControllerAutomationHandler::MPEData& data = controller.getMidiAutomationHandler().getMPEData();
    MPEModulator& mpe = make<MPEModulator> (MPEModulator::typeId);
};

TEST_F (Mpe, AGestureMovesOnlyTheVoicesOfItsChannel)
{
    set (MPEModulator::GestureCC, (float) Gesture::Glide);
    play (0, 3);
    play (1, 4);
    EXPECT_FLOAT_EQ (valueOf (0), 0.5f);

    // The bend's centre is 8192, and 2048 above it already reaches 1.0; the 6144 further down lies
    // 2048 below it and reaches 0.0.
    mpe.handleVexaEvent (pitchBend (10240, 3));
    EXPECT_FLOAT_EQ (valueOf (0), 1.0f);
    EXPECT_FLOAT_EQ (valueOf (1), 0.5f);

    // In monophonic mode every voice follows every channel.
    set (EnvelopeModulator::Monophonic, 1.0f);
    mpe.handleVexaEvent (noteOn (70));
    play (2, 5);
    // Voice 2 was started on channel 5, yet this bend on channel 9 moves it.
    mpe.handleVexaEvent (pitchBend (6144, 9));
    EXPECT_FLOAT_EQ (valueOf (2), 0.0f);
}

TEST_F (Mpe, GesturesMapTheirEvents)
{
    struct Case
    {
        Gesture gesture;
        VexaEvent event;
        float expected;
    };

    auto slide = controllerEvent (74, 127, 2), otherController = controllerEvent (1, 127, 2);
    auto press = VexaEvent (VexaEvent::Type::Aftertouch, 64, 64, 2), lift = noteOff (60);
    lift.setVelocity (127);
    lift.setChannel (2);

    // Controller 1 is no slide, so that voice stays at its default of 0.5. The press gives 64 /
    // 127, about 0.5039, which the tolerance of 0.002 still tells from the default.
    for (const auto& [gesture, event, expected] : { Case { Gesture::Glide, pitchBend (8192, 2), 0.5f }, Case { Gesture::Glide, pitchBend (16383, 2), 1.0f },
                                                    Case { Gesture::Glide, pitchBend (0, 2), 0.0f }, Case { Gesture::Slide, slide, 1.0f },
                                                    Case { Gesture::Slide, otherController, 0.5f }, Case { Gesture::Press, press, 64.0f / 127.0f },
                                                    Case { Gesture::Lift, lift, 1.0f } })
    {
        set (MPEModulator::GestureCC, (float) gesture);
        set (MPEModulator::DefaultValue, 0.5f);
        play (0, 2, 127);
        mpe.handleVexaEvent (event);
        EXPECT_NEAR (valueOf (0), expected, 2.0e-3f) << (int) gesture;
        // Ends the voice, so that the next case starts voice 0 afresh and not from the value this
        // gesture left.
        mpe.reset (0);
    }
}

TEST_F (Mpe, PressStartsAtTheDefaultTimesTheVelocity)
{
    set (MPEModulator::GestureCC, (float) Gesture::Press);
    set (MPEModulator::DefaultValue, 0.5f);

    EXPECT_FLOAT_EQ (play (0, 2, 127), 0.5f);
    // 0.5 * 64 / 127 is about 0.252; full velocity above leaves the default as it is.
    EXPECT_NEAR (play (1, 2, 64), 0.252f, 0.001f);
}

TEST_F (Mpe, SmoothingFollowsTheGestureOrJumpsWithoutIt)
{
    set (MPEModulator::GestureCC, (float) Gesture::Slide);
    play (0, 2);
    mpe.handleVexaEvent (controllerEvent (74, 127, 2));
    EXPECT_EQ (calculate (mpe, 1)[0], 1.0f);

    set (MPEModulator::SmoothingTime, 50.0f);
    mpe.handleVexaEvent (controllerEvent (74, 0, 2));
    // 50 ms are 2205 samples, so after 16 the value must have left 1.0 but still be well above the
    // 0 it is heading for.
    const auto values = calculate (mpe, 16);
    EXPECT_LT (values[0], 1.0f);
    EXPECT_GT (values[15], 0.0f);
    EXPECT_LT (values[15], values[0]);
}

TEST_F (Mpe, AMonophonicOneSmoothsAsItsVoicesDo)
{
    // Not the fixture's mpe, whose time is zeroed: this test needs the default of 200 ms.
    auto& mono = make<MPEModulator> (MPEModulator::typeId);
    mono.setAttribute (EnvelopeModulator::Monophonic, 1.0f, juce::dontSendNotification);
    mono.setAttribute (MPEModulator::GestureCC, (float) Gesture::Slide, juce::dontSendNotification);

    // Switched to monophonic after it was made, and restored as monophonic: both keep the time of 200 ms.
    for (auto* module : { &mono, &copyOf (mono) })
    {
        module->handleVexaEvent (noteOn (60));
        EXPECT_FLOAT_EQ (module->startVoice (0), 0.5f);
        module->handleVexaEvent (controllerEvent (74, 127));

        // 200 ms are 8820 samples, so 16 of them bring the value only a little from 0.5 towards
        // 1.0. A lost time would jump to 1.0 and fail the bound of 0.6.
        const auto values = calculate (*module, 16);
        EXPECT_GT (values[15], values[0]);
        EXPECT_LT (values[15], 0.6f);
    }
}

TEST_F (Mpe, ATimeSetWhileMonophonicHoldsForTheVoicesOnceSwitchedBack)
{
    auto& module = make<MPEModulator> (MPEModulator::typeId);
    module.setAttribute (MPEModulator::GestureCC, (float) Gesture::Slide, juce::dontSendNotification);
    module.setAttribute (EnvelopeModulator::Monophonic, 1.0f, juce::dontSendNotification);
    // The order is the point of the test: the time is set while the module is monophonic, and the
    // voices must have it after the switch back. With the default of 200 ms, the first sample
    // would still be near 0.5.
    module.setAttribute (MPEModulator::SmoothingTime, 0.0f, juce::dontSendNotification);
    module.setAttribute (EnvelopeModulator::Monophonic, 0.0f, juce::dontSendNotification);

    auto event = noteOn (60);
    event.setChannel (2);
    module.handleVexaEvent (event);
    module.setLastStartedVoice (0);
    module.startVoice (0);
    module.handleVexaEvent (controllerEvent (74, 127, 2));
    EXPECT_EQ (calculate (module, 1)[0], 1.0f) << "the voice jumps as the time set while monophonic asks";
}

TEST_F (Mpe, IsBypassedUnlessMpeIsOnAndItIsListed)
{
    EXPECT_TRUE (mpe.isBypassed());

    auto& other = make<MPEModulator> (MPEModulator::typeId);
    // Both conditions are needed: other stays bypassed though the mode is on, and mpe is bypassed
    // again once the mode is off, though still listed.
    data.addConnection (&mpe, juce::dontSendNotification);
    data.setMpeMode (true);
    EXPECT_FALSE (mpe.isBypassed());
    EXPECT_TRUE (other.isBypassed());

    data.setMpeMode (false);
    EXPECT_TRUE (mpe.isBypassed());
    // The controller outlives the modules in owned, so its list must not keep a module that is
    // about to be destroyed.
    data.removeConnection (&mpe);
}

TEST_F (Mpe, AFullGainVoiceEndsOnceLiftedToNothing)
{
    set (MPEModulator::GestureCC, (float) Gesture::Lift);
    set (MPEModulator::DefaultValue, 1.0f);
    play (0, 2);
    EXPECT_TRUE (mpe.isPlaying (0));

    auto lift = noteOff (60);
    lift.setVelocity (0);
    lift.setChannel (2);
    mpe.handleVexaEvent (lift);
    mpe.stopVoice (0);
    // The lift has set the target to 0, but a voice ends only while a block is calculated, so it
    // still counts as playing here.
    EXPECT_TRUE (mpe.isPlaying (0));

    calculate (mpe, 4);
    EXPECT_FALSE (mpe.isPlaying (0));
}

TEST_F (Mpe, KeepsItsSettingsInTheUnitsOfItsMode)
{
    auto& pitch = make<MPEModulator> (MPEModulator::typeId, 8, ModulationMode::PitchMode);
    EXPECT_EQ (pitch.getGesture(), Gesture::Glide);
    EXPECT_EQ (pitch.getLookupTable()->getXValueText (1.0f), "8192");
    EXPECT_EQ (mpe.getLookupTable()->getXValueText (1.0f), "127");
    pitch.setAttribute (MPEModulator::DefaultValue, 6.0f, juce::dontSendNotification);
    // Attributes use the unit of the mode: 12 in pitch mode is the full intensity of 1.0.
    pitch.setAttribute (MPEModulator::SmoothedIntensity, 12.0f, juce::dontSendNotification);
    EXPECT_FLOAT_EQ (pitch.getAttribute (MPEModulator::DefaultValue), 6.0f);
    EXPECT_FLOAT_EQ (pitch.getIntensity(), 1.0f);

    // The mode is not taken from the original, so it has to be passed again; otherwise the copy
    // would be made in gain mode.
    auto& copy = copyOf (pitch, 8, ModulationMode::PitchMode);
    EXPECT_FLOAT_EQ (copy.getAttribute (MPEModulator::DefaultValue), 6.0f);
    EXPECT_FLOAT_EQ (copy.getAttribute (MPEModulator::SmoothedIntensity), 12.0f);

    // Without a gesture, no event moves the voices.
    auto state = mpe.exportAsValueTree();
    state.removeProperty ("GestureCC", nullptr);
    mpe.restoreFromValueTree (state);
    set (MPEModulator::SmoothingTime, 0.0f);
    EXPECT_EQ (mpe.getGesture(), Gesture::None);
    const auto start = play (0, 2);
    mpe.handleVexaEvent (controllerEvent (74, 127, 2));
    mpe.handleVexaEvent (pitchBend (16383, 2));
    EXPECT_THAT (calculate (mpe, 4), Each (start));
}

TEST_F (Mpe, MonophonicChannelsCombine)
{
    MPEModulator::MonophonicGestureState values;
    EXPECT_FLOAT_EQ (values.combine (Gesture::Press, 2, 0.3f), 0.3f);
    EXPECT_FLOAT_EQ (values.combine (Gesture::Press, 5, 0.7f), 0.7f);
    // The highest press of all channels wins. Channel 5 replaces its own 0.7 with 0.1, which
    // leaves the 0.3 of channel 2 on top.
    EXPECT_FLOAT_EQ (values.combine (Gesture::Press, 5, 0.1f), 0.3f);

    EXPECT_FLOAT_EQ (values.combine (Gesture::Glide, 2, 0.4f), 0.4f);
    // For glides the distance from the centre of 0.5 decides: 0.65 is 0.15 away, 0.4 only 0.1.
    EXPECT_FLOAT_EQ (values.combine (Gesture::Glide, 3, 0.65f), 0.65f);
    // Channel 17 is outside 1 to 16 and is ignored; its 0.0 would otherwise win, being 0.5 from
    // the centre.
    EXPECT_FLOAT_EQ (values.combine (Gesture::Glide, 17, 0.0f), 0.65f);
    // A lift is not combined: the result is 1.0 whatever value comes in.
    EXPECT_FLOAT_EQ (values.combine (Gesture::Lift, 3, 0.2f), 1.0f);

    values.reset();
    EXPECT_FLOAT_EQ (values.combine (Gesture::Glide, 1, 0.5f), 0.5f);

    // Among glides as far from the centre, the one of the highest channel wins, whichever came first.
    EXPECT_FLOAT_EQ (values.combine (Gesture::Glide, 2, 0.75f), 0.75f);
    // 0.75 and 0.25 are exact in binary, so the two distances are truly equal and the tie is real.
    EXPECT_FLOAT_EQ (values.combine (Gesture::Glide, 3, 0.25f), 0.25f);
    values.reset();
    EXPECT_FLOAT_EQ (values.combine (Gesture::Glide, 3, 0.75f), 0.75f);
    EXPECT_FLOAT_EQ (values.combine (Gesture::Glide, 2, 0.25f), 0.75f);

    // Slides combine as presses do, apart from them.
    EXPECT_FLOAT_EQ (values.combine (Gesture::Slide, 4, 0.2f), 0.2f);
    EXPECT_FLOAT_EQ (values.combine (Gesture::Slide, 6, 0.6f), 0.6f);
    // The slide of 0.6 on channel 6 still stands, but does not count for a press.
    EXPECT_FLOAT_EQ (values.combine (Gesture::Press, 1, 0.1f), 0.1f);
}

TEST_F (ModulatorFixture, AnMpeSlideInAGeneratorMovesOnlyTheVoiceOfItsChannel)
{
    auto& synth = addModule<ModulatorSynth> (root, "SineSynth", "Sine");
    auto& mpe = addModule<MPEModulator> (synth.getGainChain(), MPEModulator::typeId, "Slide");
    mpe.setAttribute (MPEModulator::GestureCC, (float) Gesture::Slide, juce::dontSendNotification);
    mpe.setAttribute (MPEModulator::SmoothingTime, 0.0f, juce::dontSendNotification);
    synth.setGain (1.0f);
    synth.setVoiceLimit (8);
    // Prepared once the modules are in the tree, so that they get the sample rate and block size
    // as well.
    prepare();

    auto& data = controller.getMidiAutomationHandler().getMPEData();
    data.addConnection (&mpe, juce::dontSendNotification);
    data.setMpeMode (true);
    ASSERT_FALSE (mpe.isBypassed());

    const auto on = [] (int note, int channel)
    {
        auto event = noteOn (note);
        event.setChannel (channel);
        return event;
    };

    juce::AudioSampleBuffer output (2, blockSize);
    const auto render = [&] (std::initializer_list<VexaEvent> events)
    {
        controller.render (blockSize);
        // The buffer is reused for each block, so it is cleared to keep samples of the one before
        // out of the sum.
        output.clear();
        synth.renderBlockWithModulators (output, bufferOf (events));
        return output.getSample (0, blockSize - 1);
    };

    // Each voice starts at the slide's centre; the slide on channel 2 lifts only the first.
    EXPECT_FLOAT_EQ (render ({ on (60, 2), on (64, 3) }), 1.0f);
    // The output is the sum of the voices' gains: 0.5 + 0.5 = 1.0 at the start, 1.0 + 0.5 = 1.5
    // here, and 1.0 + 0.0 = 1.0 once the slide on channel 3 drops to 0.
    EXPECT_FLOAT_EQ (render ({ controllerEvent (74, 127, 2) }), 1.5f);
    EXPECT_FLOAT_EQ (render ({ controllerEvent (74, 0, 3) }), 1.0f);

    data.removeConnection (&mpe);
}
} // namespace
} // namespace vexa::test
