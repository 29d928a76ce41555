/*
 * Runs the envelope, voice-ending and silence-detecting nodes sample by sample or in blocks, and
 * compares their output, state and sent values with figures worked out from the sample rate. A
 * recording output list takes the place of the envelopes' real outputs, so a test can read which
 * values were sent and in what order. Polyphonic cases open a VoiceScope on the shared handler
 * first, because parameters, events, state and rendering then refer to that voice. Tests that
 * count samples set their times explicitly or rely on parameter defaults, so a changed default can
 * move the expected numbers.
 */
#include "nodes/library/NodeFixture.h"
#include "data/ring/ShapeProperties.h"
#include "nodes/library/envelope/Ahdsr.h"
#include "nodes/library/envelope/SilentKiller.h"
#include "nodes/library/envelope/SimpleAr.h"
#include "nodes/library/envelope/VoiceManager.h"
#include "nodes/runtime/parameter/DynamicParameter.h"

#include <gmock/gmock.h>

namespace nodalis
{
namespace
{
using ::testing::ElementsAre;
using ::testing::Pair;
using Stage = envelope::pimpl::ahdsr_base::Stage;

/** An output list that records what its node sends, and may pass an output on to a target. */
struct RecordingOutputs
{
    void initialise (NodeContext&) {}
    int getNumOutputs() const noexcept { return numOutputs; }
    void setNumOutputs (int newNumOutputs, bool /*useUndo*/) { numOutputs = newNumOutputs; }

    // The assertion returns from this function on failure, so an index beyond the count is neither
    // recorded nor passed on. The value is recorded before the target runs, which keeps the list
    // in sending order even if the target causes further calls.
    void call (int index, double value)
    {
        ASSERT_LT (index, numOutputs);
        sent.emplace_back (index, value);

        if (targets[(size_t) index] != nullptr)
            targets[(size_t) index]->call (value);
    }

    // Hands over the list and leaves an empty one, so each check sees just what was sent since the
    // previous take. Tests also call it without using the result, to drop what setup or an earlier
    // step sent.
    std::vector<std::pair<int, double>> take() { return std::exchange (sent, {}); }

    // Starts at two, so both outputs work without a call to setNumOutputs. It must not exceed the
    // size of targets, because call checks an index against this count alone before using it
    // there.
    int numOutputs = 2;
    std::vector<std::pair<int, double>> sent;
    // A null entry means that the output is recorded and goes no further.
    std::array<parameter::dynamic_base::Ptr, 2> targets;
};

using MonoAhdsr = envelope::ahdsr<1, RecordingOutputs>;
using PolyAhdsr = envelope::ahdsr<numPolyphonicVoices, RecordingOutputs>;
using MonoAr = envelope::simple_ar<1, RecordingOutputs>;

vexa::VexaEvent noteOn (int number) { return { vexa::VexaEvent::Type::NoteOn, number, 100 }; }
vexa::VexaEvent noteOff (int number) { return { vexa::VexaEvent::Type::NoteOff, number, 0 }; }
// Controller 64 is the MIDI sustain pedal. The tests below hold it with 127 and expect a value of
// 64 to let go.
vexa::VexaEvent pedal (int value) { return { vexa::VexaEvent::Type::Controller, 64, value }; }

/** A voice host that keeps which voices its network ended. */
struct Resetter final : plyx::Types::VoiceResetter
{
    // A reset of all voices is stored as -1, which no voice index can be mistaken for.
    void onVoiceReset (bool allVoices, int voiceIndex) override { ended.push_back (allVoices ? -1 : voiceIndex); }
    int getNumActiveVoices() const override { return 1; }

    std::vector<int> ended;
};

// Each test creates its node inside the fixture's own node, so creating a second one in the same
// test replaces what send and framesUntil act on.
struct Envelope : test::Node
{
    void send (vexa::VexaEvent event) { node.handleVexaEvent (event); }

    /** Frames of ones until the condition holds, at most that many; returns how many it took. */
    template <typename Condition>
    int framesUntil (Condition&& condition, int limit = 100000)
    {
        // The condition is tested after each frame, so the result includes the frame that made it
        // true, and a condition that is true from the start still renders one frame. Several tests
        // use that to advance by exactly one sample. A result of -1 means the limit ran out.
        for (int count = 1; count <= limit; ++count)
        {
            // The frame is filled again on each pass, so the input stays at one whatever the node
            // wrote into it. It has one channel, so the node has to be prepared for one.
            std::array<float, 1> frame { 1.0f };
            node.processFrame (frame);

            if (condition())
                return count;
        }

        return -1;
    }
};

TEST_F (Envelope, SimpleArRisesLinearlyToOneOverItsAttack)
{
    // The arguments are the sample rate, the block size and the channel count. At 44100 Hz an
    // attack of 10 ms lasts 441 samples.
    auto& ar = create<MonoAr> (44100.0, 512, 1);
    set ("Attack", 10);
    // A curve of 0.5 is the straight line that the expected values below assume.
    set ("AttackCurve", 0.5);
    set ("Gate", 1);

    const auto output = process (vexa::test::makeConstant (1, 512, 1.0f));

    // The first sample has already moved one step, hence i + 1: sample 0 is 1/441, and sample 439
    // is 440/441, just short of the top.
    for (const auto i : { 0, 100, 300, 439 })
        EXPECT_NEAR (output.getSample (0, i), (float) (i + 1) / 441.0f, 1.0e-5f) << i;

    // Sample 440 is the 441st, where the attack ends. The comparison is exact because the envelope
    // has to land on 1 and stay there, not merely come close.
    EXPECT_EQ (output.getSample (0, 440), 1.0f);
    EXPECT_EQ (output.getSample (0, 511), 1.0f);
    EXPECT_TRUE (ar.getState().sounding);

    // The release falls by 0.9 of the range per release time, and the end test carries it to 0.
    set ("Gate", 0);
    // "Release" keeps its default here. Sample 440 is the 441st after the gate closed, so a level
    // of 1 - 0.9 = 0.1 there corresponds to a release time of 10 ms.
    const auto released = process (vexa::test::makeConstant (1, 512, 1.0f));
    EXPECT_NEAR (released.getSample (0, 440), 0.1f, 1.0e-3f);
    EXPECT_EQ (released.getSample (0, 511), 0.0f);
    EXPECT_FALSE (ar.getState().sounding);
}

TEST_F (Envelope, SimpleArCountsATimeOrCurveThatIsNoNumberOrInfiniteAsZero)
{
    // 1.0e300 is finite as a double but too large for a float, so it becomes infinite once
    // narrowed and belongs with the other values.
    for (const auto bad : { std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN(), 1.0e300 })
    {
        // A new node for each value keeps one bad setting from affecting the next round.
        create<MonoAr> (44100.0, 512, 1);
        set ("Attack", bad);
        set ("Release", bad);
        set ("AttackCurve", bad);
        set ("Gate", 1);
        EXPECT_EQ (process (vexa::test::makeConstant (1, 4, 1.0f)).getSample (0, 0), 1.0f) << bad << ": no attack";

        // The closing is checked at sample 1, so the envelope may use the first sample after the
        // gate to get down to 0.
        set ("Gate", 0);
        EXPECT_EQ (process (vexa::test::makeConstant (1, 4, 1.0f)).getSample (0, 1), 0.0f) << bad << ": no release";
    }
}

TEST_F (Envelope, SimpleArScalesTwoChannelsAlikeAndLeavesAThird)
{
    create<MonoAr> (44100.0, 512, 3);
    set ("Gate", 1);

    const auto output = process (vexa::test::makeConstant (3, 64, 1.0f));

    // The default attack is still rising at sample 20, so the scaled channels are below 1 while
    // the third keeps its input of exactly 1.
    EXPECT_EQ (output.getSample (0, 20), output.getSample (1, 20));
    EXPECT_LT (output.getSample (0, 20), 1.0f);
    EXPECT_EQ (output.getSample (2, 20), 1.0f);
}

TEST_F (Envelope, SimpleArBlocksGiveTheSamplesOfFramesAsItOpensSettlesAndCloses)
{
    for (const auto curve : { 0.0, 0.3, 0.5, 0.8 })
    {
        for (const auto numChannels : { 1, 2, 3 })
        {
            // Ones through a 3 ms attack and 5 ms release, the gate switched in mid-block: each settles within one.
            const auto render = [&] (bool byFrames)
            {
                // Each rendering starts from a new node with the same settings, so a difference
                // can come only from processing by frames or by blocks.
                create<MonoAr> (44100.0, 512, numChannels);
                set ("Attack", 3);
                set ("Release", 5);
                set ("AttackCurve", curve);

                juce::AudioBuffer<float> all (numChannels, 4 * 512);

                // Even blocks open the gate and odd ones close it, so the four blocks give two
                // full cycles. At 44100 Hz, 3 ms is about 132 samples and 5 ms about 221, both
                // well inside 512.
                for (int block = 0; block < 4; ++block)
                {
                    set ("Gate", block % 2 == 0 ? 1.0 : 0.0);
                    const auto ones = vexa::test::makeConstant (numChannels, 512, 1.0f);
                    const auto out = byFrames ? processFrames (ones) : process (ones);

                    for (int c = 0; c < numChannels; ++c)
                        all.copyFrom (c, block * 512, out, c, 0, 512);
                }

                return all;
            };

            // The next two checks prove that the envelope really settled, at the end of the first
            // open block and of the first closed one. Without them the comparison could pass
            // without covering the settled states.
            const auto frames = render (true), blocks = render (false);
            EXPECT_EQ (frames.getSample (0, 511), 1.0f);
            EXPECT_EQ (frames.getSample (0, 1023), 0.0f);

            for (int c = 0; c < numChannels; ++c)
                for (int i = 0; i < 4 * 512; ++i)
                    ASSERT_EQ (blocks.getSample (c, i), frames.getSample (c, i)) << curve << " " << c << " at " << i;
        }
    }
}

TEST_F (Envelope, AhdsrReachesItsAttackLevelAfterItsAttackTime)
{
    // 100 ms at 44100 Hz is 4410 samples, and the frame that leaves the attack is counted as the
    // last of them.
    auto& env = create<MonoAhdsr> (44100.0, 512, 1);
    set ("Attack", 100);
    set ("Gate", 1);

    // The state takes 200 ms and halves it by the voice's factor.
    EXPECT_EQ (framesUntil ([&] { return env.getState().stage != Stage::Attack; }), 4410);
    EXPECT_EQ (env.getState().stage, Stage::Hold);
    // "AttackLevel" keeps its default, which this expects to be a gain of 1.
    EXPECT_NEAR (env.getState().value, 1.0f, 1.0e-6f);
}

TEST_F (Envelope, AhdsrAttacksLastTheirTimeAtEveryCurve)
{
    // The curve may bend the rise but must not change its length, so the sample counts are exact:
    // 10 ms gives 441 and 1000 ms gives 44100, which is still below the limit of framesUntil.
    for (const auto curve : { 0.1, 0.5, 0.9 })
    {
        for (const auto& [milliseconds, samples] : { std::pair { 10, 441 }, { 1000, 44100 } })
        {
            auto& env = create<MonoAhdsr> (44100.0, 512, 1);
            set ("AttackCurve", curve);
            set ("Attack", milliseconds);
            set ("Gate", 1);

            EXPECT_EQ (framesUntil ([&] { return env.getState().stage != Stage::Attack; }), samples) << curve << " " << milliseconds;
        }
    }
}

TEST_F (Envelope, AhdsrShowsItsLevelsInDecibels)
{
    auto& env = create<MonoAhdsr>();

    // A gain of 0.5 is 20 * log10 (0.5) = -6.0206 dB.
    set ("Sustain", 0.5);
    EXPECT_NEAR (env.getDisplayValue (MonoAhdsr::Sustain), -6.0206f, 1.0e-3f);

    // The logarithm of 0 is minus infinity, so the display value stops at a floor of -100 dB.
    set ("AttackLevel", 0.0);
    EXPECT_EQ (env.getDisplayValue (MonoAhdsr::AttackLevel), -100.0f);

    // Times are shown in milliseconds as they were set, with a value that is no number shown as 0.
    set ("Decay", std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ (env.getDisplayValue (MonoAhdsr::Decay), 0.0f);

    set ("Release", 120);
    EXPECT_EQ (env.getDisplayValue (MonoAhdsr::Release), 120.0f);
}

TEST_F (Envelope, AhdsrTellsItsDisplayWhichParameterChanged)
{
    using vexa::ComplexDataUIUpdaterBase;

    struct Listener : ComplexDataUIUpdaterBase::EventListener
    {
        void onComplexDataEvent (ComplexDataUIUpdaterBase::EventType type, juce::var value) override
        {
            // Other event types, such as a moved display position, are ignored, so the list holds
            // parameter indexes alone.
            if (type == ComplexDataUIUpdaterBase::EventType::ContentChange)
                changed.push_back ((int) value);
        }

        std::vector<int> changed;
    } listener;

    auto& env = create<MonoAhdsr>();
    vexa::PooledUIUpdater pooled;
    vexa::SimpleRingBuffer::Ptr display = new vexa::SimpleRingBuffer();
    // Changes reach listeners through this updater's timer. The test calls timerCallback itself,
    // so it decides when they arrive.
    display->setGlobalUIUpdater (&pooled);
    node.setExternalData (plyx::ExternalData (display.get()), 0);
    display->getUpdater().addEventListener (&listener);

    set ("Decay", 250);
    EXPECT_TRUE (listener.changed.empty()) << "delivered later, on the message thread";
    pooled.timerCallback();
    EXPECT_EQ (listener.changed, std::vector ({ (int) MonoAhdsr::Decay }));

    set ("Sustain", 0.5);
    pooled.timerCallback();
    EXPECT_EQ (listener.changed.back(), (int) MonoAhdsr::Sustain);
    EXPECT_NEAR (env.getDisplayValue (MonoAhdsr::Sustain), -6.0206f, 1.0e-3f);
    // The listener is a local variable, so it has to leave the updater before it goes out of
    // scope.
    display->getUpdater().removeEventListener (&listener);
}

TEST_F (Envelope, TheDisplaysDrawTheSettingsOfTheirEnvelope)
{
    using vexa::SimpleRingBuffer;

    create<MonoAhdsr>();
    SimpleRingBuffer::Ptr display = new SimpleRingBuffer();
    node.setExternalData (plyx::ExternalData (display.get()), 0);
    // The type of the property object comes from the node that was attached, so this call has to
    // follow setExternalData.
    display->ensurePropertyObjectType();
    ASSERT_EQ (display->getPropertyObject()->getTypeIndex(), SimpleRingBuffer::DisplayType::Ahdsr);

    set ("Sustain", 0.5);
    set ("Decay", 250);
    // The buffer has one sample per slot. A level is written in decibels and a time in
    // milliseconds, as the two checks show.
    juce::AudioBuffer<float> drawn (1, vexa::AhdsrRingBufferProperties::numSlots);
    display->getPropertyObject()->postProcessReadBuffer (drawn);
    EXPECT_NEAR (drawn.getSample (0, vexa::AhdsrRingBufferProperties::Sustain), -6.0206f, 1.0e-3f);
    EXPECT_EQ (drawn.getSample (0, vexa::AhdsrRingBufferProperties::Decay), 250.0f);

    create<MonoAr>();
    display = new SimpleRingBuffer();
    node.setExternalData (plyx::ExternalData (display.get()), 0);
    display->ensurePropertyObjectType();
    ASSERT_EQ (display->getPropertyObject()->getTypeIndex(), SimpleRingBuffer::DisplayType::AttackRelease);

    // A longer attack draws a curve that is lower early on.
    juce::AudioBuffer<float> fast (1, 1024), slow (1, 1024);
    set ("Attack", 10);
    display->getPropertyObject()->postProcessReadBuffer (fast);
    set ("Attack", 500);
    display->getPropertyObject()->postProcessReadBuffer (slow);
    EXPECT_GT (fast.getSample (0, 20), slow.getSample (0, 20));
}

TEST_F (Envelope, AhdsrHoldsForTheHoldTimeAtTheRateOfTheLastPrepare)
{
    // Created directly on the node and prepared last, so "Hold" is set before the rate of 48000 Hz
    // is known. Preparing has to work out the length again: 0.1 s * 48000 = 4800 samples.
    auto& env = node.create<MonoAhdsr>();
    node.getParameters().applyDefaults();
    set ("Hold", 100);
    set ("Attack", 0);
    node.prepare ({ 48000.0, 512, 1, &handler });

    EXPECT_EQ (env.getHoldSamples(), 4800.0f);

    // The attack of 0 reaches its level in the gate's first sample, and the hold lasts the 4800 after it.
    set ("Gate", 1);
    EXPECT_EQ (framesUntil ([&] { return env.getState().stage != Stage::Hold; }), 4801);
}

/** An "Attack" or "Sustain" given while one voice renders is that voice's own: another keeps the values it had. */
TEST_F (Envelope, AnAttackOrSustainGivenInOneVoiceReachesThatVoiceAlone)
{
    using Scope = plyx::Types::PolyHandler::VoiceScope;
    auto& env = create<PolyAhdsr> (44100.0, 512, 1);
    set ("Attack", 100);
    set ("Sustain", 0.5);

    {
        // While the scope lives, set changes the values of voice 3 alone. After it closes, the
        // other voices still have 100 ms and 0.5.
        const Scope voice (handler, 3);
        set ("Attack", 0);
        set ("Sustain", 0.25);
    }

    struct Case
    {
        int voice;
        float firstValueAtLeast, firstValueBelow, sustain;
    };

    // After one frame, voice 4 has done 1/4410 of its attack and is still near 0, while voice 3,
    // with no attack, is already at 1.
    for (const auto& c : { Case { 4, 0.0f, 0.1f, 0.5f }, Case { 3, 1.0f, 1.1f, 0.25f } })
    {
        const Scope voice (handler, c.voice);
        send (noteOn (60));
        framesUntil ([] { return true; }, 1);
        EXPECT_GE (env.getState().value, c.firstValueAtLeast) << "voice " << c.voice;
        EXPECT_LT (env.getState().value, c.firstValueBelow) << "voice " << c.voice;

        ASSERT_GT (framesUntil ([&] { return env.getState().stage == Stage::Sustain; }), 0) << "voice " << c.voice;
        // The stage changes before the value is compared, so one more frame lets the value take
        // the sustain level.
        framesUntil ([] { return true; }, 1);
        EXPECT_FLOAT_EQ ((float) env.getState().value, c.sustain) << "voice " << c.voice;
    }
}

TEST_F (Envelope, AMonophonicAhdsrOpensOnceForOverlappingNotesAndWaitsForThePedal)
{
    auto& env = create<MonoAhdsr> (44100.0, 512, 1);
    const auto stage = [&] { return env.getState().stage; };

    // Two notes overlap, so the first release leaves one held and the stage stays put. The gate
    // closes when the second goes.
    send (noteOn (60));
    framesUntil ([&] { return stage() == Stage::Sustain; });
    send (noteOn (62));
    EXPECT_EQ (stage(), Stage::Sustain);
    send (noteOff (60));
    EXPECT_EQ (stage(), Stage::Sustain);
    send (noteOff (62));
    EXPECT_EQ (stage(), Stage::Release);

    node.reset();
    send (pedal (127));
    send (noteOn (60));
    send (noteOff (60));
    // No frame has been rendered since the note began, so a gate held by the pedal is still in its
    // attack.
    EXPECT_EQ (stage(), Stage::Attack);
    send (pedal (64));
    EXPECT_EQ (stage(), Stage::Release);

    // With "Retrigger" the second note starts the attack again from where the envelope is.
    node.reset();
    set ("Retrigger", 1);
    send (noteOn (60));
    framesUntil ([&] { return stage() == Stage::Sustain; });
    send (noteOn (62));
    EXPECT_EQ (stage(), Stage::Retrigger);
}

TEST_F (Envelope, TheOutputsAnnounceTheStartAndTheEndOfAVoice)
{
    auto& env = create<MonoAhdsr> (44100.0, 512, 1);
    auto& outputs = env.holder;
    // Drops whatever creating and preparing the node sent.
    outputs.take();

    set ("Attack", 0);
    set ("Release", 0);
    set ("Gate", 1);
    framesUntil ([] { return true; });

    // Output 0 carries the envelope's value and output 1 its gate. The first value is checked
    // loosely, the gate and the value after it exactly.
    const auto started = outputs.take();
    ASSERT_EQ (started.size(), 3u);
    EXPECT_EQ (started[0].first, 0);
    EXPECT_GT (started[0].second, 0.0);
    EXPECT_THAT (std::vector (started.begin() + 1, started.end()), ElementsAre (Pair (1, 1.0), Pair (0, 0.0)));

    set ("Gate", 0);
    framesUntil ([&] { return ! env.getState().active; });
    const auto ended = outputs.take();
    // The iterator end() - 2 below is valid only if at least two values were sent, so this has to
    // stop the test otherwise.
    ASSERT_GE (ended.size(), 2u);
    EXPECT_THAT (std::vector (ended.end() - 2, ended.end()), ElementsAre (Pair (1, 0.0), Pair (0, 0.0)));

    // Before the final pair there may be values but no gate message, so the gate closes once and
    // at the very end.
    for (auto sent = ended.begin(); sent != ended.end() - 2; ++sent)
        EXPECT_EQ (sent->first, 0);

    // A monophonic reset announces the closed state even though the envelope had already ended.
    node.reset();
    EXPECT_THAT (outputs.take(), ElementsAre (Pair (1, 0.0), Pair (0, 0.0)));

    // Before the list has made its outputs, nothing is sent; with one, only its value.
    outputs.numOutputs = 0;
    set ("Gate", 1);
    framesUntil ([] { return true; });
    node.reset();
    EXPECT_TRUE (outputs.take().empty());

    // The same messages as above with those of output 1 left out: 1.0 and 0.0 from the frame, then
    // 0.0 from the reset.
    outputs.numOutputs = 1;
    set ("Gate", 1);
    framesUntil ([] { return true; });
    node.reset();
    EXPECT_THAT (outputs.take(), ElementsAre (Pair (0, 1.0), Pair (0, 0.0), Pair (0, 0.0)));

    // The attack-release envelope sends through the same guard.
    auto& ar = create<MonoAr> (44100.0, 512, 1);
    // With one output, a message to index 1 would already fail inside RecordingOutputs::call.
    ar.holder.numOutputs = 1;
    ar.holder.take();
    set ("Gate", 1);
    framesUntil ([] { return true; });
    node.reset();

    for (const auto& [index, value] : ar.holder.take())
        EXPECT_EQ (index, 0) << value;
}

TEST_F (Envelope, APolyphonicAhdsrGatesEachVoiceByItsNotesAndItsResetSendsNothing)
{
    auto& env = create<PolyAhdsr> (44100.0, 512, 1);
    env.holder.take();

    {
        const plyx::Types::PolyHandler::VoiceScope scope (handler, 3);
        send (noteOn (60));
        send (noteOn (61)); // no counting: the voice's own gate opens again
        EXPECT_EQ (env.getState().stage, Stage::Retrigger);
    }

    {
        // Voice 4 received no note, so it is still idle although voice 3 has opened twice. Its
        // reset must not send a close that would concern another voice.
        const plyx::Types::PolyHandler::VoiceScope scope (handler, 4);
        EXPECT_EQ (env.getState().stage, Stage::Idle);
        node.reset();
    }

    EXPECT_TRUE (env.holder.take().empty());
}

/** A polyphonic reset sends nothing itself, but the voice's next block tells the outputs that it closed. */
TEST_F (Envelope, APolyphonicAhdsrVoiceResetWhileOpenClosesItsGateOnItsNextBlock)
{
    auto& env = create<PolyAhdsr> (44100.0, 64, 1);
    const plyx::Types::PolyHandler::VoiceScope scope (handler, 3);
    send (noteOn (60));
    // Rendering once makes the voice active and sends its opening messages, which take then drops,
    // so that only the close remains to be seen.
    process (vexa::test::makeConstant (1, 64, 1.0f));
    ASSERT_TRUE (env.getState().active);
    env.holder.take();

    node.reset();
    EXPECT_TRUE (env.holder.take().empty());

    process (vexa::test::makeConstant (1, 64, 1.0f));
    EXPECT_THAT (env.holder.take(), ElementsAre (Pair (1, 0.0), Pair (0, 0.0)));
}

/** The attack-release envelope counts notes and the pedal in one voice, and follows each note in a voice of many. */
TEST_F (Envelope, SimpleArOpensOnceForOverlappingNotesWaitsForThePedalAndClosesOnAllNotesOff)
{
    // The target is where the envelope is heading, and it changes with the gate itself, so no
    // frames have to be rendered between events.
    const auto isOpen = [this] (auto& env) { return env.getState().target == 1.0f; };

    auto& mono = create<MonoAr> (44100.0, 512, 1);
    send (noteOn (60));
    send (noteOn (62));
    send (noteOff (60));
    EXPECT_TRUE (isOpen (mono)) << "one note still held";
    send (noteOff (62));
    EXPECT_FALSE (isOpen (mono));

    send (pedal (127));
    send (noteOn (60));
    send (noteOff (60));
    EXPECT_TRUE (isOpen (mono)) << "the pedal holds it";
    send (pedal (64));
    EXPECT_FALSE (isOpen (mono));

    send (noteOn (60));
    send (noteOn (62));
    send ({ vexa::VexaEvent::Type::AllNotesOff, 0, 0 });
    EXPECT_FALSE (isOpen (mono));
    send (noteOn (64));
    EXPECT_TRUE (isOpen (mono)) << "the count starts again from nothing";

    auto& poly = create<envelope::simple_ar<numPolyphonicVoices, RecordingOutputs>> (44100.0, 512, 1);
    const plyx::Types::PolyHandler::VoiceScope scope (handler, 7);
    send (noteOn (60));
    send (noteOn (62));
    // Note 62 is still held, but any note-off in the voice closes its gate, whatever its number.
    send (noteOff (60));
    EXPECT_FALSE (isOpen (poly)) << "no counting: the voice follows its own last note";
    send (noteOn (60));
    EXPECT_TRUE (isOpen (poly));
}

/** The display hears where the envelope is, as the stage number and the part of its time gone, from each new stage on. */
TEST_F (Envelope, AhdsrShowsHowFarItIsThroughItsStage)
{
    create<MonoAhdsr> (44100.0, 512, 1);
    vexa::PooledUIUpdater pooled;
    vexa::SimpleRingBuffer::Ptr display = new vexa::SimpleRingBuffer();
    display->setGlobalUIUpdater (&pooled);
    node.setExternalData (plyx::ExternalData (display.get()), 0);
    const auto shown = [&] { return display->getUpdater().getLastDisplayValue(); };

    // The attack is 44100 samples, about 86 blocks, so three blocks stay within it and their
    // positions grow in equal steps.
    set ("Attack", 1000);
    set ("Gate", 1);
    std::vector<float> positions;

    for (int i = 0; i < 3; ++i)
    {
        process (vexa::test::makeConstant (1, 512, 1.0f));
        positions.push_back (shown());
    }

    EXPECT_EQ (positions[0], 0.0f) << "the attack has just begun";
    EXPECT_GT (positions[1], 0.0f);
    EXPECT_LT (positions[2], 1.0f);
    EXPECT_NEAR (positions[2], 2.0f * positions[1], 1.0e-5f);

    // The limit of 500 blocks is 256000 samples, almost six seconds, enough for the attack and the
    // stages between it and the sustain. The sustain has no length, so it shows its bare stage
    // number.
    for (int i = 0; i < 500 && shown() != 3.0f; ++i)
        process (vexa::test::makeConstant (1, 512, 1.0f));

    ASSERT_EQ (shown(), 3.0f) << "sustain";
    // A release of a second is far longer than one block, so the envelope cannot finish before its
    // position is read.
    set ("Release", 1000);
    set ("Gate", 0);
    process (vexa::test::makeConstant (1, 512, 1.0f));
    EXPECT_EQ (shown(), 5.0f) << "the release starts its own count";
}

TEST_F (Envelope, AnAhdsrGateOutputEndsItsOwnVoiceThroughAVoiceManager)
{
    Resetter resetter;
    handler.setVoiceResetter (&resetter);

    auto& env = create<PolyAhdsr> (44100.0, 64, 1);
    set ("Release", 10);

    OpaqueNode manager;
    manager.create<envelope::voice_manager>();
    manager.getParameters().applyDefaults();
    // The manager shares the envelope's handler, which is how it knows the voice being rendered
    // when the gate message arrives.
    manager.prepare ({ 44100.0, 64, 1, &handler });
    // Output 1 is the gate. Its closing value of 0 goes straight into the manager's first
    // parameter, within the block of the voice that ended.
    env.holder.targets[1] = new parameter::dynamic_base (manager.getParameters()[0].callback);

    const auto render = [&] (int voice)
    {
        const plyx::Types::PolyHandler::VoiceScope scope (handler, voice);
        process (vexa::test::makeConstant (1, 64, 1.0f));
    };

    for (const auto voice : { 3, 5 })
    {
        const plyx::Types::PolyHandler::VoiceScope scope (handler, voice);
        send (noteOn (60 + voice));
    }

    // The voices take turns, so a message attributed to the wrong one would show up as voice 5 in
    // the list. The opening value of 1 must not end either of them.
    for (int block = 0; block < 20; ++block)
        for (const auto voice : { 3, 5 })
            render (voice);

    {
        const plyx::Types::PolyHandler::VoiceScope scope (handler, 3);
        send (noteOff (63));
    }

    // 10 ms is 441 samples, about 7 blocks of 64, so 40 blocks leave ample time for voice 3 to
    // finish. Voice 5 is still held and has to survive.
    for (int block = 0; block < 40; ++block)
        for (const auto voice : { 3, 5 })
            render (voice);

    EXPECT_THAT (resetter.ended, ElementsAre (3));
    // The resetter is a local variable, so the handler must let go of it before the test returns.
    handler.setVoiceResetter (nullptr);
}

TEST_F (Envelope, AVoiceManagerEndsOnlyTheVoiceThatRendersAndOnlyBelowAHalf)
{
    Resetter resetter;
    handler.setVoiceResetter (&resetter);
    node.create<envelope::voice_manager>();
    node.getParameters().applyDefaults();

    set ("Kill Voice", 0.0);
    EXPECT_TRUE (resetter.ended.empty()) << "not prepared";

    node.prepare ({ 44100.0, 64, 1, &handler });
    set ("Kill Voice", 0.0);
    EXPECT_TRUE (resetter.ended.empty()) << "outside a voice";

    {
        const plyx::Types::PolyHandler::VoiceScope scope (handler, 7);

        // 1.0 and 0.5 leave the voice alone, while 0.49 and 0.0 each end it, which gives the two
        // entries expected below.
        for (const auto value : { 1.0, 0.5, 0.49, 0.0 })
            set ("Kill Voice", value);
    }

    EXPECT_THAT (resetter.ended, ElementsAre (7, 7));
    handler.setVoiceResetter (nullptr);
}

TEST_F (Envelope, TheSilentKillerEndsAReleasedVoiceOnItsFirstSilentBlock)
{
    Resetter resetter;
    handler.setVoiceResetter (&resetter);
    create<envelope::silent_killer<numPolyphonicVoices>> (44100.0, 64, 2);

    const auto render = [&] (float level)
    {
        const plyx::Types::PolyHandler::VoiceScope scope (handler, 3);
        auto block = test::silence (2, 64);
        // The level sits in one sample of the second channel, so the detector has to look beyond
        // the first channel and the first sample. The comparison that follows also checks that the
        // audio passes unchanged.
        block.setSample (1, 10, level);
        EXPECT_EQ (vexa::test::getLargestDifference (process (block), block), 0.0f);
    };

    {
        const plyx::Types::PolyHandler::VoiceScope scope (handler, 3);
        send (noteOn (60));
    }

    // Silence alone does not end a voice while its note is held.
    render (0.0f);
    EXPECT_TRUE (resetter.ended.empty()); // held

    {
        const plyx::Types::PolyHandler::VoiceScope scope (handler, 3);
        send (noteOff (60));
    }

    // 1.0e-4 is -80 dB and still counts as sound, while 10 to the power -4.5 is -90 dB and counts
    // as silence.
    render (1.0e-4f);
    EXPECT_TRUE (resetter.ended.empty());
    render (std::pow (10.0f, -4.5f));
    EXPECT_THAT (resetter.ended, ElementsAre (3));

    resetter.ended.clear();
    set ("Active", 0);
    render (0.0f);
    EXPECT_TRUE (resetter.ended.empty());

    // The threshold is kept, and the test keeps its own level.
    set ("Active", 1);
    set ("Threshold", -60);
    // -80 dB lies below the -60 dB just set, yet the voice goes on, which shows that the setting
    // does not move the level being tested.
    render (1.0e-4f);
    EXPECT_TRUE (resetter.ended.empty());
    handler.setVoiceResetter (nullptr);
}
} // namespace
} // namespace nodalis
