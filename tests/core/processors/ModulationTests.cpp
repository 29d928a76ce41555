/*
 * Builds a modulator chain inside an entry, feeds it notes and voice starts, and checks the values
 * that come out of each block. The fixture keeps one entry at a time, at 4 kHz and with 100
 * samples a block, so a block lasts 25 ms and the ramp of an intensity takes two of them. A voice
 * needs its note event first, then its start, and then a render, which calculates the monophonic
 * values before the voice's own. Other tests look at what surrounds the rendering: bypass
 * notifications, plotters, colours, the lists of active modulators and the texts for values.
 */
#include "core/processors/TreeFixture.h"
#include "core/processors/modulators/ValueTextConverters.h"
#include "core/processors/registry/Constrainers.h"
#include "support/AllocationGuard.h"
#include "support/StubPlugin.h"

namespace vexa::test
{
namespace
{
using enum ModulationMode;
using ::testing::ElementsAre;
using ::testing::FloatEq;

struct Modulations : TreeFixture
{
    static constexpr int blockSize = 100;

    ModulatorChain& makeChain (ModulationMode mode, ModChainEntry::Type type = ModChainEntry::Type::Normal)
    {
        // Replaces the former entry and destroys its chain, so references from an earlier call
        // must not be used any more.
        entry.emplace (ModChainEntry::ConstructionData { &root, "Chain", type, mode });
        entry->prepareToPlay (4000.0, blockSize);
        return *entry->getChain();
    }

    void start (int voice, int velocity)
    {
        // The event has to come first, because a velocity modulator takes the value for the voice
        // from the last note-on.
        entry->handleVexaEvent (noteOn (60, 0, velocity));
        entry->startVoice (voice);
    }

    float render (int voice = 0)
    {
        const AllocationGuard guard;
        // The order matters: the voice's values are combined with the monophonic ones of the same
        // block.
        entry->renderMonophonicValues (0, blockSize);
        entry->renderVoiceValues (voice, 0, blockSize);
        return entry->getValueAt (0);
    }

    // Optional, so that a test can build several chains in turn or destroy the entry early.
    std::optional<ModChainEntry> entry;
};
} // namespace

TEST_F (Modulations, EveryKindCombinesByModeIntensityAndPolarity)
{
    struct Case
    {
        ModulationMode mode;
        bool bipolar;
        float expected;
    };

    // Two modulators, each with the value 0.25 at an intensity of 0.5.
    const Case cases[] { { GainMode, false, 0.625f * 0.625f },
                         { PitchMode, false, std::exp2 (0.25f) },
                         { PitchMode, true, std::exp2 (-0.5f) },
                         { PanMode, false, 0.25f },
                         { PanMode, true, -0.5f } };

    for (const auto* type : { "Velocity", "LFO", "SimpleEnvelope" })
    {
        for (const auto& test : cases)
        {
            auto& chain = makeChain (test.mode);
            // An empty chain gives the neutral value of its mode: 0 where values are added, and 1
            // where the result is a factor.
            EXPECT_EQ (render(), test.mode == PanMode ? 0.0f : 1.0f);

            for (int i = 0; i < 2; ++i)
            {
                auto& modulator = addModule<Modulator> (chain, type, "Modulator");
                modulator.setIntensity (0.5f);
                modulator.setIsBipolar (test.bipolar);

                // The velocity modulator fits neither cast. It gets its 0.25 from the note's
                // velocity of 25 below.
                if (auto* steady = dynamic_cast<SteadyModulator*> (&modulator))
                    steady->value = 0.25f;
                else if (auto* envelope = dynamic_cast<GateEnvelope*> (&modulator))
                    envelope->level = 0.25f;
            }

            entry->prepareToPlay (4000.0, blockSize);
            start (3, 25);

            // Past the ramp of the time-variant modulators' intensity.
            render (3);
            render (3);
            EXPECT_FLOAT_EQ (render (3), test.expected) << type << " in mode " << (int) test.mode;
            // Velocity alone yields one constant for the voice, so there is no buffer to read. The
            // other two kinds fill one.
            EXPECT_EQ (entry->getReadPointer (0) == nullptr, type == juce::String ("Velocity"));

            chain.setBypassed (true);
            EXPECT_EQ (render (3), chain.getInitialValue());
        }
    }
}

TEST_F (Modulations, ABipolarAuxModulatorPassesItsValuesThrough)
{
    auto& modulator = addModule<SteadyModulator> (makeChain (AuxMode), "LFO", "LFO");
    modulator.setIsBipolar (true);
    modulator.setIntensity (0.1f);

    // Neither the polarity nor the intensity of 0.1 is applied in this mode: the modulator's
    // default of 0.5 comes out as it is.
    EXPECT_EQ (render(), 0.5f);
    EXPECT_EQ (modulator.getLastValue(), 0.5f);
}

TEST_F (Modulations, AnIntensityChangeTakes50MillisecondsAndGoesOnThroughANewPrepareAtTheSameRate)
{
    for (const auto preparedAgain : { false, true })
    {
        auto& modulator = addModule<SteadyModulator> (makeChain (GainMode), "LFO", "LFO");
        modulator.value = 0.0f;
        EXPECT_EQ (render(), 0.0f);

        modulator.setIntensity (0.0f);
        // With a value of 0 the output is 1 minus the intensity, so it shows the ramp directly. 50
        // ms are 200 samples: the first one has made one step of 1 / 200, and the first of the
        // next block has made 101, hence 0.505.
        EXPECT_NEAR (render(), 0.005f, 1e-5f);

        // Preparing at an unchanged rate must not restart the ramp or jump to its end.
        if (preparedAgain)
            entry->prepareToPlay (4000.0, blockSize);

        EXPECT_NEAR (render(), 0.505f, 1e-4f) << preparedAgain;
        EXPECT_EQ (render(), 1.0f);
    }
}

TEST_F (Modulations, ANewRateRampsTheIntensityOnFromWhereItIs)
{
    auto& modulator = addModule<SteadyModulator> (makeChain (GainMode), "LFO", "LFO");
    modulator.value = 0.0f;
    modulator.setIntensity (0.0f);
    EXPECT_NEAR (render(), 0.005f, 1e-5f);

    // 100 steps from an intensity of 0.5 at 2 kHz.
    entry->prepareToPlay (2000.0, blockSize);
    EXPECT_NEAR (render(), 0.5f + 0.5f * 0.01f, 1e-4f);
    EXPECT_EQ (render(), 1.0f);
}

TEST_F (Modulations, AnIntensityThatIsNotANumberIsIgnored)
{
    auto& modulator = addModule<SteadyModulator> (makeChain (GainMode), "LFO", "LFO");
    modulator.value = 0.0f;
    modulator.setIntensity (0.5f);
    render();
    render();

    modulator.setIntensity (std::numeric_limits<float>::quiet_NaN());
    // The former target stays in force, and the output is 1 - 0.5 once the two blocks of the ramp
    // have passed.
    EXPECT_EQ (modulator.getIntensity(), 0.5f);
    EXPECT_EQ (render(), 0.5f);
}

TEST (PitchConversion, ABlockBecomesALineBetweenItsEnds)
{
    std::array rising { 0.0f, 0.9f, 0.1f, 1.0f }, nearlyFlat { 0.0002f, 0.5f, 0.5f, 0.0f };
    TimeModulation::convertOctavesToPitchFactor (rising);
    TimeModulation::convertOctavesToPitchFactor (nearlyFlat);

    // Only the first and the last value count, and the 0.9 and 0.1 between them are passed over.
    // The ends are the factors 1 and 2, and the line rises by a quarter of their distance for each
    // of the four samples, so it stops one step short of 2.
    EXPECT_THAT (rising, ElementsAre (1.0f, 1.25f, 1.5f, 1.75f));
    // The ends differ too little for a line, so the whole block gets their mean: 2 to the power of
    // 0.0002 is about 1.0001386, and halfway from there to 1 is 1.0000693.
    EXPECT_THAT (nearlyFlat, ::testing::Each (FloatEq (1.0000693f)));
}

TEST_F (Modulations, AChangedVoiceStartValueRampsWhereThereIsABuffer)
{
    auto& chain = makeChain (GainMode);
    auto& velocity = addModule<Modulator> (chain, "Velocity", "Velocity");
    addModule (chain, "SimpleEnvelope", "Envelope");
    start (0, 20);
    start (1, 60);
    EXPECT_FLOAT_EQ (render (1), 0.6f);

    velocity.setIntensity (0.0f);
    // At an intensity of 0 the velocity gives 1 instead of 0.2. The envelope provides a buffer, so
    // the change is spread over the block, and sample 50 is halfway: 0.2 + 0.8 / 2 = 0.6.
    EXPECT_FLOAT_EQ (render (0), 0.2f);
    EXPECT_FLOAT_EQ (entry->getValueAt (50), 0.6f);

    // The ramp makes this block uneven, so the buffer stays, while the constant is already the new
    // value. Voice 2 below starts after the change, has a flat block, and loses its buffer.
    entry->simplifyVoiceValues (0, 0, blockSize);
    EXPECT_NE (entry->getReadPointer (0), nullptr);
    EXPECT_EQ (entry->getConstantValue(), 1.0f);

    start (2, 50);
    render (2);
    entry->simplifyVoiceValues (2, 0, blockSize);
    EXPECT_EQ (entry->getReadPointer (0), nullptr);
}

TEST_F (Modulations, BypassCountsHoweverItCameAbout)
{
    auto& chain = makeChain (GainMode);
    auto& modulator = addModule (chain, "LFO", "LFO");

    // Without a notification the chain still has to leave the modulator out of the next block.
    modulator.setBypassed (true, juce::dontSendNotification);
    EXPECT_EQ (render(), 1.0f);

    chain.restoreFromValueTree (chain.exportAsValueTree());
    EXPECT_EQ (render(), 1.0f);

    chain.getHandler()->add (chain.getHandler()->release (chain.getChildProcessor (0)));
    EXPECT_EQ (render(), 1.0f);

    // The child is looked up anew, because restoring the chain may have replaced the modulator
    // that the reference stands for.
    chain.getChildProcessor (0)->setBypassed (false);
    EXPECT_EQ (render(), 0.5f);
}

TEST_F (Modulations, AVoicePlaysWhileAllEnvelopesDo)
{
    auto& chain = makeChain (GainMode);
    chain.startVoice (5);
    EXPECT_TRUE (chain.isPlaying (5));
    // A chain without envelopes keeps track of the voice by itself, from its start to its stop.
    chain.stopVoice (5);
    EXPECT_FALSE (chain.isPlaying (5));

    addModule<GateEnvelope> (chain, "SimpleEnvelope", "Long").releaseSamples = 1000;
    auto& gate = addModule<GateEnvelope> (chain, "SimpleEnvelope", "Short");
    chain.startVoice (5);
    chain.stopVoice (5);
    // The long release would still go on, but one polyphonic envelope that has finished is enough
    // to end the voice.
    EXPECT_FALSE (chain.isPlaying (5));

    gate.setAttribute (EnvelopeModulator::Monophonic, 1.0f, juce::dontSendNotification);
    // A monophonic envelope has no say in this, so the long release alone decides.
    EXPECT_TRUE (chain.isPlaying (5));

    for (const auto& event : { noteOn (60), noteOn (60), noteOn (61), noteOn (62), noteOff (61), noteOff (10) })
        chain.handleVexaEvent (event);

    // Note 60 counts once although it was pressed twice, 61 is up again, and the note-off for 10
    // matches no pressed key. That leaves 60 and 62.
    EXPECT_EQ (gate.getNumPressedKeys(), 2);
    chain.handleVexaEvent ({ VexaEvent::Type::AllNotesOff, 0, 0 });
    EXPECT_EQ (gate.getNumPressedKeys(), 0);
}

TEST_F (Modulations, AVoiceStartChainOffersAndRendersNothingElse)
{
    auto& chain = makeChain (PanMode, ModChainEntry::Type::VoiceStartOnly);
    EXPECT_FALSE (chain.getFactoryType()->allowType ("LFO"));

    for (int i = 0; i < 33; ++i)
        addModule (chain, "Velocity", "Velocity");

    start (0, 100);
    // Each modulator that is rendered adds 1, so 31 of the 33 take part.
    EXPECT_EQ (render(), 31.0f);

    chain.setMode (GainMode, juce::dontSendNotification);
    // A new mode reaches the children beyond that limit too.
    EXPECT_EQ (dynamic_cast<Modulator*> (chain.getChildProcessor (32))->getMode(), GainMode);
}

TEST_F (Modulations, AFullListKeepsTheModulatorsThatJoinedItFirst)
{
    auto& chain = makeChain (GainMode);
    std::vector<Modulator*> steady;

    for (int i = 0; i < ModulatorChain::maxActivePerKind; ++i)
    {
        steady.push_back (&addModule<Modulator> (chain, "Velocity", "Steady"));
        steady.back()->setIntensity (0.0f);
    }

    // Halves the value if it is rendered.
    auto& late = addModule<Modulator> (chain, "Velocity", "Late", steady.front());
    start (0, 50);
    EXPECT_EQ (render(), 1.0f);
    EXPECT_EQ (chain.getActiveModulators().all.size(), ModulatorChain::maxActivePerKind + 1);

    // A bypass frees a place, which the late modulator takes. Each check uses a new voice, because
    // these values are fixed when a voice starts.
    steady.back()->setBypassed (true);
    start (1, 50);
    EXPECT_EQ (render (1), 0.5f);

    late.setBypassed (true);
    steady.back()->setBypassed (false);
    // By now the other modulator has its place again, so the late one finds the list full once
    // more.
    late.setBypassed (false);
    start (2, 50);
    EXPECT_EQ (render (2), 1.0f);
}

TEST_F (Modulations, TheHostIsHeldStillWhileAModulatorJoinsAChain)
{
    struct Host : TestHost
    {
        juce::AudioProcessor* getAudioProcessor() override { return &plugin; }
        StubPlugin plugin;
    } host;

    struct Watching : SteadyModulator
    {
        Watching (MainController* controller, const juce::AudioProcessor& hostProcessor)
            : SteadyModulator (controller, "Watching", GainMode), processor (hostProcessor)
        {
        }

        void prepareToPlay (double sampleRate, int samplesPerBlock) override
        {
            SteadyModulator::prepareToPlay (sampleRate, samplesPerBlock);
            // The chain prepares a modulator while adding it, which makes this the moment to look
            // at the host.
            wasHeldStill = processor.isSuspended();
        }

        const juce::AudioProcessor& processor;
        bool wasHeldStill = false;
    };

    controller.setHost (&host);
    auto& chain = makeChain (GainMode);

    for (const auto suspendedBefore : { false, true })
    {
        host.plugin.suspendProcessing (suspendedBefore);
        auto* added = chain.getHandler()->add (std::make_unique<Watching> (&controller, host.plugin));
        EXPECT_TRUE (dynamic_cast<Watching&> (*added).wasHeldStill);
        // Adding a modulator puts the host back into the state it was in, so a host that was
        // already suspended stays so.
        EXPECT_EQ (host.plugin.isSuspended(), suspendedBefore);
    }

    // The local host is destroyed before the fixture is, so the controller must not keep a pointer
    // to it.
    controller.setHost (&controller.testHost);
}

TEST_F (Modulations, APlotterFollowsTheLastVoiceUntilItDisconnects)
{
    struct Plotter : Modulation::Plotter
    {
        void connected (ModulationMode, Modulation::ValueTextConverter, std::function<void()> f) override { disconnect = std::move (f); }
        void addValues (std::span<const float> values) override { numValues += values.size(); }

        std::function<void()> disconnect;
        size_t numValues = 0;
    } plotter;

    auto& chain = makeChain (GainMode);
    addModule (chain, "SimpleEnvelope", "Envelope");
    chain.setPlotter (&plotter);
    start (0, 100);
    start (1, 100);
    render (0);
    render (1);

    plotter.disconnect();
    render (1);
    // Voice 1 started last, so only its block was plotted: nothing came from voice 0, and nothing
    // after the disconnection.
    EXPECT_EQ (plotter.numValues, (size_t) blockSize);

    entry.reset();
    // The plotter may keep the callback longer than the chain lives, so a late call has to do no
    // harm.
    plotter.disconnect();
}

TEST_F (Modulations, AChainHearsOfABypassOnlyWhileItHoldsTheModulator)
{
    struct Counter : Chain::Handler::Listener
    {
        void processorChanged (EventType type, Processor*) override { numChanges += type == EventType::ProcessorStateChanged; }

        int numChanges = 0;
    } counter;

    auto& chain = makeChain (GainMode);
    auto& modulator = addModule (chain, "LFO", "Steady");
    chain.getHandler()->addListener (&counter);
    modulator.setBypassed (true);

    const auto released = chain.getHandler()->release (&modulator);
    released->setBypassed (false);
    // The one change is the bypass inside the chain. After the release the same switch goes
    // unheard, although the listener is still registered.
    EXPECT_EQ (counter.numChanges, 1);
}

TEST_F (Modulations, AMonophonicSwitchIsToldToTheBypassListeners)
{
    struct Listener : Processor::BypassListener
    {
        void bypassStateChanged (Processor* p, bool bypassed) override { heard.add (p->getId() + (bypassed ? " off" : " on")); }

        juce::StringArray heard;
    } listener;

    auto& envelope = addModule<GateEnvelope> (makeChain (GainMode), "SimpleEnvelope", "Envelope");
    envelope.addBypassListener (&listener, dispatch::DispatchType::sync);
    envelope.setAttribute (EnvelopeModulator::Monophonic, 1.0f, juce::dontSendNotification);
    envelope.setBypassed (true, juce::sendNotificationSync);
    envelope.setAttribute (EnvelopeModulator::Monophonic, 0.0f, juce::dontSendNotification);

    // Switching to monophonic or back tells the listeners the current bypass state, even if the
    // attribute is set without a notification. So the last entry is a second "off" and not a
    // change.
    EXPECT_EQ (listener.heard.joinIntoString (", "), "Envelope on, Envelope off, Envelope off");
    envelope.removeBypassListener (&listener);
}

TEST_F (Modulations, AKeyReleasedWhilePolyphonicIsNoLongerHeld)
{
    auto& envelope = addModule<GateEnvelope> (makeChain (GainMode), "SimpleEnvelope", "Envelope");
    envelope.setInternalAttribute (EnvelopeModulator::Monophonic, 1.0f);
    start (0, 100);
    ASSERT_EQ (envelope.getNumPressedKeys(), 1);

    envelope.setInternalAttribute (EnvelopeModulator::Monophonic, 0.0f);
    entry->handleVexaEvent (noteOff (60));
    envelope.setInternalAttribute (EnvelopeModulator::Monophonic, 1.0f);
    // The note-off arrived while the keys did not matter, but it was counted all the same.
    // Otherwise the key would be stuck after the switch.
    EXPECT_EQ (envelope.getNumPressedKeys(), 0);
}

TEST_F (Modulations, AVoiceStartValueLastsUntilItsVoiceStops)
{
    VelocityFollower velocity (&controller, "Velocity", 4, GainMode);
    velocity.handleVexaEvent (noteOn (60, 0, 50));
    EXPECT_EQ (velocity.startVoice (0), 0.5f);
    // A note's value serves any number of voices until the reset is switched on below. From then
    // on the first voice uses it up, and the next one gets -1, which stands for no value.
    EXPECT_EQ (velocity.startVoice (1), 0.5f);

    velocity.stopVoice (0);
    EXPECT_EQ (velocity.getVoiceStartValue (0), -1.0f);
    EXPECT_EQ (velocity.getVoiceStartValue (1), 0.5f);

    velocity.setResetUnsavedValue();
    velocity.handleVexaEvent (noteOn (60, 0, 20));
    EXPECT_EQ (velocity.startVoice (2), 0.2f);
    EXPECT_EQ (velocity.startVoice (3), -1.0f);
}

TEST_F (Modulations, TheIntensityIsShownInTheUnitOfTheMode)
{
    struct Case
    {
        ModulationMode mode;
        float displayed;
    };

    // An intensity of 0.5 is shown as half an octave in semitones for pitch and as a percentage
    // for pan. The slider value goes the opposite way, so half of what is shown gives 0.25.
    for (const auto& test : { Case { GainMode, 0.5f }, Case { PitchMode, 6.0f }, Case { PanMode, 50.0f }, Case { AuxMode, 0.5f } })
    {
        SteadyModulator modulator (&controller, "LFO", test.mode);
        modulator.setIntensity (0.5f);
        EXPECT_FLOAT_EQ (modulator.getDisplayIntensity(), test.displayed) << (int) test.mode;

        modulator.setIntensityFromSlider (test.displayed / 2.0f);
        EXPECT_FLOAT_EQ (modulator.getIntensity(), 0.25f) << (int) test.mode;
    }
}

TEST_F (Modulations, ModulatorsTakeTheColourOfTheirChain)
{
    EXPECT_EQ (makeChain (PitchMode).getColour(), juce::Colour (0xff7559a4));

    auto& chain = makeChain (GainMode);
    EXPECT_EQ (chain.getColour(), juce::Colour (0xffbe952c));
    EXPECT_EQ (addModule<Modulator> (chain, "LFO", "First").getColour(), juce::Colour (0xffbe952c));

    chain.setColour (juce::Colour (0xff102030));
    EXPECT_EQ (chain.getColour(), juce::Colour (0xff102030));
    // A colour set on the chain reaches its children with an alpha of cc, or 80 percent, while the
    // colour of the mode was taken over opaque.
    EXPECT_EQ (dynamic_cast<Modulator*> (chain.getChildProcessor (0))->getColour(), juce::Colour (0xcc102030));
}

TEST_F (Modulations, EveryActiveModulatorHearsAnEventBeforeTheChainsCallback)
{
    auto& chain = makeChain (GainMode);
    auto& gate = addModule<GateEnvelope> (chain, "SimpleEnvelope", "Gate");
    addModule (chain, "LFO", "Steady");
    addModule (chain, "Velocity", "Velocity").setBypassed (true);

    juce::StringArray heard;
    chain.eventCallback = [&] (Modulator* modulator, const VexaEvent& event)
    { heard.add (modulator->getId() + " " + juce::String (event.getNoteNumber()) + " " + juce::String (gate.getNumPressedKeys())); };

    gate.setInternalAttribute (EnvelopeModulator::Monophonic, 1.0f);
    chain.handleVexaEvent (noteOn (61));
    // The count of 1 shows that the gate had already handled the note when the callback ran. The
    // bypassed velocity modulator is not reported.
    EXPECT_EQ (heard.joinIntoString (", "), "Gate 61 1, Steady 61 1");
}

TEST_F (Modulations, AllNotesOffStopsEveryVoiceOfAChainThatHasVoicesToStop)
{
    auto& chain = makeChain (GainMode);
    chain.startVoice (5);
    chain.allNotesOff();
    // Without an envelope the chain has no voices to stop, so its own note of the playing voice
    // stays.
    EXPECT_TRUE (chain.isPlaying (5));

    addModule<GateEnvelope> (chain, "SimpleEnvelope", "Gate");
    chain.startVoice (2);
    chain.startVoice (5);
    chain.setBypassed (true, juce::dontSendNotification);
    // A bypassed chain passes over the call, so both voices still play when it is switched on
    // again.
    chain.allNotesOff();
    chain.setBypassed (false, juce::dontSendNotification);
    EXPECT_TRUE (chain.isPlaying (2) && chain.isPlaying (5));

    chain.allNotesOff();
    EXPECT_FALSE (chain.isPlaying (2) || chain.isPlaying (5));
}

TEST_F (Modulations, SettingTheModeAgainStillReplacesWhatTheChainOffers)
{
    auto& chain = makeChain (GainMode);
    chain.getFactoryType()->setConstrainer (std::make_shared<NoMidiInputConstrainer>());
    ASSERT_FALSE (chain.getFactoryType()->allowType ("Velocity"));

    chain.setMode (GainMode, juce::dontSendNotification);
    // The constraint was tied to the former offer and goes with it, although the mode is the same.
    // The factory type is asked for again, since the old pointer may not be valid.
    EXPECT_TRUE (chain.getFactoryType()->allowType ("Velocity"));
}

TEST_F (Modulations, AnEntryIsNeutralUntilItsFirstBlock)
{
    for (const auto mode : { GainMode, PitchMode, PanMode })
    {
        makeChain (mode);
        EXPECT_EQ (entry->getValueAt (0), mode == PanMode ? 0.0f : 1.0f) << (int) mode;
        EXPECT_EQ (entry->getLastConstantValue(), entry->getValueAt (0));
    }
}

TEST_F (Modulations, AnEntryCallsBackAfterEachEnvelopeWithItsOwnValues)
{
    auto& chain = makeChain (GainMode);
    auto& gate = addModule<GateEnvelope> (chain, "SimpleEnvelope", "Gate");
    gate.level = 0.25f;
    addModule (chain, "LFO", "Steady");

    struct Call
    {
        int voice;
        EnvelopeModulator* envelope;
        float first;
        int numSamples;
    };

    std::vector<Call> calls;
    // The callback runs inside render, under its guard, so the list must not have to grow there.
    calls.reserve (4);
    entry->envelopeCallback = [&] (int voice, EnvelopeModulator* envelope, const float* values, int startSample, int numSamples)
    { calls.push_back ({ voice, envelope, values[startSample], numSamples }); };

    start (3, 100);
    // The envelope's 0.25 is multiplied by the LFO's 0.5. The callback gets the envelope's values
    // before that, and the display value below shows only the monophonic part.
    EXPECT_EQ (render (3), 0.125f);
    ASSERT_EQ (calls.size(), 1u);
    EXPECT_EQ (calls[0].voice, 3);
    EXPECT_EQ (calls[0].envelope, &gate);
    EXPECT_EQ (calls[0].first, 0.25f);
    EXPECT_EQ (calls[0].numSamples, blockSize);
    EXPECT_EQ (entry->getMonophonicDisplayValue(), 0.5f);
}

TEST_F (Modulations, AnEntryResetsAVoiceOnlyWhereAnEnvelopeIsActive)
{
    struct Resetting : GateEnvelope
    {
        using GateEnvelope::GateEnvelope;
        void reset (int voice) override { resetVoices.add (voice); }

        juce::Array<int> resetVoices;
    };

    auto& chain = makeChain (GainMode);
    auto& envelope = dynamic_cast<Resetting&> (
        *chain.getHandler()->add (std::make_unique<Resetting> (&controller, "Envelope", root.getVoiceAmount(), GainMode)));
    entry->resetVoice (2);

    envelope.setInternalAttribute (EnvelopeModulator::Monophonic, 1.0f);
    entry->resetVoice (3);

    envelope.setBypassed (true);
    entry->resetVoice (4);
    // Being monophonic does not spare the envelope the reset, but a bypass does, so voice 4 is
    // missing.
    EXPECT_EQ (envelope.resetVoices, juce::Array<int> ({ 2, 3 }));
}

TEST_F (Modulations, MonophonicValuesAreSharedUnlessTheOwnerWritesIntoThem)
{
    addModule (makeChain (GainMode), "LFO", "Steady");
    render();
    // With nothing but monophonic modulators no copy is made: both pointers lead to the same
    // buffer.
    EXPECT_EQ (entry->getReadPointer (0), entry->getMonophonicValues (0));

    entry->disableMonoValuesByReference();
    EXPECT_EQ (render(), 0.5f);
    ASSERT_NE (entry->getReadPointer (0), entry->getMonophonicValues (0));

    // The owner now has a copy of its own, so writing into it leaves the shared values as they
    // were.
    entry->getWritePointer (0)[0] = 2.0f;
    EXPECT_EQ (entry->getMonophonicValues (0)[0], 0.5f);
}

TEST_F (Modulations, AMonophonicBlockThatHardlyMovesIsFlattenedOverItsOwnRangeOnly)
{
    // Rises by 0.000018 a sample, through 1 at the middle of the block.
    struct Rising : SteadyModulator
    {
        using SteadyModulator::SteadyModulator;

        void calculateBlock (int start, int num) override
        {
            for (int i = start; i < start + num; ++i)
                getCalculatedValues()[i] = 0.9991f + 0.000018f * (float) i;
        }
    };

    auto& chain = makeChain (GainMode);
    chain.getHandler()->add (std::make_unique<Rising> (&controller, "Rising", GainMode));

    const auto renderBlock = [&]
    {
        entry->renderMonophonicValues (0, blockSize);
        const auto* values = entry->getMonophonicValues (0);
        // Copied, because the calls that follow change the entry's buffer in place.
        return std::vector<float> (values, values + blockSize);
    };

    const auto expectValues = [&] (const std::vector<float>& expected, const char* what)
    {
        const auto* values = entry->getMonophonicValues (0);

        for (int i = 0; i < blockSize; ++i)
            ASSERT_EQ (values[i], expected[(size_t) i]) << what << " at " << i;
    };

    // Samples 10 to 59 span less than 0.001 around the neutral value: they all become the first of them.
    auto before = renderBlock();
    // The arguments are a start and a length. These 50 samples rise by 49 * 0.000018, or about
    // 0.0009, whereas the whole block rises by about 0.0018.
    entry->simplifyMonophonicValues (10, 50);
    auto flattened = before;
    std::fill (flattened.begin() + 10, flattened.begin() + 60, before[10]);
    expectValues (flattened, "flattened");

    // The whole block moves too far; the later range is narrow, but lies away from the new reference.
    before = renderBlock();
    entry->simplifyMonophonicValues (0, blockSize);
    expectValues (before, "moving");
    // Sample 70 is 1.00036 and the reference is sample 10 of the first block, 0.99928. They are
    // about 0.0011 apart, which is too far although the range itself is narrow.
    entry->simplifyMonophonicValues (70, 20);
    expectValues (before, "away from the reference");

    // The reference is now the value that the first range was flattened to.
    entry->simplifyMonophonicValues (5, 10);
    EXPECT_EQ (entry->getMonophonicValues (0)[5], before[5]);
    EXPECT_EQ (entry->getMonophonicValues (0)[14], before[5]);

    chain.setBypassed (true);
    EXPECT_EQ (entry->getMonophonicValues (0), nullptr);
    // There are no values to flatten now, and the call has to cope with that.
    entry->simplifyMonophonicValues (0, blockSize);
}

TEST_F (Modulations, AVoiceStartSnapshotOutsideTheVoicesChangesNoVoice)
{
    auto& gate = addModule<GateEnvelope> (makeChain (GainMode), "SimpleEnvelope", "Gate");
    gate.level = 0.5f;

    // The first and the last valid voice are used, since a write just outside the range would most
    // likely hit one of them.
    for (const auto voice : { 0, 255 })
    {
        entry->startVoice (voice);
        entry->setVoiceStartSnapshot (voice, 0.5f);
    }

    for (const auto outside : { -1, 256, 1000 })
        entry->setVoiceStartSnapshot (outside, 2.0f);

    // A block that equals its voice's snapshot is handed out as that constant.
    for (const auto voice : { 0, 255 })
    {
        EXPECT_EQ (render (voice), 0.5f);
        entry->simplifyVoiceValues (voice, 0, blockSize);
        EXPECT_EQ (entry->getReadPointer (0), nullptr) << voice;
        EXPECT_EQ (entry->getConstantValue(), 0.5f) << voice;
    }
}

TEST (ModulationTexts, ShowTheTargetsUnit)
{
    EXPECT_EQ (gainTextConverter (0.5f), "-6.0 dB");
    // Silence has no finite level, so the text stops at a floor of -100 dB.
    EXPECT_EQ (gainTextConverter (0.0f), "-100.0 dB");
    EXPECT_EQ (pitchTextConverter (-0.5f), "-6.00 st");
    // The value is scaled to the 127 steps of MIDI, where 60 is shown as C3. 1.1 would be beyond
    // note 127 and gives an empty text.
    EXPECT_EQ (noteNameTextConverter (61.0f / 127.0f), "C#3");
    EXPECT_EQ (noteNameTextConverter (1.1f), "");
    // The wheel's range is centred on 0: 0.25 * 16384 - 8192 = -4096.
    EXPECT_EQ (pitchWheelTextConverter (0.25f), "-4096");
}
} // namespace vexa::test
