/*
 * Drives clock control nodes through a tempo syncer that the test owns, and checks the modulation
 * value they hand out after a change of tempo, transport or position. A test prepares a node
 * against one of two voice handlers that share the syncer, then changes the syncer or a parameter
 * and polls modulation(). A poll consumes the pending value, so the order of polls matters: a
 * second one with no change in between gives nullopt.
 */
#include "nodes/library/ControlNodeFixture.h"
#include "nodes/library/control/ClockNodes.h"
#include "nodes/runtime/DllBoundaryTempoSyncer.h"

#include <gmock/gmock.h>

namespace nodalis
{
namespace
{
using plyx::Types::DllBoundaryTempoSyncer;
using plyx::Types::PolyHandler;

/** A clock node in a network whose tempo syncer the test drives. */
struct ClockNode : test::ControlNode
{
    template <typename Type>
    Type& createClock (bool polyphonic = false)
    {
        auto& object = node.create<Type>();
        node.getParameters().applyDefaults();
        // The handler carries the syncer, so this prepare is what connects the clock to it.
        node.prepare ({ 44100.0, 512, 2, polyphonic ? &polyHandler : &monoHandler });
        return object;
    }

    std::optional<double> modulation()
    {
        double value = 0.0;
        return node.handleModulation (value) ? std::optional (value) : std::nullopt;
    }

    DllBoundaryTempoSyncer syncer;
    PolyHandler monoHandler { false, &syncer }, polyHandler { true, &syncer };
};

TEST_F (ClockNode, TempoSyncSendsTheNoteLengthAtTheHostTempo)
{
    syncer.tempoChanged (120.0);
    createClock<control::tempo_sync<1>>();
    EXPECT_EQ (modulation(), 200.0) << "off, the unsynced time";

    set ("Enabled", 1);
    set ("Tempo", vexa::TempoDivisions::getIndexForName ("1/4"));
    // At 120 bpm a quarter note lasts 60000 / 120 = 500 ms, and the triplet eighth below is a
    // third of that.
    EXPECT_NEAR (modulation().value_or (-1.0), 500.0, 1.0e-3);
    EXPECT_EQ (modulation(), std::nullopt) << "sent once";

    set ("Tempo", vexa::TempoDivisions::getIndexForName ("1/8T"));
    EXPECT_NEAR (modulation().value_or (-1.0), 500.0 / 3.0, 1.0e-3);

    set ("Tempo", vexa::TempoDivisions::getIndexForName ("1/4"));
    set ("Multiplier", 3);
    EXPECT_NEAR (modulation().value_or (-1.0), 1500.0, 1.0e-3);

    syncer.tempoChanged (60.0);
    // A quarter is now 1000 ms, times the Multiplier of 3 that still stands.
    EXPECT_NEAR (modulation().value_or (-1.0), 3000.0, 1.0e-3) << "it follows the syncer";
    syncer.tempoChanged (0.0);
    EXPECT_NEAR (modulation().value_or (-1.0), 1500.0, 1.0e-3) << "0 bpm counts as 120";

    set ("Tempo", 40);
    EXPECT_NEAR (modulation().value_or (-1.0), 3.0 * 500.0 / 24.0, 1.0e-3) << "clamped to the last, 1/64T";
}

TEST_F (ClockNode, AClockPreparedWithoutASyncerRegistersAtTheNextThatBringsOne)
{
    node.create<control::transport<1>>();
    PolyHandler withoutSyncer { false };
    node.prepare ({ 44100.0, 512, 2, &withoutSyncer });
    node.prepare ({ 44100.0, 512, 2, nullptr });
    syncer.onTransportChange (true, 0.0);
    EXPECT_EQ (modulation(), std::nullopt);

    // The transport started while the node had no syncer, so it can learn of the start only as it
    // registers here.
    node.prepare ({ 44100.0, 512, 2, &monoHandler });
    EXPECT_EQ (modulation(), 1.0) << "brought up to date when it registered";
    syncer.onTransportChange (false, 4.0);
    EXPECT_EQ (modulation(), 0.0);
    syncer.onTransportChange (false, 4.0);
    EXPECT_EQ (modulation(), std::nullopt);

    node.callDestructor();
    syncer.onTransportChange (true, 0.0) ; // a node that has gone hears nothing
}

TEST_F (ClockNode, PpqSendsThePositionInItsLoopAtAStart)
{
    createClock<control::ppq<1>>();
    set ("Multiplier", 4);
    syncer.onTransportChange (true, 10.0);
    // The loop is 4 quarters long: 10 mod 4 leaves 2, and 2 / 4 = 0.5.
    EXPECT_EQ (modulation(), 0.5);

    syncer.onTransportChange (false, 11.0);
    EXPECT_EQ (modulation(), std::nullopt) << "a stop leaves the value";
    syncer.onResync (3.0);
    EXPECT_EQ (modulation(), 0.75) << "a resync moves it, running or not";

    set ("Tempo", 0);
    set ("Multiplier", 16);
    EXPECT_EQ (modulation(), 3.0 / 64.0) << "1/1 times 16: a loop of 64 quarters";
    syncer.onResync (3.5);
    modulation();
    set ("Multiplier", 1);
    set ("Tempo", 99);
    EXPECT_EQ (modulation(), 0.5) << "past the list: a quarter note";
    set ("Tempo", 18.7);
    // 3.5 quarters are 84 times 1/24, so the remainder hangs on how the float factor is rounded.
    // The expected value is therefore computed from that same factor and not written as 0.
    const auto last = (double) vexa::TempoDivisions::getFactor (vexa::TempoDivisions::numDivisions - 1);
    EXPECT_NEAR (last, 1.0 / 24.0, 1.0e-7);
    EXPECT_NEAR (modulation().value_or (-1.0), std::fmod (3.5, last) / last, 1.0e-9) << "the whole part: 1/64T";
    set ("Tempo", -3);
    // A 1/1 loop has 4 quarters, so 3.5 / 4 = 0.875.
    EXPECT_EQ (modulation(), 0.875) << "below the list: 1/1";
}

TEST_F (ClockNode, PolyphonicClocksReportToEachVoiceOnce)
{
    createClock<control::transport<256>>(true);
    syncer.onTransportChange (true, 0.0);
    EXPECT_EQ (modulation(), 1.0) << "outside a voice: the first's";

    // Each voice keeps its own pending value: the poll outside a voice used up the first voice's,
    // and 3 and 4 still have theirs.
    for (const auto voice : { 3, 4 })
    {
        const PolyHandler::VoiceScope scope (polyHandler, voice);
        EXPECT_EQ (modulation(), 1.0) << voice;
        EXPECT_EQ (modulation(), std::nullopt) << voice;
    }

    createClock<control::tempo_sync<256>>(true);
    EXPECT_EQ (modulation(), std::nullopt) << "tempo_sync says nothing outside a voice";
    const PolyHandler::VoiceScope scope (polyHandler, 7);
    EXPECT_EQ (modulation(), 200.0);
}
} // namespace
} // namespace nodalis
