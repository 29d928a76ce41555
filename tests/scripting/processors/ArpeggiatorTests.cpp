/*
 * Plays keys into an arpeggiator that sits in a test controller's master chain, and compares the
 * notes that come out with expected numbers, channels and sample positions. The fixture owns the
 * clock: renderUntil feeds keys into its first block, renders whole blocks, gathers the notes
 * passed on into one list and moves the block start along. Tests change parameters, often let an
 * empty block pass, clear the list, press keys and then look at the note-ons and their note-offs.
 * Positions are counted from the fixture's construction, so a test notes the block start first and
 * measures from there.
 */
#include "core/controller/CustomKeyboardState.h"
#include "core/controller/automation/MPEData.h"
#include "core/controller/automation/MidiControllerAutomationHandler.h"
#include "core/processors/midi/MidiProcessorChain.h"
#include "core/processors/registry/FactoryType.h"
#include "core/processors/synths/ModulatorSynthChain.h"
#include "core/support/TestController.h"
#include "data/SliderPackData.h"
#include "scripting/content/components/ScriptSliderPack.h"
#include "scripting/processors/Arpeggiator.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <set>

namespace vexa::test
{
namespace
{
// The step lengths expected below follow from this rate: 5512.5 samples are a sixteenth, and the
// tests write 5513 where they need a whole number that is not too short.
constexpr double sampleRate = 44100.0;
// Time moves in whole blocks of this size, so keys start on multiples of it, and it is subtracted
// wherever a note's length is checked.
constexpr int blockSize = 64;

/** An arpeggiator in the master chain, fed and read block by block as the controller renders. */
struct Arp : testing::Test
{
    Arp()
    {
        // The script processors are registered before the chain's factory is asked for the
        // arpeggiator by its type id.
        registerScriptProcessors (controller);
        controller.setBufferSpecifications (sampleRate, blockSize);

        auto& chain = controller.getMainSynthChain()->getMidiProcessorChain();
        auto* factory = chain.getFactoryType();
        auto created = factory->createProcessor (factory->getProcessorTypeIndex (Arpeggiator::typeId), "Arp");
        // The chain takes over the processor and arp merely points at it, so the pointer is good
        // as long as the processor stays in that chain.
        arp = dynamic_cast<Arpeggiator*> (chain.getHandler()->add (std::move (created), nullptr));

        // The arpeggiator's first reset asks for an all-notes-off, which empties the first block.
        renderUntil (blockSize);
        // One block has gone by at this point: a test body begins with blockStart at 64 and an
        // empty list.
        played.clear();
    }

    void set (const char* parameter, float value)
    {
        arp->setAttribute (arp->getParameterIndexForIdentifier (parameter), value, juce::sendNotificationSync);
    }

    /** Renders whole blocks until the sample, the events going into the first one. What the master chain passes on is
        noted as "on60@0" and "off60@4134", in samples since the test began.
    */
    void renderUntil (int sample, const std::vector<VexaEvent>& input = {})
    {
        // The sample is an absolute position, and a block is rendered if it ends there or before.
        // From 64 with a target of 200, the blocks at 64 and 128 are rendered, and the one at 192
        // is not, as it would end at 256. With input, the target must lie at least one block
        // ahead, or the loop body never runs and the events go nowhere.
        for (auto first = true; blockStart + blockSize <= sample; first = false)
        {
            juce::AudioBuffer<float> audio (2, blockSize);
            audio.clear();
            juce::MidiBuffer midi;

            // What is played on the keyboard starts the block.
            if (first)
                for (const auto& event : input)
                    controller.getKeyboardState().injectMessage (event.toMidiMessage());

            controller.renderBlock (audio, midi);

            // Read after every block, because the timestamps count from the start of the block
            // just rendered; blockStart is added here and moves on afterwards. Ignored events are
            // those that a processor has consumed.
            for (const auto& event : controller.getMainSynthChain()->getEventBuffer())
                if (! event.isIgnored() && (event.isNoteOn() || event.isNoteOff()))
                    played.push_back ({ event.isNoteOn(), event.getNoteNumber(), blockStart + event.getTimestamp(), event.getChannel() });

            blockStart += blockSize;
        }
    }

    struct Played
    {
        bool on;
        int note, sample, channel;
    };

    std::vector<Played> noteOns() const
    {
        std::vector<Played> ons;
        std::copy_if (played.begin(), played.end(), std::back_inserter (ons), [] (const Played& p) { return p.on; });
        return ons;
    }

    /** Where the note-off of the note-on at the index lies, or -1. */
    int findNoteOff (size_t onIndex) const
    {
        // The index counts note-ons alone, in the order in which noteOns() lists them.
        const auto on = noteOns()[onIndex];

        // Matches by note number and a later sample, not by channel, so a note-off on the very
        // sample of its note-on does not count. The first match wins, which is right as long as
        // the same number is not sounding twice.
        for (const auto& p : played)
            if (! p.on && p.note == on.note && p.sample > on.sample)
                return p.sample;

        return -1;
    }

    static VexaEvent note (bool on, int number, int channel = 1)
    {
        return { on ? VexaEvent::Type::NoteOn : VexaEvent::Type::NoteOff, number, on ? 100 : 0, channel };
    }

    TestController controller;
    Arpeggiator* arp = nullptr;
    std::vector<Played> played;
    int blockStart = 0;
};

TEST_F (Arp, UpOverAnOctavePlaysEachNoteOnASixteenthAndHoldsItThreeQuarters)
{
    set ("OctaveRange", 1.0f);
    const auto start = blockStart;
    // The twelfth note begins 11 * 5512.5 = 60637.5 samples in; thirteen steps leave room for its
    // note-off too.
    renderUntil (start + 13 * 5513, { note (true, 60), note (true, 64), note (true, 67) });

    const auto ons = noteOns();
    ASSERT_GE (ons.size(), 12u);
    // The three keys, then the same three 12 semitones higher; i % 6 below goes through them
    // twice.
    const std::array<int, 6> expected { 60, 64, 67, 72, 76, 79 };

    // 120 BPM: a sixteenth is 0.125 s, 5512.5 samples; 75 % of it is 4134 samples. Each step restarts the timer from
    // the sample of its tick. A delay that the Synth object is given on the audio thread counts less the block's length.
    EXPECT_EQ (ons[0].sample, start);

    for (size_t i = 0; i < 12; ++i)
    {
        EXPECT_EQ (ons[i].note, expected[i % 6]) << i;
        // That is 4134 - 64 = 4070 samples from note-on to note-off.
        EXPECT_EQ (findNoteOff (i) - ons[i].sample, 4134 - blockSize) << i;
        EXPECT_EQ (ons[i].channel, 1);

        if (i > 0)
        {
            // A step cannot begin on half a sample, so the distance may be 5512 or 5513.
            EXPECT_NEAR (ons[i].sample - ons[i - 1].sample, 5512.5, 1.0) << i;
        }
    }

    // Were the keys let through, 64 and 67 would show up at the start. The second step is due
    // after 5512 samples, so within the first 4000 just the 60 of the first step may sound.
    EXPECT_TRUE (std::none_of (played.begin(), played.end(), [&] (const Played& p) { return p.sample < start + 4000 && p.on && p.note != 60; }))
        << "the keys themselves are consumed";
}

TEST_F (Arp, AShuffleLengthensEveryOtherStepAndShortensTheNext)
{
    // The steps are then 6890.6 and 4134.4 samples long in turn. Two of them add up to 11025, two
    // plain sixteenths, so every second note stays on the grid.
    set ("Shuffle", 0.5f);
    const auto start = blockStart;
    renderUntil (start + 5 * 5513, { note (true, 60), note (true, 64) });

    const auto ons = noteOns();
    ASSERT_GE (ons.size(), 5u);

    // Half the amount, a quarter of a sixteenth, goes to the first step and comes off the second.
    for (size_t i = 1; i < 5; ++i)
        EXPECT_NEAR (ons[i].sample - ons[i - 1].sample, i % 2 == 1 ? 5512.5 * 1.25 : 5512.5 * 0.75, 1.0) << i;
}

TEST_F (Arp, DirectionsAndOctaves)
{
    struct Case
    {
        const char* name;
        float direction, octaves;
        std::vector<int> keys, expected;
    };

    // Each case begins on 60, the first key pressed, and the direction shows from the second note
    // on. The turning points of the two mixed directions sound once, not twice. An octave range of
    // -1 plays the keys and then the same keys 12 semitones lower.
    const std::vector<Case> cases {
        { "Up-Down", 3.0f, 0.0f, { 60, 64, 67 }, { 60, 64, 67, 64, 60, 64, 67 } },
        { "Down-Up", 4.0f, 0.0f, { 60, 64, 67 }, { 60, 67, 64, 60, 64, 67, 64 } },
        { "Down", 2.0f, 0.0f, { 60, 64, 67 }, { 60, 67, 64, 60, 67 } },
        { "octave -1", 1.0f, -1.0f, { 60, 64 }, { 60, 64, 48, 52, 60, 64 } },
    };

    for (const auto& c : cases)
    {
        // All cases share one arpeggiator, so the position that the last one reached must not
        // carry over into the next.
        set ("Reset", 1.0f);
        set ("Direction", c.direction);
        set ("OctaveRange", c.octaves);
        played.clear();

        std::vector<VexaEvent> keys;

        for (auto key : c.keys)
            keys.push_back (note (true, key));

        // A block without keys lets the parameter changes take effect before the first key
        // arrives, and what it plays is thrown away.
        renderUntil (blockStart + blockSize);
        played.clear();
        const auto start = blockStart;
        renderUntil (start + blockSize, keys);
        // Stops between the last expected note and the one after it. With seven notes, the last is
        // due at 6 * 5512.5 = 33075 samples; 6 * 5513 + 64 = 33142 samples hold 517 whole blocks,
        // or 33088 samples, which just take it in, while the next is due at 38587.5.
        renderUntil (start + (int) (c.expected.size() - 1) * 5513 + blockSize);

        std::vector<int> ons;

        for (const auto& on : noteOns())
            ons.push_back (on.note);

        EXPECT_EQ (ons, c.expected) << c.name;

        // The keys go up one block apart, so the arpeggiator also sees the states in which some
        // are still down.
        for (auto key : c.keys)
            renderUntil (blockStart + blockSize, { note (false, key) });

        // Two steps may pass before the list is cleared, so a note that was still under way does
        // not count; the two steps after that must be silent.
        renderUntil (blockStart + 2 * 5513);
        played.clear();
        renderUntil (blockStart + 2 * 5513);
        EXPECT_TRUE (noteOns().empty()) << c.name << ": releasing every key stops it";
    }
}

TEST_F (Arp, ItsParametersAreTheControlsThatTheyName)
{
    EXPECT_EQ (arp->getNumParameters(), 16);

    // Parameter name first, then the name of the control behind it; the two need not be equal.
    const std::array<std::pair<const char*, const char*>, 4> named { {
        { "InputChannel", "ChannelSelector" },
        { "OutputChannel", "OutputChannelSelector" },
        { "MPEStartChannel", "MPEStartChannel" },
        { "Hold", "Hold" },
    } };

    for (const auto& [parameter, component] : named)
    {
        const auto index = arp->getParameterIndexForIdentifier (parameter);
        ASSERT_GE (index, 12) << parameter;
        EXPECT_EQ (arp->getIdentifierForParameterIndex (index).toString(), parameter);
        arp->setAttribute (index, 3.0f, juce::sendNotificationSync);
        EXPECT_EQ ((double) arp->getScriptingContent()->getComponentByName (component)->getValue(), 3.0) << parameter;
        EXPECT_EQ (arp->getAttribute (index), 3.0f) << parameter;
        // Puts the control back before the channels are tried out below. The juce::String makes
        // this a comparison of the text, where two plain char pointers would be compared by
        // address.
        arp->setAttribute (index, parameter == juce::String ("Hold") ? 0.0f : 1.0f, juce::sendNotificationSync);
    }

    // Input channel 3: a key on channel 2 passes untouched, one on channel 3 is arpeggiated.
    set ("InputChannel", 4.0f);
    // The channel selectors count one above the channel: 4 stands for channel 3 here, as 2 stands
    // for channel 1 in the last test and an output value of 3 for channel 2.
    renderUntil (blockStart + blockSize);
    played.clear();
    renderUntil (blockStart + blockSize, { note (true, 50, 2) });
    ASSERT_EQ (noteOns().size(), 1u);
    EXPECT_EQ (noteOns()[0].channel, 2);

    renderUntil (blockStart + blockSize, { note (true, 62, 3) });
    // The 50 from before and the arpeggio's first step. A key that also passed by itself would
    // make it three.
    ASSERT_EQ (noteOns().size(), 2u);
    EXPECT_EQ (noteOns()[1].note, 62);
    EXPECT_EQ (noteOns()[1].channel, 3);
    EXPECT_TRUE (played.back().on) << "the key's own note-on is consumed, and the arpeggio's note-off comes later";
}

TEST_F (Arp, RestoresTwiceWithoutGrowing)
{
    // Both differ from the initial state, which is four steps and upwards, so a restore that fell
    // back to it would be noticed.
    set ("NumSteps", 8.0f);
    set ("Direction", 5.0f);
    const auto numComponents = arp->getScriptingContent()->getNumComponents();
    const auto state = arp->exportAsValueTree();
    arp->restoreFromValueTree (state);
    // The second restore is the point: if restoring built the controls anew without dropping the
    // old ones, their number would rise here.
    arp->restoreFromValueTree (state);

    EXPECT_EQ (arp->getScriptingContent()->getNumComponents(), numComponents);
    EXPECT_EQ (arp->getNumParameters(), 16);
    EXPECT_EQ (arp->getAttribute (arp->getParameterIndexForIdentifier ("NumSteps")), 8.0f);
    EXPECT_EQ (arp->getAttribute (arp->getParameterIndexForIdentifier ("Direction")), 5.0f);

    auto* pack = dynamic_cast<ScriptSliderPack*> (arp->getScriptingContent()->getComponentByName ("LengthSliderPack").get());
    ASSERT_NE (pack, nullptr);
    // The pack has one slider per step, so its size must follow NumSteps.
    EXPECT_EQ (pack->getSliderPack (0)->getNumSliders(), 8) << "the step count reached the packs again";
}

TEST_F (Arp, ASingleTiedKeySoundsOnceUntilARest)
{
    auto* pack = dynamic_cast<ScriptSliderPack*> (arp->getScriptingContent()->getComponentByName ("LengthSliderPack").get());
    auto& lengths = *pack->getSliderPack (0);

    // Gives the lengths 100, 100, 100 and 0: a full length ties a step to the next one, and zero
    // makes it a rest.
    for (int i = 0; i < 4; ++i)
        lengths.setValue (i, i == 3 ? 0.0f : 100.0f);

    const auto start = blockStart;
    renderUntil (start + 8 * 5513, { note (true, 60) });

    // Steps 0 to 2 are tied and step 3 is a rest: one note, which ends after step 2's length; then again at step 4.
    const auto ons = noteOns();
    ASSERT_GE (ons.size(), 2u);
    EXPECT_NEAR (ons[0].sample - start, 0, 1);
    // The second note waits for the rest to pass, 4 * 5512.5 = 22050 samples from the start. The
    // tolerance is wider than for a single step because every step in between may be rounded.
    EXPECT_NEAR (ons[1].sample - start, 4 * 5512.5, 3);
    // Three steps less one block: 3 * 5512 - 64 = 16472 samples. A note-off at about a third of
    // that would mean that the first tie did not hold.
    EXPECT_NEAR (findNoteOff (0) - start, 3 * 5512 - blockSize, 2);
}

TEST_F (Arp, ChordsPlayEveryKeyOnEachStepAndALateKeyJoinsTheFirstChord)
{
    set ("Direction", 6.0f);
    renderUntil (blockStart + blockSize);
    played.clear();
    const auto start = blockStart;

    // The second key comes in the next block, 1.5 ms later: it joins the chord that the first one began.
    renderUntil (start + blockSize, { note (true, 60) });
    renderUntil (start + 2 * blockSize, { note (true, 64) });
    renderUntil (start + 2 * 5513 + blockSize);

    std::vector<std::pair<int, int>> ons;

    // Turns a position into a step number; the 100 samples added absorb rounding. The late key at
    // 64 gives 164 / 5512 = 0, the second step at 5512 gives 1 and the third at 11025 gives 2.
    for (const auto& on : noteOns())
        ons.emplace_back (on.note, (on.sample - start + 100) / 5512);

    EXPECT_EQ (ons, (std::vector<std::pair<int, int>> { { 60, 0 }, { 64, 0 }, { 60, 1 }, { 64, 1 }, { 60, 2 }, { 64, 2 } }));
}

TEST_F (Arp, AnOutputChannelLetsTheKeysPassAndPlaysThere)
{
    set ("OutputChannel", 3.0f);
    renderUntil (blockStart + blockSize);
    played.clear();

    // Long enough for two steps of the arpeggio: with the two keys that pass, that makes the four
    // note-ons looked at below.
    renderUntil (blockStart + 5513 + blockSize, { note (true, 60), note (true, 64) });
    const auto ons = noteOns();
    ASSERT_GE (ons.size(), 4u);

    // The keys themselves on channel 1, then the arpeggio on channel 2.
    EXPECT_EQ (ons[0].channel, 1);
    EXPECT_EQ (ons[1].channel, 1);
    EXPECT_EQ (ons[2].channel, 2);
    EXPECT_EQ (ons[3].channel, 2);
}

TEST_F (Arp, StepsWalkByTheStrideAndStartAgainAfterTheStepReset)
{
    auto* pack = dynamic_cast<ScriptSliderPack*> (arp->getScriptingContent()->getComponentByName ("SemiToneSliderPack").get());
    auto& semitones = *pack->getSliderPack (0);

    // Raises step i by i semitones, so with the one key 60 each note tells which step played it:
    // 62 is step 2.
    for (int i = 0; i < 4; ++i)
        semitones.setValue (i, (float) i);

    // A stride of -1 wraps from step 0 to step 3 and walks down. A step reset of 3 returns to step
    // 0 after three steps, so 63 is not heard; with 0 all four steps are played.
    for (const auto& [stride, stepReset, expected] :
         { std::tuple { 1.0f, 0.0f, std::vector<int> { 60, 61, 62, 63, 60, 61 } }, { -1.0f, 0.0f, std::vector<int> { 60, 63, 62, 61, 60, 63 } },
           { 1.0f, 3.0f, std::vector<int> { 60, 61, 62, 60, 61, 62 } } })
    {
        set ("Reset", 1.0f);
        set ("Stride", stride);
        set ("StepReset", stepReset);
        renderUntil (blockStart + blockSize);
        played.clear();

        const auto start = blockStart;
        renderUntil (start + 5 * 5513 + blockSize, { note (true, 60) });

        std::vector<int> notes;

        for (const auto& on : noteOns())
            notes.push_back (on.note);

        EXPECT_EQ (notes, expected) << stride << " " << stepReset;
        // The key goes up before the next case resets the arpeggiator and presses it again.
        renderUntil (blockStart + blockSize, { note (false, 60) });
    }
}
TEST_F (Arp, RandomNeverRepeatsAPositionOnceThreeKeysAreHeld)
{
    // With no octaves added, a repeated note number is a repeated position.
    for (const auto& [keys, mayRepeat] : { std::pair { std::vector<int> { 60, 64, 67 }, false }, { std::vector<int> { 60, 64 }, true } })
    {
        set ("Reset", 1.0f);
        set ("Direction", 5.0f);
        renderUntil (blockStart + blockSize);
        played.clear();

        std::vector<VexaEvent> pressed;

        for (auto key : keys)
            pressed.push_back (note (true, key));

        // The order is random, so the run has to be long: in about forty steps every key must turn
        // up, and two keys must repeat at least once.
        renderUntil (blockStart + 40 * 5513, pressed);
        const auto ons = noteOns();
        ASSERT_GE (ons.size(), 39u);
        std::set<int> heard;
        auto repeats = 0;

        for (size_t i = 0; i < ons.size(); ++i)
        {
            heard.insert (ons[i].note);
            EXPECT_TRUE (std::find (keys.begin(), keys.end(), ons[i].note) != keys.end()) << ons[i].note;

            if (i > 0 && ons[i].note == ons[i - 1].note)
                ++repeats;
        }

        // Each note heard was checked to be one of the keys, so equal counts mean that none was
        // left out.
        EXPECT_EQ (heard.size(), keys.size());

        if (mayRepeat)
            EXPECT_GT (repeats, 0) << "two keys draw freely, so 39 steps repeat one";
        else
            EXPECT_EQ (repeats, 0);

        for (auto key : keys)
            renderUntil (blockStart + blockSize, { note (false, key) });
    }
}

TEST_F (Arp, HoldKeepsReleasedKeysUntilItIsSwitchedOff)
{
    set ("Hold", 1.0f);
    renderUntil (blockStart + blockSize);
    played.clear();

    // 60 is released under hold and 64 stays down: switching hold off drops 60 alone.
    renderUntil (blockStart + blockSize, { note (true, 60), note (true, 64) });
    renderUntil (blockStart + blockSize, { note (false, 60) });
    renderUntil (blockStart + 4 * 5513);

    std::vector<int> notes;

    for (const auto& on : noteOns())
        notes.push_back (on.note);

    // A fifth step may have begun by now, so the list is cut to four. Were there fewer, the added
    // zeros would fail the comparison.
    notes.resize (4);
    EXPECT_EQ (notes, (std::vector<int> { 60, 64, 60, 64 })) << "the released key keeps playing";

    set ("Hold", 0.0f);
    played.clear();
    renderUntil (blockStart + 4 * 5513);
    notes.clear();

    for (const auto& on : noteOns())
        notes.push_back (on.note);

    ASSERT_GE (notes.size(), 3u);
    EXPECT_TRUE (std::all_of (notes.begin(), notes.end(), [] (int n) { return n == 64; })) << notes.front();

    // Releasing the last key with hold off stops the arpeggio.
    renderUntil (blockStart + blockSize, { note (false, 64) });
    // The block with the release may still hold a note, so the list is cleared after it.
    played.clear();
    renderUntil (blockStart + 3 * 5513);
    EXPECT_TRUE (noteOns().empty());

    // Hold on, every key released, hold off: nothing is left, and it stops.
    set ("Hold", 1.0f);
    renderUntil (blockStart + blockSize, { note (true, 60) });
    renderUntil (blockStart + blockSize, { note (false, 60) });
    // Hold keeps 60 going with no key down, so switching it off below has a running arpeggio to
    // stop.
    renderUntil (blockStart + 2 * 5513);
    set ("Hold", 0.0f);
    // One step is granted for what is already under way when hold goes off; the three steps after
    // it must be silent.
    renderUntil (blockStart + 5513 + blockSize);
    played.clear();
    renderUntil (blockStart + 3 * 5513);
    EXPECT_TRUE (noteOns().empty());
}

TEST_F (Arp, LeavingTheBypassForgetsTheKeysThatWereHeld)
{
    renderUntil (blockStart + blockSize, { note (true, 60), note (true, 64) });
    renderUntil (blockStart + 2 * 5513);
    ASSERT_FALSE (noteOns().empty());

    // The keys are released while the processor is bypassed, so their note-offs never reach it.
    arp->setBypassed (true, juce::sendNotificationSync);
    renderUntil (blockStart + blockSize, { note (false, 60), note (false, 64) });
    renderUntil (blockStart + 5513);
    arp->setBypassed (false, juce::sendNotificationSync);
    played.clear();

    // An arpeggiator that still had 60 and 64 on its list would play on here, as it never saw them
    // go up.
    renderUntil (blockStart + 4 * 5513);
    // The message is built only if the check fails, so front() is not called on an empty list.
    EXPECT_TRUE (noteOns().empty()) << noteOns().front().note;

    // Pressed again, a key plays from the start.
    renderUntil (blockStart + blockSize, { note (true, 67) });
    ASSERT_FALSE (noteOns().empty());
    EXPECT_EQ (noteOns().front().note, 67);
}

TEST_F (Arp, MpeKeepsEachKeysChannelAndSendsItsExpression)
{
    arp->mpeModeChanged (true);
    set ("MPEStartChannel", 5.0f);
    renderUntil (blockStart + blockSize);
    played.clear();

    // Channel 1 and 5 to 16 are arpeggiated, on their own channels; channel 3 passes untouched.
    renderUntil (blockStart + blockSize, { note (true, 50, 3), note (true, 60, 1), note (true, 64, 6) });

    std::vector<std::tuple<bool, int, int>> events;
    // Channel, kind and value. The kind is the controller number, or -1 for the pitch wheel and -2
    // for aftertouch, so one list keeps the order of all three.
    std::vector<std::tuple<int, int, int>> expression;

    // Read straight from the chain, since the fixture's list keeps notes alone. The buffer covers
    // the last block, and just one was rendered.
    for (const auto& e : controller.getMainSynthChain()->getEventBuffer())
    {
        if (e.isIgnored())
            continue;

        if (e.isNoteOn())
            events.emplace_back (true, e.getNoteNumber(), e.getChannel());
        else if (e.isController())
            expression.emplace_back (e.getChannel(), e.getControllerNumber(), e.getControllerValue());
        else if (e.isPitchWheel())
            expression.emplace_back (e.getChannel(), -1, e.getPitchWheelValue());
        else if (e.isAftertouch())
            expression.emplace_back (e.getChannel(), -2, e.getControllerValue());
    }

    // The 50 passes and the first step plays 60; the 64 on channel 6 is held and waits for the
    // second step.
    EXPECT_EQ (events, (std::vector<std::tuple<bool, int, int>> { { true, 50, 3 }, { true, 60, 1 } }));
    // No expression has come in yet, so the first note gets neutral values: slide 64, bend 8192,
    // the middle of the 14-bit range, and no pressure.
    EXPECT_EQ (expression, (std::vector<std::tuple<int, int, int>> { { 1, 74, 64 }, { 1, -1, 8192 }, { 1, -2, 0 } }));

    // A key's slide, bend and pressure follow its next note on its channel.
    std::vector<VexaEvent> moves { { VexaEvent::Type::Controller, 74, 100, 6 },
                                   { VexaEvent::Type::PitchBend, 0, 80, 6 },
                                   { VexaEvent::Type::Aftertouch, 33, 0, 6 } };
    renderUntil (blockStart + blockSize, moves);
    played.clear();
    expression.clear();

    // Goes block by block because the buffer shows one block at a time; a single call for the
    // whole step would leave the last block's events alone. The step's length takes in the second
    // note and ends before the third.
    for (auto sample = blockStart + 5513; blockStart < sample;)
    {
        renderUntil (blockStart + blockSize);

        for (const auto& e : controller.getMainSynthChain()->getEventBuffer())
        {
            if (e.isIgnored() || e.getChannel() != 6)
                continue;

            if (e.isController())
                expression.emplace_back (e.getChannel(), e.getControllerNumber(), e.getControllerValue());
            else if (e.isPitchWheel())
                expression.emplace_back (e.getChannel(), -1, e.getPitchWheelValue());
            else if (e.isAftertouch())
                expression.emplace_back (e.getChannel(), -2, e.getControllerValue());
        }
    }

    ASSERT_EQ (noteOns().size(), 1u);
    EXPECT_EQ (noteOns()[0].note, 64);
    EXPECT_EQ (noteOns()[0].channel, 6);
    // The bend event carries the upper seven bits, so 80 reads as 80 << 7 = 10240. Pressure was
    // given in the event's number field and comes back as the value 33.
    EXPECT_EQ (expression, (std::vector<std::tuple<int, int, int>> { { 6, 74, 100 }, { 6, -1, 80 << 7 }, { 6, -2, 33 } }));
}

TEST_F (Arp, AControlMovedOnTheAudioThreadIsHeardLaterOnTheMessageThread)
{
    auto* content = arp->getScriptingContent();
    const auto steps = content->getComponentByName ("NumStepSlider");
    const auto velocities = content->getComponentByName ("VelocitySliderPack");
    steps->setValue (9);

    std::thread (
        [&]
        {
            // Registers this thread as an audio thread, so the callback takes it for one.
            controller.getKillStateHandler().registerAudioThread();
            arp->controlCallback (steps.get(), 9);
            controller.getKillStateHandler().unregisterAudioThread();
        })
        .join();

    // The thread has been joined, so the callback is over, and the message loop has not run since.
    // The pack therefore still has its four sliders and gets nine once the loop is pumped below.
    EXPECT_EQ ((int) velocities->get ("sliderAmount"), 4) << "not on the audio thread";
    ASSERT_TRUE (pumpUntil ([&] { return (int) velocities->get ("sliderAmount") == 9; }));

    arp->controlCallback (steps.get(), 12); // on the message thread, at once
    EXPECT_EQ ((int) velocities->get ("sliderAmount"), 12);
}

TEST_F (Arp, OneMadeWithoutTheFactoryStartsInTheMpeModeOfItsController)
{
    controller.getMidiAutomationHandler().getMPEData().setMpeMode (true);
    auto* handler = controller.getMainSynthChain()->getMidiProcessorChain().getHandler();
    // The fixture's arpeggiator was made before the mode changed, so it cannot show what a new one
    // picks up. From here until the next line assigns it, arp must not be used.
    handler->remove (arp);
    arp = dynamic_cast<Arpeggiator*> (handler->add (std::make_unique<Arpeggiator> (&controller, "Direct"), nullptr));
    ASSERT_NE (arp, nullptr);

    set ("InputChannel", 2.0f); // channel 1 alone, unless the MPE mode takes channels 2 to 16 as well
    renderUntil (blockStart + blockSize);
    played.clear();

    // A key on channel 5 is arpeggiated: a second step follows the first.
    renderUntil (blockStart + 2 * 5513, { note (true, 60, 5) });
    const auto ons = noteOns();
    // A key that merely passed would give one note-on. The 11026 samples asked for hold 172 whole
    // blocks, or 11008 samples, so the third step at 11025 is not reached and the count is exactly
    // two.
    ASSERT_EQ (ons.size(), 2u);
    EXPECT_EQ (ons[1].channel, 5);
    EXPECT_NEAR (ons[1].sample - ons[0].sample, 5512.5, 1.0);
}

} // namespace
} // namespace vexa::test
