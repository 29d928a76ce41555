/*
 * Checks three envelope modulators by running them on single voices and comparing their output
 * with values computed by hand, often sample by sample. A test makes an envelope through the
 * fixture, sets attributes without notification, starts a voice with a key event, calculates
 * blocks and ends the voice with the matching key-up. Each calculated block moves the voice on, so
 * the order and length of the calls are part of what is expected. Later fixtures add table helpers
 * and envelopes that sit in a synthesiser's gain chain with modulators of their own. The expected
 * sample counts assume 44.1 kHz, where 10 ms is 441 samples.
 */
#include "modules/modulators/AhdsrEnvelope.h"
#include "modules/modulators/ModulatorFixture.h"
#include "modules/modulators/SimpleEnvelope.h"
#include "modules/modulators/TableEnvelope.h"
#include "support/MessageLoop.h"

#include <future>
#include <thread>

namespace vexa::test
{
namespace
{
using ::testing::Each;
using ::testing::FloatEq;

// Shares the start and stop sequences, so that the tests drive every envelope type through the
// same calls in the same order.
struct Envelopes : ModulatorFixture
{
    /** Starts a voice as a chain does: the event first, then the voice. */
    template <typename Envelope>
    static float start (Envelope& envelope, int note = 60, int voice = 0)
    {
        envelope.handleVexaEvent (noteOn (note));
        envelope.setLastStartedVoice (voice);
        // What the returned value means depends on the envelope. The simple and table envelopes
        // return the point before their first step, so a linear attack gives 0. The AHDSR envelope
        // returns a value that already counts as its first sample, so its next calculated sample
        // is the second.
        return envelope.startVoice (voice);
    }

    template <typename Envelope>
    static void stop (Envelope& envelope, int note = 60, int voice = 0)
    {
        // The key-up goes first here too. With monophonic envelopes the held keys decide whether
        // the envelope releases, so the note must match the one passed to start.
        envelope.handleVexaEvent (noteOff (note));
        envelope.stopVoice (voice);
    }
};

//==============================================================================
TEST_F (Envelopes, SimpleLinearAttackAndReleaseStepBySample)
{
    auto& envelope = make<SimpleEnvelope> (SimpleEnvelope::typeId);
    // A new envelope is expected to attack in 5 ms. That is 220.5 samples, a step of about
    // 0.004535.
    const auto step = 1.0f / (5.0f / 1000.0f * (float) sampleRate);

    EXPECT_EQ (start (envelope), 0.0f);
    const auto attack = calculate (envelope, 256);

    // Sample i has taken i + 1 steps. Index 219 is at about 0.9977, and index 220 would be at
    // 1.002, so the expected value is capped at 1.
    for (int i = 0; i < 256; ++i)
        ASSERT_NEAR (attack[(size_t) i], std::min (1.0f, (float) (i + 1) * step), 1.0e-5f) << i;

    EXPECT_THAT (calculate (envelope, 64), Each (1.0f));

    // The release step is fixed, so from 1 it takes the release time to the sample.
    stop (envelope);
    const auto release = calculate (envelope, 512);
    const auto releaseSamples = (int) std::ceil (10.0 / 1000.0 * sampleRate);
    // With 441 release samples the first one has already moved down by one step, to 1 - 1/441.
    // Index 439 must still be above 0, and index 440 must be exactly 0 and end the voice.
    EXPECT_NEAR (release[0], 1.0f - 1.0f / (float) releaseSamples, 1.0e-5f);
    EXPECT_GT (release[(size_t) releaseSamples - 2], 0.0f);
    EXPECT_EQ (release[(size_t) releaseSamples - 1], 0.0f);
    EXPECT_FALSE (envelope.isPlaying (0));
}

TEST_F (Envelopes, SimpleExponentialCurvesEndInTheirSetTimes)
{
    auto& envelope = make<SimpleEnvelope> (SimpleEnvelope::typeId);
    // Linear mode has to be switched off explicitly, as the envelope starts out with it on.
    envelope.setAttribute (SimpleEnvelope::LinearMode, 0.0f, juce::dontSendNotification);
    envelope.setAttribute (SimpleEnvelope::Attack, 10.0f, juce::dontSendNotification);
    envelope.setAttribute (SimpleEnvelope::Release, 10.0f, juce::dontSendNotification);

    // Calculates one sample at a time and returns how many it took until the condition held. The
    // limit on i only ends the loop when the value is never reached; the count of about 10000 then
    // fails the comparison.
    const auto reachesAt = [&] (auto condition)
    {
        for (int i = 0;; ++i)
            if (condition (calculate (envelope, 1)[0]) || i > 10000)
                return i + 1;
    };

    start (envelope);
    EXPECT_NEAR (reachesAt ([] (float value) { return value >= 1.0f; }), 441, 1);

    // The release ends where it passes the overshoot, a little before its set time.
    const auto r = 0.0001;
    stop (envelope);
    // The curve falls from 1 towards -r and would meet 0 after 441 samples. It is taken as
    // finished once it is down to r, where its distance to the target is 2r. With r = 0.0001 that
    // is 441 * 8.517 / 9.210, about 408 samples.
    EXPECT_NEAR (reachesAt ([] (float value) { return value <= 0.0f; }), 441.0 * std::log ((1 + r) / (2 * r)) / std::log ((1 + r) / r), 1);
    EXPECT_EQ (envelope.getStage (0), SimpleEnvelope::Stage::Idle);
}

TEST_F (Envelopes, SimpleWithoutAttackStartsAtOne)
{
    auto& envelope = make<SimpleEnvelope> (SimpleEnvelope::typeId);
    envelope.setAttribute (SimpleEnvelope::Attack, 0.0f, juce::dontSendNotification);

    // With no attack time there is no ramp to step through, so the start itself must already
    // return the full level.
    EXPECT_EQ (start (envelope), 1.0f);
    EXPECT_EQ (calculate (envelope, 1)[0], 1.0f);
}

TEST_F (Envelopes, SimpleMonophonicNoteRestartsFromWhereTheReleaseIs)
{
    auto& envelope = make<SimpleEnvelope> (SimpleEnvelope::typeId);
    envelope.setAttribute (EnvelopeModulator::Monophonic, 1.0f, juce::dontSendNotification);

    start (envelope);
    // 512 samples are more than the 220.5 of the attack, so the release below starts from 1. After
    // 100 of its 441 samples it is at about 0.77, well inside the range the two assertions ask
    // for.
    calculate (envelope, 512);
    stop (envelope);
    const auto released = calculate (envelope, 100).back();
    ASSERT_GT (released, 0.0f);
    ASSERT_LT (released, 1.0f);

    start (envelope, 62);
    // An attack that began again from 0 would give about 0.0045 here. A value above the released
    // one shows that the new note picks up the level it finds.
    EXPECT_GT (calculate (envelope, 1)[0], released);
}

TEST_F (Envelopes, SimpleRestoresLinearModeWhenItIsMissing)
{
    auto& envelope = make<SimpleEnvelope> (SimpleEnvelope::typeId);
    envelope.setAttribute (SimpleEnvelope::LinearMode, 0.0f, juce::dontSendNotification);
    envelope.setAttribute (SimpleEnvelope::Attack, 40.0f, juce::dontSendNotification);

    auto& copy = copyOf (envelope);
    EXPECT_EQ (copy.getAttribute (SimpleEnvelope::LinearMode), 0.0f);
    EXPECT_EQ (copy.getAttribute (SimpleEnvelope::Attack), 40.0f);

    auto state = envelope.exportAsValueTree();
    state.removeProperty ("LinearMode", nullptr);
    // The copy still has linear mode at 0 from the first restore. A missing property must
    // therefore set it to 1 and not leave the current value alone.
    copy.restoreFromValueTree (state);
    EXPECT_EQ (copy.getAttribute (SimpleEnvelope::LinearMode), 1.0f);
}

//==============================================================================
TEST_F (Envelopes, AhdsrAttackFollowsItsCurveSampleBySample)
{
    auto& envelope = make<AhdsrEnvelope> (AhdsrEnvelope::typeId);
    envelope.setAttribute (AhdsrEnvelope::AttackCurve, 0.5f, juce::dontSendNotification);
    envelope.setAttribute (AhdsrEnvelope::Attack, 10.0f, juce::dontSendNotification);
    envelope.setAttribute (AhdsrEnvelope::Sustain, -6.0f, juce::dontSendNotification);

    // The curve is an exponential scaled to run from 0 at n = 0 to 1 at n = 441. For a curve
    // setting of 0.5 its base is expected to be 1.2, so n = 1 gives about 0.00207 and n = 257
    // about 0.56.
    const auto c = 1.2f, numSamples = 441.0f;
    const auto expected = [=] (int n) { return (std::pow (c, (float) n / numSamples) - 1.0f) / (c - 1.0f); };

    EXPECT_NEAR (start (envelope), expected (1), 1.0e-5f);
    const auto values = calculate (envelope, 256);

    // The start has used up n = 1, so index 0 of the block is n = 2. The last index is n = 257,
    // still short of 441, which is why the stage is Attack afterwards.
    for (int i = 0; i < 256; ++i)
        ASSERT_NEAR (values[(size_t) i], expected (i + 2), 1.0e-4f) << i;

    EXPECT_EQ (envelope.getStage (0), AhdsrEnvelope::Stage::Attack);
}

TEST_F (Envelopes, AhdsrHoldsDecaysAndReleases)
{
    auto& envelope = make<AhdsrEnvelope> (AhdsrEnvelope::typeId);
    envelope.setAttribute (AhdsrEnvelope::Attack, 0.0f, juce::dontSendNotification);
    envelope.setAttribute (AhdsrEnvelope::Hold, 20.0f, juce::dontSendNotification);
    envelope.setAttribute (AhdsrEnvelope::Sustain, -6.0f, juce::dontSendNotification);
    envelope.setAttribute (AhdsrEnvelope::Decay, 50.0f, juce::dontSendNotification);

    // The hold lasts 882 samples, counted from the first.
    EXPECT_EQ (start (envelope), 1.0f);
    // The start counts as sample 1 and these 880 bring it to 881, all of them at 1. The next
    // sample is number 882 and must already lie below 1, because the decay has begun.
    const auto hold = calculate (envelope, 880);
    EXPECT_THAT (hold, Each (1.0f));
    EXPECT_LT (calculate (envelope, 1)[0], 1.0f);

    // The loop is limited to 20 blocks, 5120 samples, so an envelope that never reaches its
    // sustain fails the checks below instead of hanging the test. The decay of 50 ms needs 2205
    // samples.
    for (int i = 0; i < 20 && envelope.getStage (0) != AhdsrEnvelope::Stage::Sustain; ++i)
        calculate (envelope, 256);

    const auto sustain = juce::Decibels::decibelsToGain (-6.0f);
    // The attribute is in decibels but the output is a gain, so -6 dB has to appear as about
    // 0.501.
    EXPECT_THAT (calculate (envelope, 16), Each (FloatEq (sustain)));

    stop (envelope);

    // The release gets the same limit of 20 blocks, and the voice must have ended on its own
    // within it.
    for (int i = 0; i < 20 && envelope.isPlaying (0); ++i)
        calculate (envelope, 256);

    EXPECT_FALSE (envelope.isPlaying (0));
}

TEST_F (Envelopes, AhdsrRampsAChangedSustainOverOneBlock)
{
    auto& envelope = make<AhdsrEnvelope> (AhdsrEnvelope::typeId);
    envelope.setAttribute (AhdsrEnvelope::Attack, 0.0f, juce::dontSendNotification);
    envelope.setAttribute (AhdsrEnvelope::Hold, 0.0f, juce::dontSendNotification);
    envelope.setAttribute (AhdsrEnvelope::Sustain, -6.0f, juce::dontSendNotification);
    start (envelope);

    // The changed sustain is only ramped as tested here once the voice is in its sustain stage, so
    // the test first runs until it is there.
    for (int i = 0; i < 200 && envelope.getStage (0) != AhdsrEnvelope::Stage::Sustain; ++i)
        calculate (envelope, 256);

    calculate (envelope, 16);
    const auto from = juce::Decibels::decibelsToGain (-6.0f), to = juce::Decibels::decibelsToGain (-12.0f);
    envelope.setAttribute (AhdsrEnvelope::Sustain, -12.0f, juce::dontSendNotification);

    const auto ramp = calculate (envelope, 64);

    // The ramp spans whatever block length is asked for. Over 64 samples it starts exactly at the
    // old level, is halfway at index 32 with about 0.376, and stops one step short of the new
    // level. The next block then holds that level exactly.
    for (int i = 0; i < 64; ++i)
        ASSERT_NEAR (ramp[(size_t) i], from + (float) i * (to - from) / 64.0f, 1.0e-6f) << i;

    EXPECT_THAT (calculate (envelope, 8), Each (FloatEq (to)));
}

TEST_F (Envelopes, AhdsrLevelsInDecibelsAndItsDefaultsOnRestore)
{
    auto& envelope = make<AhdsrEnvelope> (AhdsrEnvelope::typeId);

    // Levels are limited when they are set. The attack level stops at -100 dB at the bottom but
    // may go above 0 dB, while the sustain is cut at 0 dB.
    envelope.setAttribute (AhdsrEnvelope::AttackLevel, -120.0f, juce::dontSendNotification);
    EXPECT_EQ (envelope.getAttribute (AhdsrEnvelope::AttackLevel), -100.0f);
    envelope.setAttribute (AhdsrEnvelope::AttackLevel, 6.0f, juce::dontSendNotification);
    EXPECT_NEAR (envelope.getAttribute (AhdsrEnvelope::AttackLevel), 6.0f, 1.0e-4f);
    envelope.setAttribute (AhdsrEnvelope::Sustain, 6.0f, juce::dontSendNotification);
    EXPECT_EQ (envelope.getAttribute (AhdsrEnvelope::Sustain), 0.0f);
    envelope.setAttribute (AhdsrEnvelope::EcoMode, 0.0f, juce::dontSendNotification);
    // Eco mode reads back as on even after it has been set to 0, so the attribute cannot be used
    // to switch it off.
    EXPECT_EQ (envelope.getAttribute (AhdsrEnvelope::EcoMode), 1.0f);

    auto state = envelope.exportAsValueTree();
    // These two values are taken out of the saved state to show what a restore puts in their
    // place: an attack of 0 and a curve of 1. They need not match a new envelope, whose display
    // shows an attack of 20.
    state.removeProperty ("Attack", nullptr);
    state.removeProperty ("AttackCurve", nullptr);

    auto& copy = make<AhdsrEnvelope> (AhdsrEnvelope::typeId);
    copy.restoreFromValueTree (state);
    EXPECT_EQ (copy.getAttribute (AhdsrEnvelope::Attack), 0.0f);
    EXPECT_EQ (copy.getAttribute (AhdsrEnvelope::AttackCurve), 1.0f);
    EXPECT_NEAR (copy.getAttribute (AhdsrEnvelope::AttackLevel), 6.0f, 1.0e-4f);
    // The display slots must follow a restore as well as a direct change of an attribute.
    EXPECT_EQ (copy.getDisplayValues()[AhdsrRingBufferProperties::Attack], 0.0f);
}

TEST_F (Envelopes, AhdsrSurvivesSaveAndRestoreSampleBySample)
{
    auto& envelope = make<AhdsrEnvelope> (AhdsrEnvelope::typeId);

    // All seven values differ from one another, so two settings exchanged on the way through the
    // saved state would bend the curve and show up in the comparison.
    for (const auto& [index, value] : { std::pair (AhdsrEnvelope::Attack, 3.0f), { AhdsrEnvelope::Hold, 2.0f }, { AhdsrEnvelope::Decay, 8.0f },
                                        { AhdsrEnvelope::Sustain, -9.0f }, { AhdsrEnvelope::Release, 5.0f },
                                        { AhdsrEnvelope::AttackCurve, 0.8f }, { AhdsrEnvelope::DecayCurve, 0.3f } })
        envelope.setAttribute (index, value, juce::dontSendNotification);

    auto& copy = copyOf (envelope);
    // Plays one whole note and joins both parts into one list. Attack, hold and decay take 13 ms,
    // about 573 samples, so 1024 reach the sustain, and 512 cover the release of about 220. Start
    // and stop are both included, so every stage is compared.
    const auto play = [] (AhdsrEnvelope& e)
    {
        start (e);
        auto values = calculate (e, 1024);
        stop (e);
        const auto release = calculate (e, 512);
        values.insert (values.end(), release.begin(), release.end());
        return values;
    };

    // The levels are stored in decibels, so they come back to within a rounding.
    const auto original = play (envelope), restored = play (copy);
    ASSERT_EQ (original.size(), restored.size());

    for (size_t i = 0; i < original.size(); ++i)
        ASSERT_NEAR (original[i], restored[i], 1.0e-5f) << i;
}

TEST_F (Envelopes, AhdsrMonophonicLegatoKeepsOneEnvelope)
{
    auto& envelope = make<AhdsrEnvelope> (AhdsrEnvelope::typeId);
    envelope.setAttribute (EnvelopeModulator::Monophonic, 1.0f, juce::dontSendNotification);
    // Without retrigger a further key must not restart the envelope. The attack of 50 ms, 2205
    // samples, keeps it rising during the whole check, so that carrying on can be told from
    // standing still.
    envelope.setAttribute (EnvelopeModulator::Retrigger, 0.0f, juce::dontSendNotification);
    envelope.setAttribute (AhdsrEnvelope::Attack, 50.0f, juce::dontSendNotification);

    start (envelope, 60, 0);
    const auto first = calculate (envelope, 256).back();

    // A second key held with the first continues the envelope.
    const auto second = start (envelope, 62, 1);
    // A restarted attack would return a value near 0. One just above the last sample shows that
    // voice 1 continues what voice 0 had begun.
    EXPECT_GT (second, first);

    stop (envelope, 60, 0);
    // Note 62 is still held, so letting go of the first key must not release the envelope. Only
    // the last key does that.
    EXPECT_NE (envelope.getStage (0), AhdsrEnvelope::Stage::Release);
    stop (envelope, 62, 1);
    EXPECT_EQ (envelope.getStage (0), AhdsrEnvelope::Stage::Release);
    // Voice 3 was never started. It counts as playing because a monophonic envelope has a single
    // state that answers for any voice index.
    EXPECT_TRUE (envelope.isPlaying (3));
}

TEST_F (Envelopes, AhdsrSkipsADisplaySlotWhileAnotherThreadChangesItsDisplay)
{
    auto& envelope = make<AhdsrEnvelope> (AhdsrEnvelope::typeId);
    auto& lock = envelope.getDisplayBuffer (0)->getDataLock();
    const auto shownAttack = [&] { return envelope.getDisplayValues()[AhdsrRingBufferProperties::Attack]; };

    // Two promises set the order between the threads. The first says that the writer holds the
    // lock, the second lets it go. Without the first, the attribute could be set before the lock
    // is taken and the display would not be blocked.
    std::promise<void> written, released;
    std::thread writer (
        [&]
        {
            const SpinReadWriteLock::ScopedWriteLock changing (lock);
            written.set_value();
            released.get_future().wait();
        });

    written.get_future().wait();
    // This call must not wait for the lock, as the writer only gives it up further down. The
    // checks until the join are expectations and not assertions, because returning early with a
    // thread still joinable would terminate the program.
    envelope.setAttribute (AhdsrEnvelope::Attack, 50.0f, juce::dontSendNotification);
    EXPECT_EQ (envelope.getAttribute (AhdsrEnvelope::Attack), 50.0f);
    // The display keeps the value of a new envelope, 20, although the attribute is already 50. The
    // slot is left out, not queued.
    EXPECT_EQ (shownAttack(), 20.0f) << "the setting itself is taken";

    released.set_value();
    writer.join();
    // The display catches up at the next change made while the lock is free.
    envelope.setAttribute (AhdsrEnvelope::Attack, 60.0f, juce::dontSendNotification);
    EXPECT_EQ (shownAttack(), 60.0f);

    {
        // The same lock held by the calling thread must not keep it from writing the slot.
        const SpinReadWriteLock::ScopedWriteLock ownChange (lock);
        envelope.setAttribute (AhdsrEnvelope::Attack, 70.0f, juce::dontSendNotification);
    }

    EXPECT_EQ (shownAttack(), 70.0f) << "the thread that changes the display may write its slots";
}

TEST_F (Envelopes, AhdsrTellsItsDisplayWhichSlotAnAttributeChanged)
{
    // Records the values of content change events and ignores the other types. The value of such
    // an event is the index of the display slot that changed.
    struct Listener : ComplexDataUIUpdaterBase::EventListener
    {
        void onComplexDataEvent (ComplexDataUIUpdaterBase::EventType type, juce::var value) override
        {
            if (type == ComplexDataUIUpdaterBase::EventType::ContentChange)
                changed.add ((int) value);
        }

        juce::Array<int> changed;
    };

    auto& envelope = make<AhdsrEnvelope> (AhdsrEnvelope::typeId);
    auto& updater = envelope.getDisplayBuffer (0)->getUpdater();
    Listener listener;
    updater.addEventListener (&listener);

    envelope.setAttribute (AhdsrEnvelope::Sustain, -6.0f, juce::dontSendNotification);
    // The wait allows for events that arrive through the message loop after the attribute has been
    // set. Taking the last entry accepts that more than one may come in.
    EXPECT_TRUE (pumpUntil ([&] { return ! listener.changed.isEmpty(); }, 10000));
    EXPECT_EQ (listener.changed.getLast(), (int) AhdsrRingBufferProperties::Sustain);

    // Clearing the list first keeps the event of the sustain from satisfying the second wait.
    listener.changed.clear();
    envelope.setAttribute (AhdsrEnvelope::Release, 80.0f, juce::dontSendNotification);
    EXPECT_TRUE (pumpUntil ([&] { return ! listener.changed.isEmpty(); }, 10000));
    EXPECT_EQ (listener.changed.getLast(), (int) AhdsrRingBufferProperties::Release);
    EXPECT_EQ (envelope.getDisplayValues()[AhdsrRingBufferProperties::Release], 80.0f);

    // The listener ends with this function, so it is taken off the updater before it goes.
    updater.removeEventListener (&listener);
}

TEST_F (Envelopes, AhdsrShowsItsSettingsInADisplayBufferLinkedInLater)
{
    // Stands for another module that owns one display buffer, so that the envelope can be linked
    // to a buffer it did not create.
    struct Holder : ProcessorWithSingleStaticExternalData
    {
        using ProcessorWithSingleStaticExternalData::ProcessorWithSingleStaticExternalData;
    } source (&controller, plyx::ExternalData::DataType::DisplayBuffer, 1);

    auto& envelope = make<AhdsrEnvelope> (AhdsrEnvelope::typeId);
    envelope.linkTo (plyx::ExternalData::DataType::DisplayBuffer, source, 0, 0);
    auto* shared = source.getDisplayBuffer (0);
    ASSERT_EQ (envelope.getDisplayBuffer (0), shared);
    // Linking must make the envelope the writer of the shared buffer and give the buffer the
    // property object of an AHDSR display. Otherwise its contents would not be laid out in the
    // envelope's slots.
    EXPECT_EQ (shared->getCurrentWriter(), static_cast<SimpleRingBuffer::WriterBase*> (&envelope));
    EXPECT_EQ (shared->getPropertyObject()->getTypeIndex(), SimpleRingBuffer::DisplayType::Ahdsr);

    envelope.setAttribute (AhdsrEnvelope::Release, 80.0f, juce::dontSendNotification);
    EXPECT_TRUE (pumpUntil (
        [&]
        {
            const juce::ScopedLock guard (shared->getReadBufferLock());
            const auto& values = shared->getReadBuffer();
            // The buffer holds one sample per slot. The size is compared first, so that the slot
            // is not read from a buffer that has not yet been resized.
            return values.getNumSamples() == AhdsrRingBufferProperties::numSlots
                   && values.getSample (0, AhdsrRingBufferProperties::Release) == 80.0f;
        },
        10000));
}

TEST_F (Envelopes, AhdsrUpdatesItsDisplayAboutThirtyTimesASecond)
{
    auto& envelope = make<AhdsrEnvelope> (AhdsrEnvelope::typeId);
    envelope.prepareToPlay (44100.0, 128);
    // 44100 / 128 is about 344.5 blocks a second. Divided by 30 that is 11.48, taken down to 11.
    EXPECT_EQ (envelope.getBlocksBetweenDisplayUpdates(), 11);
    envelope.prepareToPlay (44100.0, 8192);
    // Blocks of 8192 samples come only 5.4 times a second, which would give 0. The interval must
    // never fall below 1, so the display is updated with each block.
    EXPECT_EQ (envelope.getBlocksBetweenDisplayUpdates(), 1);
}

// Gives each test a new table envelope with short ways to set its attributes and to replace the
// points of one of its tables.
struct TableEnvelopes : Envelopes
{
    void set (int index, float value) { envelope.setAttribute (index, value, juce::dontSendNotification); }

    static void setPoints (Table& table, std::initializer_list<Table::GraphPoint> points)
    {
        juce::Array<Table::GraphPoint> list;

        for (const auto& point : points)
            list.add (point);

        table.setGraphPoints (list);
    }

    TableEnvelope& envelope = make<TableEnvelope> (TableEnvelope::typeId);
};

TEST_F (TableEnvelopes, RunsTheAttackTableOnceAndHoldsOne)
{
    set (TableEnvelope::Attack, 10.0f);
    // The table is read over 512 positions, so a 10 ms attack moves on by about 1.161 positions
    // per sample.
    const auto step = 512.0f / 441.0f;
    auto& attack = *envelope.getLookupTable (TableEnvelope::AttackTable);

    EXPECT_EQ (start (envelope), 0.0f);
    const auto values = calculate (envelope, 441);

    // The sample whose step reaches the end of the table is already the sustain.
    for (int i = 0; i < 439; ++i)
        ASSERT_NEAR (values[(size_t) i], attack.getInterpolatedValue ((float) (i + 1) * step / 512.0f), 1.0e-5f) << i;

    // This sample would be at position 510.8, but the step after it arrives at 512. The envelope
    // therefore gives 1 here already and changes to its sustain.
    EXPECT_EQ (values[439], 1.0f);
    EXPECT_EQ (envelope.getPhase (0), TableEnvelope::Phase::Sustain);
}

TEST_F (TableEnvelopes, ReleasesAlongItsTableFromWhereItWas)
{
    set (TableEnvelope::Attack, 10.0f);
    set (TableEnvelope::Release, 10.0f);
    start (envelope);
    // With the single sample below this makes 266 of 441 steps, about 0.603 on the straight attack
    // table. The voice is released in mid-attack on purpose, since only a level other than 1 shows
    // that the release is scaled.
    calculate (envelope, 265);

    const auto from = calculate (envelope, 1)[0];
    ASSERT_NEAR (from, 0.6f, 0.01f);
    stop (envelope);

    // The release table falls in a straight line from 1, scaled by the value where it began.
    const auto release = calculate (envelope, 441);

    // The release must not jump to the table's own start at 1. Halfway through, it should be at
    // about half of the 0.6 it began with. The tolerance is wider than for the attack.
    for (int i = 0; i < 440; ++i)
        ASSERT_NEAR (release[(size_t) i], from * (1.0f - (float) (i + 1) / 441.0f), 2.5e-3f) << i;

    EXPECT_EQ (release.back(), 0.0f);
    EXPECT_FALSE (envelope.isPlaying (0));
}

TEST_F (TableEnvelopes, ZeroTimesSkipTheirStage)
{
    set (TableEnvelope::Attack, 0.0f);
    set (TableEnvelope::Release, 0.0f);
    EXPECT_EQ (start (envelope), 1.0f);

    stop (envelope);
    // The release of 0 ms still needs one calculated sample, which is 0 and ends the voice.
    EXPECT_EQ (calculate (envelope, 1)[0], 0.0f);
    EXPECT_FALSE (envelope.isPlaying (0));
}

TEST_F (TableEnvelopes, AResetVoiceLeavesNothingOnTheMeter)
{
    set (TableEnvelope::Attack, 0.0f);
    start (envelope);
    calculate (envelope, 16);
    ASSERT_EQ (envelope.getOutputValue(), 1.0f);

    // The meter would keep showing the last calculated value of 1 if the reset cleared only the
    // voice.
    envelope.reset (0);
    EXPECT_EQ (envelope.getOutputValue(), 0.0f);
    EXPECT_FALSE (envelope.isPlaying (0));
}

TEST_F (TableEnvelopes, AnAttackThatEndsSilentGoesStraightIntoTheRelease)
{
    // The attack rises to 1 and falls back to 0 at its end. 1 ms is 44.1 samples, so the 45
    // calculated below go just past it. Holding the end value would keep a silent voice alive, so
    // the release follows without any key-up.
    setPoints (*envelope.getLookupTable (TableEnvelope::AttackTable), { { 0.0f, 0.0f }, { 0.5f, 1.0f }, { 1.0f, 0.0f } });
    set (TableEnvelope::Attack, 1.0f);
    start (envelope);
    calculate (envelope, 45);

    EXPECT_EQ (envelope.getPhase (0), TableEnvelope::Phase::Release);
}

TEST_F (TableEnvelopes, AMonophonicRetriggerGlidesBackToTheStart)
{
    set (EnvelopeModulator::Monophonic, 1.0f);
    set (TableEnvelope::Attack, 0.0f);
    start (envelope, 60);
    calculate (envelope, 16);

    // The attack is set only now, after the voice has reached 1 at once. It must not be 0 for the
    // second note, which would then skip its attack stage.
    set (TableEnvelope::Attack, 10.0f);
    EXPECT_FLOAT_EQ (start (envelope, 62), 0.995f);
    EXPECT_EQ (envelope.getPhase (0), TableEnvelope::Phase::RetriggerGlide);

    const auto glide = calculate (envelope, 200);
    // The glide falls by 0.005 per sample from 1. The start returns 0.995 and index 0 is 0.99, so
    // index 100 is 0.49 and index 198 reaches 0, after which the attack table begins.
    EXPECT_NEAR (glide[100], 0.99f - 0.005f * 100.0f, 1.0e-4f);
    EXPECT_NEAR (glide[198], 0.0f, 1.0e-4f);
    EXPECT_EQ (envelope.getPhase (0), TableEnvelope::Phase::Attack);

    // Without retrigger, another held key changes nothing.
    set (EnvelopeModulator::Retrigger, 0.0f);
    // 1000 samples are enough for the 441 of the attack, so the envelope rests in its sustain. A
    // retrigger by the next key would show up as a glide.
    calculate (envelope, 1000);
    start (envelope, 64);
    EXPECT_EQ (envelope.getPhase (0), TableEnvelope::Phase::Sustain);
}

TEST_F (TableEnvelopes, KeepsItsTimesAndTables)
{
    set (TableEnvelope::Attack, 33.0f);
    setPoints (*envelope.getLookupTable (TableEnvelope::ReleaseTable), { { 0.0f, 1.0f }, { 1.0f, 0.5f } });

    auto& copy = copyOf (envelope);
    EXPECT_EQ (copy.getAttribute (TableEnvelope::Attack), 33.0f);
    EXPECT_EQ (copy.getLookupTable (TableEnvelope::ReleaseTable)->exportPoints(),
               envelope.getLookupTable (TableEnvelope::ReleaseTable)->exportPoints());
    // Half of the 33 ms is 16.5, shown without its fraction. The text comes from the restored
    // attack time, so the copy's table must have learned it too.
    EXPECT_EQ (copy.getLookupTable (TableEnvelope::AttackTable)->getXValueText (0.5f), "16 ms");
}

/** The envelopes' internal chains, with a constant of half intensity in them: a factor of 0.5. */
struct EnvelopeChains : Envelopes
{
    template <typename Envelope>
    Envelope& addEnvelope (const juce::Identifier& type)
    {
        auto& envelope = addModule<Envelope> (synth.getGainChain(), type, "Envelope");
        // Preparing comes after the envelope is in the chain, so that it is included.
        prepare();
        return envelope;
    }

    void halve (Processor& chain)
    {
        // The cast to a reference throws if the child is not a chain, so a wrong index fails at
        // once.
        auto& constant = addModule<VoiceStartModulator> (dynamic_cast<Chain&> (chain), "Constant", "Half");
        constant.setIntensity (0.5f);
    }

    ModulatorSynth& synth = addModule<ModulatorSynth> (root, "SineSynth", "Sine");
};

TEST_F (EnvelopeChains, HalveTheAttackTime)
{
    auto& simple = addEnvelope<SimpleEnvelope> (SimpleEnvelope::typeId);
    simple.setAttribute (SimpleEnvelope::Attack, 10.0f, juce::dontSendNotification);
    halve (*simple.getChildProcessor (0));

    start (simple);
    const auto values = calculate (simple, 256);
    // The 10 ms become 5 ms, 220.5 samples. The 220th sample is at about 0.998 and the 222nd has
    // arrived at 1. Without the factor the attack would only be about halfway there.
    EXPECT_LT (values[219], 1.0f);
    EXPECT_EQ (values[221], 1.0f);
}

TEST_F (EnvelopeChains, ScaleTheAhdsrTimesAndLevels)
{
    auto& ahdsr = addEnvelope<AhdsrEnvelope> (AhdsrEnvelope::typeId);
    ahdsr.setAttribute (AhdsrEnvelope::Attack, 0.0f, juce::dontSendNotification);
    ahdsr.setAttribute (AhdsrEnvelope::Hold, 0.0f, juce::dontSendNotification);
    halve (*ahdsr.getChildProcessor (AhdsrEnvelope::AttackLevelChain));
    halve (*ahdsr.getChildProcessor (AhdsrEnvelope::SustainLevelChain));

    // With no attack and no hold the voice starts at its attack level, here halved to 0.5.
    EXPECT_FLOAT_EQ (start (ahdsr), 0.5f);

    for (int i = 0; i < 200 && ahdsr.getStage (0) != AhdsrEnvelope::Stage::Sustain; ++i)
        calculate (ahdsr, 256);

    // The sustain has a chain of its own. It needs the second constant to settle at 0.5 as well.
    EXPECT_THAT (calculate (ahdsr, 8), Each (FloatEq (0.5f)));
}

TEST_F (EnvelopeChains, SkipTheTableAttackBelowTheSmallestFactor)
{
    auto& table = addEnvelope<TableEnvelope> (TableEnvelope::typeId);
    auto& constant = addModule<VoiceStartModulator> (*dynamic_cast<Chain*> (table.getChildProcessor (0)), "Constant", "Nothing");
    // At full intensity the constant shrinks the attack time so far that the envelope leaves the
    // attack out, starting at 1 in its sustain.
    constant.setIntensity (1.0f);

    EXPECT_EQ (start (table), 1.0f);
    EXPECT_EQ (table.getPhase (0), TableEnvelope::Phase::Sustain);
}

/** A plotter connected to an envelope receives what it calculates for the voice started last, and nothing of the others. */
TEST_F (Envelopes, FeedTheirPlotterTheVoiceStartedLast)
{
    const auto check = [&] (auto& envelope)
    {
        const auto type = envelope.getType().toString();
        RecordingPlotter plotter;
        envelope.setPlotter (&plotter);

        start (envelope, 60, 1);
        const auto played = calculate (envelope, 256, 1);
        EXPECT_EQ (plotter.values, played) << type;
        // Two silent lists would also be equal, so the comparison above only means something if
        // the voice has sounded.
        EXPECT_GT (*std::max_element (played.begin(), played.end()), 0.0f) << type;

        start (envelope, 64, 2);
        calculate (envelope, 256, 1);
        // This has to be an assertion, because the comparison below starts 256 values into the
        // list.
        ASSERT_EQ (plotter.values.size(), 256u) << type << ": voice 1 is no longer the last started";

        const auto latest = calculate (envelope, 128, 2);
        EXPECT_EQ (std::vector (plotter.values.begin() + 256, plotter.values.end()), latest) << type;

        // The plotter is local to this call and must be disconnected before it goes. A further
        // block then leaves the count at 256 + 128 = 384.
        envelope.setPlotter (nullptr);
        calculate (envelope, 128, 2);
        EXPECT_EQ (plotter.values.size(), 384u) << type;
    };

    check (make<SimpleEnvelope> (SimpleEnvelope::typeId));
    check (make<AhdsrEnvelope> (AhdsrEnvelope::typeId));
    check (make<TableEnvelope> (TableEnvelope::typeId));
}
} // namespace
} // namespace vexa::test
