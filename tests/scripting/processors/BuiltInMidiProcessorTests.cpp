/*
 * Puts the built-in MIDI processors into a synth's MIDI chain and checks what each passes,
 * changes, swallows or adds. The fixture creates a processor by its type id, and render sends
 * events through the chain and writes the result as text, so a test reads as a list of inputs and
 * expected strings. Processors remember held keys from one render to the next, which makes the
 * order of the calls within a test matter. A processor stays in the chain until it is released, so
 * tests that try several release one before they create the next. Further tests cover timer
 * events, creation by index, saving and restoring, and a sampler whose groups a processor picks.
 */
#include "core/processors/midi/MidiProcessorChain.h"
#include "core/processors/registry/FactoryType.h"
#include "core/processors/synths/ModulatorSynthChain.h"
#include "core/support/TestController.h"
#include "data/Table.h"
#include "modules/sampler/ModulatorSampler.h"
#include "scripting/content/components/ScriptTable.h"
#include "scripting/processors/BuiltInMidiProcessors.h"
#include "scripting/processors/JavascriptMidiProcessor.h"

#include <gtest/gtest.h>

namespace vexa::test
{
namespace
{
/** One built-in processor, created by its type id through the factory of the master chain's MIDI chain. */
struct BuiltIn : testing::Test
{
    BuiltIn()
    {
        registerScriptProcessors (controller);
        controller.setBufferSpecifications (44100.0, 64);
    }

    // The chain owns the processor, and the reference holds until it is released from there. The
    // type id serves as its name too, and must belong to a built-in kind, or the cast has nothing
    // to return.
    HardcodedScriptProcessor& create (const juce::Identifier& type)
    {
        auto* factory = midiChain().getFactoryType();
        auto created = factory->createProcessor (factory->getProcessorTypeIndex (type), type.toString());
        EXPECT_NE (created, nullptr) << type.toString();
        auto* added = midiChain().getHandler()->add (std::move (created), nullptr);
        return *dynamic_cast<HardcodedScriptProcessor*> (added);
    }

    MidiProcessorChain& midiChain() { return controller.getMainSynthChain()->getMidiProcessorChain(); }

    static VexaEvent note (bool on, int number, int velocity, int channel = 1)
    {
        return { on ? VexaEvent::Type::NoteOn : VexaEvent::Type::NoteOff, number, velocity, channel };
    }

    /** What passes the chain in one block, and what its processors schedule for it: "on60/100@1 off64@3 cc7". */
    juce::String render (std::initializer_list<VexaEvent> input)
    {
        VexaEventBuffer events;

        for (auto event : input)
            events.addEvent (event);

        // The chain works on the buffer in place: what it consumes is marked as ignored, and what
        // it changes is read from the same events.
        midiChain().renderNextBuffer (events, 64);
        // An empty second block brings out the notes that a processor scheduled for later, which
        // the first buffer does not show.
        VexaEventBuffer later;
        midiChain().renderNextBuffer (later, 64);

        juce::StringArray passed;

        // The first block's events come before the second's in the text. The number after the @ is
        // the channel, a note-on also shows its velocity after the slash, and whatever is not a
        // note is written as a controller.
        for (auto* buffer : { &events, &later })
            for (const auto& event : *buffer)
                if (! event.isIgnored())
                    passed.add (event.isNoteOn()    ? "on" + juce::String (event.getNoteNumber()) + "/" + juce::String (event.getVelocity()) + "@" + juce::String (event.getChannel())
                                : event.isNoteOff() ? "off" + juce::String (event.getNoteNumber()) + "@" + juce::String (event.getChannel())
                                                    : "cc" + juce::String (event.getControllerNumber()) + "@" + juce::String (event.getChannel()));

        return passed.joinIntoString (" ");
    }

    TestController controller;
};

/** Notes each timer callback, and throws from one, as a kind's misuse would. */
struct TimerKind final : HardcodedScriptProcessor
{
    TimerKind (MainController* controller, const juce::String& id) : HardcodedScriptProcessor (controller, id) {}
    juce::Identifier getType() const override { return "TimerKind"; }

    void onTimer (int offset) override
    {
        // Noted before the throw, so the test can tell that the callback was reached even when it
        // fails.
        offsets.push_back (offset);

        if (offset == 13)
            throw juce::String ("refused");
    }

    std::vector<int> offsets;
};

TEST_F (BuiltIn, OwnTimerEventsAreDispatchedAndConsumedOthersPass)
{
    // Not part of any chain: the events are handed to it directly.
    TimerKind kind (&controller, "Timer");
    kind.setTimerIndex (2);

    // Timer index, offset, whether the callback runs and whether the event is consumed. The event
    // for timer 1 belongs to another processor and must pass. Offset 13 makes the callback throw,
    // which must neither leave processVexaEvent nor keep the event from being consumed.
    for (const auto& [timerIndex, offset, reached, consumed] : { std::tuple { 2, 7, true, true }, { 1, 9, false, false }, { 2, 13, true, true } })
    {
        auto event = VexaEvent::makeTimerEvent (timerIndex, offset);
        // The count tells whether this event reached the callback, as the list grows over all the
        // cases.
        const auto numBefore = kind.offsets.size();
        kind.processVexaEvent (event);
        EXPECT_EQ (kind.offsets.size() > numBefore, reached) << timerIndex;
        EXPECT_EQ (event.isIgnored(), consumed) << timerIndex;

        if (reached)
        {
            EXPECT_EQ (kind.offsets.back(), offset);
        }
    }
}

TEST_F (BuiltIn, TheMidiFactoryCreatesOwnTypesAndKindsByIndex)
{
    const auto& factory = *midiChain().getFactoryType();
    const auto script = factory.createProcessor (0, "Script");
    ASSERT_NE (script, nullptr);
    EXPECT_EQ (script->getType().toString(), "ScriptProcessor");

    const auto legato = factory.createProcessor (4, "Legato");
    ASSERT_NE (legato, nullptr);
    EXPECT_EQ (legato->getType().toString(), "LegatoWithRetrigger");
    const auto arpeggiator = factory.createProcessor (11, "Arp");
    ASSERT_NE (arpeggiator, nullptr);
    EXPECT_EQ (arpeggiator->getType().toString(), "Arpeggiator");
    // Index 11 was the last one, and an index past the end gives null.
    EXPECT_EQ (factory.createProcessor (12, "Beyond"), nullptr);
}

TEST_F (BuiltIn, EachKindIsMadeByItsTypeAndRestoresWithoutGrowing)
{
    // The descriptions are compared letter by letter, including the space at the end of two of
    // them.
    const std::pair<const char*, const char*> kinds[] {
        { "LegatoWithRetrigger", "Enables monophonic mode and retriggers the pressed key if there was a key release. " },
        { "CCSwapper", "Swaps two control change numbers." },
        { "ReleaseTrigger", "Allows release trigger functionality with a time variant decrease of the velocity. " },
        { "CC2Note", "deprecated" },
        { "ChannelFilter", "Filters messages that do not fit the given channel." },
        { "ChannelSetter", "Changes the MIDI channel of every incoming message." },
        { "MidiMuter", "Mutes the incoming note-on messages, but leaves everything else through." },
    };

    for (const auto& [type, description] : kinds)
    {
        auto& processor = create (type);
        EXPECT_EQ (processor.getType().toString(), type);
        EXPECT_EQ (processor.getDescription(), description);
        const auto numComponents = processor.getScriptingContent()->getNumComponents();
        // Every control is a parameter, so the two counts agree; a kind without controls has none
        // of either.
        EXPECT_EQ (processor.getNumParameters(), numComponents) << type;

        // A kind without controls has no parameter 0 to set, here or in the check after the
        // restore.
        if (numComponents > 0)
            processor.setAttribute (0, 3.0f, juce::dontSendNotification);

        const auto state = processor.exportAsValueTree();
        processor.restoreFromValueTree (state);
        // Restoring a second time would show controls that are added again instead of reused.
        processor.restoreFromValueTree (state);

        EXPECT_EQ (processor.getScriptingContent()->getNumComponents(), numComponents) << type;

        if (numComponents > 0)
        {
            EXPECT_EQ (processor.getAttribute (0), 3.0f) << type;
        }

        // Taken out so that the next kind is alone in the chain; the reference must not be used
        // after this.
        midiChain().getHandler()->release (&processor);
    }
}

TEST_F (BuiltIn, LegatoRetriggersTheHeldKeyWithTheReleasedVelocity)
{
    create ("LegatoWithRetrigger");

    EXPECT_EQ (render ({ note (true, 60, 100) }), "on60/100@1");
    // The new key passes and the note that was sounding is ended by a note-off that the processor
    // adds.
    EXPECT_EQ (render ({ note (true, 64, 50) }), "on64/50@1 off60@1");
    // 60 is still down, so it sounds again, with the 50 of the key just released and not its own
    // 100.
    EXPECT_EQ (render ({ note (false, 64, 0) }), "off64@1 on60/50@1");
    EXPECT_EQ (render ({ note (false, 60, 0) }), "off60@1");
    // Nothing is held any more, and a second note-off passes without starting a note.
    EXPECT_EQ (render ({ note (false, 60, 0) }), "off60@1");

    // A note-off of the last note's number on another channel passes and stops nothing, but ends the legato state.
    EXPECT_EQ (render ({ note (true, 60, 100) }), "on60/100@1");
    EXPECT_EQ (render ({ note (false, 60, 0, 2) }), "off60@2");
    // Had the legato state survived, an "off60@1" would follow, as it did for the same move above.
    EXPECT_EQ (render ({ note (true, 64, 80) }), "on64/80@1");
}

TEST_F (BuiltIn, ChannelFilterPassesOneChannelOrTheMpeRange)
{
    auto& filter = dynamic_cast<ChannelFilterScriptProcessor&> (create ("ChannelFilter"));
    // The value is the channel itself here, so 3 lets channel 3 through.
    filter.setAttribute (0, 3.0f, juce::sendNotificationSync);

    juce::String passed;

    for (int channel = 1; channel <= 16; ++channel)
        passed << render ({ note (true, 60, 100, channel) }) << " ";

    // The silent channels leave just spaces, which trim() removes.
    EXPECT_EQ (passed.trim(), "on60/100@3");

    filter.mpeModeChanged (true);
    // Parameters 1 and 2 are the first and last channel of the MPE range. Channel 1 passes along
    // with 5 to 8 although it lies outside them.
    filter.setAttribute (1, 5.0f, juce::sendNotificationSync);
    filter.setAttribute (2, 8.0f, juce::sendNotificationSync);
    passed = {};

    // A channel past 16 is in no MPE range, and must not read as channel 1.
    for (int channel = 1; channel <= 17; ++channel)
        if (render ({ note (true, 60, 100, channel) }).isNotEmpty())
            passed << channel << " ";

    EXPECT_EQ (passed.trim(), "1 5 6 7 8");
}

TEST_F (BuiltIn, ChannelSetterSwapperAndMuter)
{
    auto& setter = create ("ChannelSetter");
    setter.setAttribute (0, 9.0f, juce::sendNotificationSync);
    // Both channels, 2 and 3, become 9, and the controller is moved just like the note.
    EXPECT_EQ (render ({ note (true, 60, 100, 2), { VexaEvent::Type::Controller, 7, 10, 3 } }), "on60/100@9 cc7@9");
    midiChain().getHandler()->release (&setter);

    auto& swapper = create ("CCSwapper");
    swapper.setAttribute (0, 1.0f, juce::sendNotificationSync);
    swapper.setAttribute (1, 11.0f, juce::sendNotificationSync);
    // 1 becomes 11 and 11 becomes 1, while 7 belongs to neither and stays.
    EXPECT_EQ (render ({ { VexaEvent::Type::Controller, 1, 10, 1 }, { VexaEvent::Type::Controller, 11, 10, 1 },
                         { VexaEvent::Type::Controller, 7, 10, 1 } }),
               "cc11@1 cc1@1 cc7@1");
    midiChain().getHandler()->release (&swapper);

    auto& muter = create ("MidiMuter");
    EXPECT_EQ (render ({ note (true, 60, 100) }), "on60/100@1");
    // Parameter 0 turns the muting on and parameter 1 lets note-offs through meanwhile. The 60
    // that sounded before can therefore end, while the new 62 is swallowed.
    muter.setAttribute (0, 1.0f, juce::sendNotificationSync);
    muter.setAttribute (1, 1.0f, juce::sendNotificationSync);
    EXPECT_EQ (render ({ note (true, 62, 100), note (false, 60, 0), note (false, 62, 0) }), "off60@1 off62@1");
    muter.setAttribute (1, 0.0f, juce::sendNotificationSync);
    // Without parameter 1 the note-off is swallowed along with its note-on.
    EXPECT_EQ (render ({ note (true, 64, 100), note (false, 64, 0) }), "");
    muter.setAttribute (0, 0.0f, juce::sendNotificationSync);
    EXPECT_EQ (render ({ note (true, 62, 100) }), "on62/100@1");
}
TEST_F (BuiltIn, ReleaseTriggerPlaysTheReleasedKey)
{
    auto& trigger = dynamic_cast<ReleaseTriggerScriptProcessor&> (create ("ReleaseTrigger"));
    EXPECT_EQ (trigger.getScriptingContent()->getColour(), juce::Colour (0xff8c78c8));

    // The key press itself is silent but is remembered for the release.
    EXPECT_EQ (render ({ note (true, 60, 100) }), "");
    // The note takes the velocity of the key press, 100, not the 30 of the release.
    EXPECT_EQ (render ({ note (false, 60, 30) }), "on60/100@1");

    // A key that was never pressed has nothing to play.
    EXPECT_EQ (render ({ note (false, 61, 30) }), "");

    trigger.mpeModeChanged (true);
    EXPECT_EQ (render ({ note (true, 62, 100, 3) }), "");
    // In MPE mode it is the other way round: the release velocity of 30 counts, and the note stays
    // on the key's channel.
    EXPECT_EQ (render ({ note (false, 62, 30, 3) }), "on62/30@3");
    trigger.mpeModeChanged (false);

    // With the attenuation on, a table falling from 1 to 0 and a "Time" of 0: a key released at once plays at the
    // table's start, one held for any time plays at its end, which is silence.
    auto* table = dynamic_cast<ScriptTable*> (trigger.getScriptingContent()->getComponentByName ("TimeTable").get());
    ASSERT_NE (table, nullptr);
    // The first point lies at the table's start with the value 1, the second at its end with the
    // value 0.
    table->getTable (0)->setTablePoint (0, 0.0f, 1.0f, 0.5f);
    table->getTable (0)->setTablePoint (1, 1.0f, 0.0f, 0.5f);
    trigger.setAttribute (0, 1.0f, juce::sendNotificationSync);
    EXPECT_EQ ((double) trigger.getScriptingContent()->getComponentByName ("Time")->getValue(), 0.0);

    // Takes the event by value, so the timestamp is set on a copy.
    auto later = [] (VexaEvent e, int timestamp)
    {
        e.setTimestamp (timestamp);
        return e;
    };

    // Both events lie on sample 0, so the key was held for no time and the table's start leaves
    // the velocity at 100.
    EXPECT_EQ (render ({ note (true, 64, 100), note (false, 64, 0) }), "on64/100@1");
    // 20 samples are about 0.45 ms, more than a "Time" of 0, so the table's end applies and no
    // note comes.
    EXPECT_EQ (render ({ note (true, 65, 100), later (note (false, 65, 0), 20) }), "");

    trigger.setAttribute (0, 0.0f, juce::sendNotificationSync);
    EXPECT_FALSE ((bool) trigger.getScriptingContent()->getComponentByName ("Time")->getScriptObjectProperty (ScriptComponent::visible));
    // The same two events as in the silent case now give the full velocity, and the control for
    // the time is hidden.
    EXPECT_EQ (render ({ note (true, 65, 100), later (note (false, 65, 0), 20) }), "on65/100@1");
}

TEST_F (BuiltIn, CCToNotePlaysTheHeldKeyForItsController)
{
    auto& ccToNote = create ("CC2Note");
    // Parameter 1 is the number of the controller that plays the held key.
    ccToNote.setAttribute (1, 1.0f, juce::sendNotificationSync);
    const VexaEvent gesture (VexaEvent::Type::Controller, 1, 90, 1);

    // No key is held yet, so the controller just passes.
    EXPECT_EQ (render ({ gesture }), "cc1@1");
    // The key is swallowed and remembered. The notes below take the controller's value 90 as
    // velocity, not the key's 100, and sound on channel 1 although the key came on 2.
    EXPECT_EQ (render ({ note (true, 60, 100, 2) }), "");

    // Each gesture plays, also where a new pair is drawn from the one there is.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (render ({ gesture, { VexaEvent::Type::Controller, 2, 90, 1 } }), "cc1@1 cc2@1 on60/90@1");

    // The release is swallowed too, and afterwards the controller has no key to play.
    EXPECT_EQ (render ({ note (false, 60, 0, 2) }), "");
    EXPECT_EQ (render ({ gesture }), "cc1@1");
}
TEST_F (BuiltIn, CCToNoteSwitchesItsSamplersRoundRobinOffAndAlternatesItsGroups)
{
    auto& sampler = *dynamic_cast<ModulatorSampler*> (
        controller.getMainSynthChain()->getHandler()->add (std::make_unique<ModulatorSampler> (&controller, "Sampler", 8), nullptr));
    sampler.setRRGroupAmount (2);
    // Checked first, so the change below is known to come from adding the processor.
    ASSERT_TRUE (sampler.isRoundRobinCycling());

    // The processor goes into the sampler's own MIDI chain and not the master's, since it is this
    // sampler's groups that it takes over.
    auto& chain = sampler.getMidiProcessorChain();
    auto* factory = chain.getFactoryType();
    auto& ccToNote = dynamic_cast<HardcodedScriptProcessor&> (
        *chain.getHandler()->add (factory->createProcessor (factory->getProcessorTypeIndex ("CC2Note"), "CC2Note"), nullptr));
    EXPECT_FALSE (sampler.isRoundRobinCycling()) << "the groups are the processor's to pick";

    // With one pair of groups, each gesture while a key is held picks the other of the two.
    ccToNote.setAttribute (1, 1.0f, juce::sendNotificationSync);
    VexaEventBuffer events;
    // The key stays held over all four gestures; without one, a gesture plays nothing.
    events.addEvent (note (true, 60, 100));
    chain.renderNextBuffer (events, 64);
    juce::Array<int> groups;

    for (int i = 0; i < 4; ++i)
    {
        VexaEventBuffer gesture;
        gesture.addEvent ({ VexaEvent::Type::Controller, 1, 90, 1 });
        chain.renderNextBuffer (gesture, 64);
        // Read after every block, because the next gesture replaces the group.
        groups.add (sampler.getCurrentRRGroup());
    }

    EXPECT_EQ (groups, juce::Array<int> (2, 1, 2, 1));

    // Parameter 0 bypasses the processor, which hands the choice of groups back to the sampler.
    ccToNote.setAttribute (0, 1.0f, juce::sendNotificationSync);
    EXPECT_TRUE (sampler.isRoundRobinCycling()) << "bypassed, the sampler cycles again";
}
} // namespace
} // namespace vexa::test
