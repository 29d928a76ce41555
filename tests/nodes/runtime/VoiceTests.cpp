/*
 * Checks how playing voices receive events and how tempo listeners are kept up to date. A test
 * sends an event to the table, which selects a voice in the handler and calls back into the
 * fixture; the fixture writes down voice, type and velocity, so that a test compares plain
 * strings. Voice resets take the way back, from the handler to the fixture, which takes the voice
 * out of the table. The tempo tests compare what listeners heard in the same manner.
 */
#include "nodes/runtime/DllBoundaryTempoSyncer.h"
#include "nodes/runtime/TempoListenerRegistration.h"
#include "nodes/runtime/voices/VoiceDataTable.h"

#include <gmock/gmock.h>

namespace plyx::Types
{
namespace
{
using vexa::VexaEvent;
using Type = VexaEvent::Type;

/** Is the network, and its host too. */
struct Voices : ::testing::Test, VoiceResetter
{
    explicit Voices (bool polyphonic = true) : handler (polyphonic) { handler.setVoiceResetter (this); }

    void reset() { handler.sendVoiceResetMessage(); }

    void handleVexaEvent (VexaEvent& event)
    {
        // The index is read during the call, so it shows the voice that the table had selected:
        // "2:NoteOff:9" is voice 2 at velocity 9, and -1 stands for no single voice.
        heard.add (juce::String (handler.getVoiceIndex()) + ":" + event.getTypeString() + ":" + juce::String (event.getVelocity()));

        // Ends the voice from inside the table's own walk, so the table shrinks while it hands out
        // the event.
        if (event.isNoteOff() && endsVoices)
            handler.sendVoiceResetMessage();
    }

    void onVoiceReset (bool, int voice) override { table.removeVoice (voice); }
    int getNumActiveVoices() const override { return table.size(); }

    static VexaEvent makeEvent (Type type, int id, int channel)
    {
        VexaEvent event (type, 60, 9, channel);
        event.setEventId ((std::uint16_t) id);
        return event;
    }

    // The event id is the voice plus 100, so the note-off for voice 2 needs id 102. Unlike send,
    // this doesn't clear what was heard before.
    void start (int voice, int channel = 1) { table.startVoice (*this, handler, voice, makeEvent (Type::NoteOn, voice + 100, channel)); }

    juce::String send (Type type, int id = 0, int channel = 1)
    {
        heard.clear();
        table.handleVexaEvent (*this, handler, makeEvent (type, id, channel));
        return heard.joinIntoString (" ");
    }

    PolyHandler handler;
    VoiceDataTable table;
    juce::StringArray heard;
    bool endsVoices = false;
};

TEST_F (Voices, EventsReachTheVoicesThatTheyConcern)
{
    EXPECT_EQ (send (Type::Controller), "-1:Controller:9");
    EXPECT_EQ (send (Type::TimerEvent), "");

    start (5, 1);
    start (2, 2);
    EXPECT_EQ (heard.joinIntoString (" "), "5:NoteOn:9 2:NoteOn:9");

    // A note-on sent as an event reaches no voice, as voices hear theirs through startVoice. A
    // note-off goes by event id, a pitch bend or aftertouch by channel, and a timer event to both
    // voices in the order of their start.
    EXPECT_EQ (send (Type::NoteOn), "");
    EXPECT_EQ (send (Type::NoteOff, 102), "2:NoteOff:9");
    EXPECT_EQ (send (Type::NoteOff, 7), "");
    EXPECT_EQ (send (Type::PitchBend, 0, 2), "2:PitchBend:9");
    EXPECT_EQ (send (Type::Aftertouch, 0, 3), "");
    EXPECT_EQ (send (Type::TimerEvent), "5:TimerEvent:9 2:TimerEvent:9");
    EXPECT_EQ (send (Type::AllNotesOff), "5:NoteOff:0 2:NoteOff:0");

    start (5, 1);
    EXPECT_EQ (table.size(), 2) << "a voice started again while it is recorded is kept once";
    EXPECT_EQ (send (Type::NoteOff, 105), "5:NoteOff:9");

    table.clear();
    EXPECT_EQ (table.size(), 0);
    EXPECT_EQ (send (Type::TimerEvent), "") << "a cleared table hands nothing to voice 0";
    EXPECT_EQ (send (Type::Controller), "-1:Controller:9");
}

// With a disabled handler every call reports voice 0, but the table still tells its two entries
// apart by id and channel, which is why AllNotesOff arrives twice.
struct MonophonicVoices : Voices
{
    MonophonicVoices() : Voices (false) {}
};

TEST_F (MonophonicVoices, EventsStillArriveInTheOneVoiceOfADisabledHandler)
{
    start (5, 1);
    start (2, 2);
    EXPECT_EQ (send (Type::NoteOff, 102), "0:NoteOff:9");
    EXPECT_EQ (send (Type::PitchBend, 0, 1), "0:PitchBend:9");
    EXPECT_EQ (send (Type::AllNotesOff), "0:NoteOff:0 0:NoteOff:0");
}

TEST_F (Voices, EveryVoiceIsEndedEvenAsTheTableShrinks)
{
    // Starts one voice more than the table holds: voices 0 to 254 are recorded, and voice 255,
    // with id 355, is not.
    for (int voice = 0; voice < 256; ++voice)
        start (voice);

    EXPECT_EQ (table.size(), 255) << "a voice can't be ended by the reset at its own start";
    EXPECT_EQ (heard[255], "255:NoteOn:9") << "a voice that the full table leaves out still hears its note-on";
    EXPECT_EQ (send (Type::NoteOff, 355), "") << "but nothing after it";
    EXPECT_EQ (send (Type::NoteOff, 354), "254:NoteOff:9");

    endsVoices = true;
    send (Type::AllNotesOff);
    // One note-off for each of the 255 recorded voices: a walk that went by index over the
    // shrinking table would have skipped some.
    EXPECT_EQ (heard.size(), 255);
    EXPECT_EQ (table.size(), 0);
}

TEST (TempoSyncer, BringsListenersUpToDateAndLeavesOutRepeats)
{
    struct : vexa::TempoListener
    {
        void tempoChanged (double bpm) override { heard << " bpm" << (int) bpm; }
        void onTransportChange (bool playing, double position) override { heard << (playing ? " play" : " stop") << (int) position; }
        void onResync (double position) override { heard << " jump" << (int) position; }

        juce::String heard;
    } listener;

    DllBoundaryTempoSyncer syncer;
    syncer.addTempoListener (&listener);

    // A new listener is told the current state at once, here 120 bpm and stopped at 0. In the
    // second round tempo and transport are repeats and are dropped, while a resync is passed on
    // each time.
    for (int i = 0; i < 2; ++i)
    {
        syncer.tempoChanged (90.0);
        syncer.onTransportChange (true, 4.0);
        syncer.onResync (4.0);
    }

    syncer.removeTempoListener (&listener);
    syncer.tempoChanged (60.0);
    EXPECT_EQ (listener.heard, " bpm120 stop0 bpm90 play4 jump4 jump4");
}
TEST (TempoSyncer, EveryListenerHearsOnceHoweverManyThereAreOrHowOftenTheyRegister)
{
    struct Counter : vexa::TempoListener
    {
        // Counts 90 alone, so that the tempo told at registration doesn't count as a change.
        void tempoChanged (double bpm) override { changes += bpm == 90.0 ? 1 : 0; }
        int changes = 0;
    };

    std::vector<Counter> listeners (300);
    DllBoundaryTempoSyncer syncer;

    for (auto& listener : listeners)
        syncer.addTempoListener (&listener);

    syncer.addTempoListener (&listeners.front());
    syncer.tempoChanged (90.0);

    for (const auto& listener : listeners)
        EXPECT_EQ (listener.changes, 1) << &listener - listeners.data();

    for (auto& listener : listeners)
        syncer.removeTempoListener (&listener);
}

TEST (TempoSyncer, ANodeRegistersAtTheFirstSpecsThatBringOneAndLeavesAsItGoes)
{
    struct : vexa::TempoListener
    {
        void tempoChanged (double bpm) override { heard << " bpm" << (int) bpm; }
        juce::String heard;
    } listener;

    DllBoundaryTempoSyncer first, second;
    PolyHandler without (false), withFirst (false, &first), withSecond (false, &second);

    {
        nodalis::TempoListenerRegistration registration (listener);
        registration.registerAt ({ 44100.0, 512, 2, &without });
        registration.registerAt ({ 44100.0, 512, 2, nullptr });
        EXPECT_FALSE (registration.isRegistered());

        // The first specs with a syncer win: the later ones name another, but its 60 bpm isn't
        // heard.
        registration.registerAt ({ 44100.0, 512, 2, &withFirst });
        registration.registerAt ({ 48000.0, 512, 2, &withSecond });
        first.tempoChanged (90.0);
        second.tempoChanged (60.0);
    }

    first.tempoChanged (100.0);
    EXPECT_EQ (listener.heard, " bpm120 bpm90");

    auto doomed = std::make_unique<DllBoundaryTempoSyncer>();
    PolyHandler withDoomed (false, doomed.get());
    nodalis::TempoListenerRegistration outlives (listener);
    outlives.registerAt ({ 44100.0, 512, 2, &withDoomed });
    // The syncer goes before the registration, whose destructor then has to leave it alone.
    doomed.reset();
}
} // namespace
} // namespace plyx::Types
