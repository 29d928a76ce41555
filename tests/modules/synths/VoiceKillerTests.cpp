/*
 * Checks a gain modulator that keeps voices sounding after their note-off until it is told to
 * reset them. The synth has no envelope besides it, so the killer alone decides when a voice ends;
 * onVoiceReset marks the end and the next rendered block carries it out.
 */
#include "modules/synths/NodalisVoiceKiller.h"
#include "modules/synths/SynthFixture.h"
#include "support/MessageLoop.h"

namespace vexa::test
{
namespace
{
struct VoiceKiller : SynthFixture
{
    ModulatorSynth& synth = addSynth ("SineSynth", "Sine", false);
    NodalisVoiceKiller& killer = addModule<NodalisVoiceKiller> (synth.getGainChain(), "NodalisVoiceKiller", "Killer");
};

TEST_F (VoiceKiller, VoicesPlayAtFullGainPastTheirNoteOffUntilTheNetworkEndsThem)
{
    render (synth, 1, { noteOn (60), noteOn (64) });
    render (synth, 4, { noteOff (60), noteOff (64) });
    EXPECT_EQ (synth.getNumActiveVoices(), 2);
    EXPECT_EQ (killer.getNumActiveVoices(), 2);

    std::vector<float> values (blockSize);
    killer.setInternalBufferTarget (values.data(), blockSize);
    killer.calculateBlock (0, blockSize);
    EXPECT_TRUE (std::all_of (values.begin(), values.end(), [] (float value) { return value == 1.0f; }));

    // With false, only the voice of the given index is ended; with true, as below, all of them
    // are, whatever the index.
    killer.onVoiceReset (false, synth.getActiveVoices()[0]->getVoiceIndex());
    render (synth, 1);
    EXPECT_EQ (synth.getNumActiveVoices(), 1);

    killer.onVoiceReset (true, -1);
    EXPECT_EQ (killer.getNumActiveVoices(), 0);
    render (synth, 1);
    EXPECT_EQ (synth.getNumActiveVoices(), 0);
}

TEST_F (VoiceKiller, ItFindsItsSoundGeneratorAfterAWhileUnlessItIsGoneByThen)
{
    // One deleted before it looks must not be reached; the one made after it looks later.
    auto& shortLived = addModule<NodalisVoiceKiller> (synth.getPitchChain(), "NodalisVoiceKiller", "Short");
    synth.getPitchChain().getHandler()->remove (&shortLived);
    auto& later = addModule<NodalisVoiceKiller> (synth.getPitchChain(), "NodalisVoiceKiller", "Later");

    // No messages have been handled since the fixture was built, so the killer cannot have
    // registered yet; pumping lets both remaining ones do so.
    EXPECT_FALSE (killer.isRegisteredWithSynth());
    EXPECT_TRUE (pumpUntil ([&] { return killer.isRegisteredWithSynth() && later.isRegisteredWithSynth(); }));
}
} // namespace
} // namespace vexa::test
