/*
 * Runs a scripted audio waveform against a real sampler and checks which sound it shows: the one
 * its index names or, with index -1, the one whose note the sampler announces. Changes reach the
 * display through pumped messages, so a test changes something and pumps until the display agrees.
 * Where the display must stay as it is, a test pumps the pending messages first, so that the check
 * can't pass merely because nothing has arrived yet. Ranges dragged on the display go the other
 * way, into the sound's properties. One further test needs no sampler and covers the sample map
 * browser panel.
 */
#include "core/controller/LockFreeDispatcher.h"
#include "core/processors/TreeFixture.h"
#include "core/support/TestModules.h"
#include "modules/sampler/ModulatorSampler.h"
#include "modules/sampler/StreamingFixture.h"
#include "scripting/rendering/InterfaceFixture.h"
#include "scripting/rendering/SampleMapBrowser.h"
#include "ui/controls/SamplerSoundWaveform.h"

namespace vexa::test
{
namespace
{
/** An audio waveform connected to a sampler with two sounds, on keys 0-59 and 60-127. */
struct SamplerWaveform : Interface
{
    SamplerWaveform()
    {
        // openWaveform's script refers to the sampler by this name.
        sampler = add<ModulatorSampler> (chain(), "Sampler", 8);
        add<GateEnvelope> (sampler->getGainChain(), "Envelope", 8, Modulation::Mode::GainMode);
        juce::ValueTree map ("samplemap", { { "ID", "Two" } });

        // The key ranges don't overlap, so a note picks exactly one sound: key 30 plays low.wav,
        // which is sound 0, and key 70 plays high.wav, sound 1. The length of 20000 samples is the
        // full range that the range tests start from.
        for (auto [name, lo, hi] : { std::tuple { "low.wav", 0, 59 }, std::tuple { "high.wav", 60, 127 } })
            map.appendChild (juce::ValueTree ("sample", { { "FileName", writeSignalFile (folder / name, 20000).getFullPathName() },
                                                          { "LoKey", lo },
                                                          { "HiKey", hi },
                                                          { "Root", 60 },
                                                          { "RRGroup", 1 } }),
                             nullptr);

        sampler->getSampleMap().readSamplesFromTree (map);
        sampler->refreshPreloadSizes();
    }

    // The index is pasted into the script text, so -1 gives w.set ("sampleIndex", -1). It has to
    // be a number the script can read as it stands.
    void openWaveform (int sampleIndex)
    {
        open (R"(const var w = Content.addAudioWaveform ("w", 0, 0);
                 w.set ("width", 300); w.set ("processorId", "Sampler"); w.set ("sampleIndex", )"
              + juce::String (sampleIndex) + ");");
    }

    // Looked up anew on each call, because a preset load replaces the control and a kept reference
    // would dangle.
    SamplerSoundWaveform& waveform() { return control<SamplerSoundWaveform> ("w"); }
    const ModulatorSamplerSound* sound (int index) { return sampler->getSoundAt (index).get(); }

    /** Sets the index and waits until the wrapper has taken it. The interface hands a component's changed properties to
        its wrapper on its next update, in one go or the later ones on a later update, so the tooltip set after the
        index shows when.
    */
    void setIndexAndWait (int index)
    {
        // The text differs for each index, so a tooltip left by an earlier call with another index
        // can't end the wait early.
        const auto mark = "index " + juce::String (index);
        component ("w")->set ("sampleIndex", index);
        component ("w")->set ("tooltip", mark);
        ASSERT_TRUE (pumpUntil ([&] { return waveform().getTooltip() == mark; }));
    }

    // Gives the sampler one block with a single note-on and no note-off. Tests that play a second
    // note therefore call resetAllVoices in between.
    void play (int note)
    {
        controller.render (64);
        juce::AudioSampleBuffer output (2, 64);
        auto events = bufferOf ({ noteOn (note) });
        sampler->renderBlockWithModulators (output, events);
    }

    TemporaryFolder folder;
    // Not owned here: the module tree holds the sampler, and OutlivesItsSampler clears this
    // pointer when it removes the module.
    ModulatorSampler* sampler = nullptr;
};
} // namespace

TEST_F (SamplerWaveform, ShowsTheSoundThatTheIndexNames)
{
    openWaveform (0);
    ASSERT_EQ (waveform().getCurrentSound(), sound (0));
    EXPECT_TRUE (waveform().getSampleArea (0)->isAreaEnabled());

    // In an interface only the range that can be dragged is shown.
    waveform().setSize (301, 100);
    EXPECT_TRUE (waveform().getSampleArea (0)->isVisible());
    EXPECT_FALSE (waveform().getSampleArea (2)->isVisible());

    component ("w")->set ("sampleIndex", 1);
    EXPECT_TRUE (pumpUntil ([&] { return waveform().getCurrentSound() == sound (1); }));

    // The map has sounds 0 and 1, so 3 lies past the end. The display must go empty and not keep
    // sound 1.
    component ("w")->set ("sampleIndex", 3);
    EXPECT_TRUE (pumpUntil ([&] { return waveform().getCurrentSound() == nullptr; }));
    savePicture (paintToImage (view()), "sampler-waveform-empty");
}

TEST_F (SamplerWaveform, FollowsTheSamplerWithIndexMinusOne)
{
    openWaveform (-1);
    play (70);
    EXPECT_TRUE (pumpUntil ([&] { return waveform().getCurrentSound() == sound (1); }));

    sampler->resetAllVoices();
    play (30);
    EXPECT_TRUE (pumpUntil ([&] { return waveform().getCurrentSound() == sound (0); }));
    // The picture should show the finished waveform, so the thumbnail must have a length as well
    // as be up to date.
    ASSERT_TRUE (pumpUntil ([&] { return waveform().getThumbnail().getLengthInSeconds() > 0.0 && waveform().getThumbnail().isUpToDate(); }));
    savePicture (paintToImage (view()), "sampler-waveform");
}

TEST_F (SamplerWaveform, ADisplayBuiltWhileASoundPlaysWaitsForAnotherOne)
{
    openWaveform (-1);
    play (70);
    ASSERT_TRUE (pumpUntil ([&] { return waveform().getCurrentSound() == sound (1); }));

    // A SafePointer turns null when its component is deleted. The wait thus covers both halves of
    // the rebuild: the old control is gone, and a new one exists for waveform() to find.
    const juce::Component::SafePointer<juce::Component> old (&waveform());
    controller.getLockFreeDispatcher().sendPresetLoadMessage (false);
    ASSERT_TRUE (pumpUntil ([&] { return old == nullptr && view().findControlFor (component ("w").get()) != nullptr; }));
    EXPECT_EQ (waveform().getCurrentSound(), nullptr);

    struct Heard final : Processor::OtherListener
    {
        explicit Heard (Processor* sampler) : OtherListener (sampler, ModulatorSampler::displayChangedSlot) {}
        void otherChange (Processor*) override { ++count; }
        int count = 0;
    } heard (sampler);

    // Sent while key 70 is still held. The test's own listener shows that the message was
    // delivered, and pumpPending lets whatever it set off finish before the display is checked.
    sampler->sendOtherChangeMessage (ModulatorSampler::displayChangedSlot);
    ASSERT_TRUE (pumpUntil ([&] { return heard.count > 0; }));
    pumpPending();
    EXPECT_EQ (waveform().getCurrentSound(), nullptr) << "the sound that played before the display was built";

    sampler->resetAllVoices();
    play (30);
    EXPECT_TRUE (pumpUntil ([&] { return waveform().getCurrentSound() == sound (0); }));
}

TEST_F (SamplerWaveform, AnIndexTakenBackAfterFollowingTheSamplerShowsItsSoundAgain)
{
    openWaveform (0);
    ASSERT_EQ (waveform().getCurrentSound(), sound (0));

    // Waiting matters here: a note announced while the display still shows its index would not
    // move it to sound 1.
    setIndexAndWait (-1);
    play (70);
    ASSERT_TRUE (pumpUntil ([&] { return waveform().getCurrentSound() == sound (1); }));

    component ("w")->set ("sampleIndex", 0);
    EXPECT_TRUE (pumpUntil ([&] { return waveform().getCurrentSound() == sound (0); }));
}

TEST_F (SamplerWaveform, AFollowingDisplayMovesOnlyWhenTheSamplerAnnouncesANote)
{
    // One counter for each slot, so the test can tell an announced note from moved positions.
    struct Heard final : Processor::OtherListener
    {
        Heard (Processor* sampler, int slot) : OtherListener (sampler, slot) {}
        void otherChange (Processor*) override { ++count; }
        int count = 0;
    } notes (sampler, ModulatorSampler::noteDisplaySlot), positions (sampler, ModulatorSampler::displayChangedSlot);

    openWaveform (0);
    play (70);

    // The note was announced while the display showed its index, so it keeps sound 0 once it follows.
    ASSERT_TRUE (pumpUntil ([&] { return notes.count > 0; }));
    setIndexAndWait (-1);
    ASSERT_EQ (waveform().getCurrentSound(), sound (0));

    // Playing the note may already have raised the count, and the wait below would then end before
    // the new message arrives.
    positions.count = 0;
    sampler->sendOtherChangeMessage (ModulatorSampler::displayChangedSlot);
    ASSERT_TRUE (pumpUntil ([&] { return positions.count > 0; }));
    pumpPending();
    EXPECT_EQ (waveform().getCurrentSound(), sound (0)) << "moved positions are no note";

    notes.count = 0;
    // No new note is played. Key 70 was the last one, so the announcement alone has to bring up
    // sound 1.
    sampler->sendOtherChangeMessage (ModulatorSampler::noteDisplaySlot);
    ASSERT_TRUE (pumpUntil ([&] { return notes.count > 0; }));
    EXPECT_TRUE (pumpUntil ([&] { return waveform().getCurrentSound() == sound (1); }));
}

TEST_F (SamplerWaveform, ADraggedRangeIsWrittenToTheSound)
{
    openWaveform (0);
    auto* shown = sampler->getSoundAt (0).get();
    shown->setSampleProperty (SampleIds::LoopEnabled, true);

    struct Case
    {
        // The loop set beforehand, the range dragged on the display, and the loop expected
        // afterwards. In the third case the loop 1000-5000 lies wholly before the range 6000-8000,
        // so both its ends move to 6000 and it becomes empty.
        juce::Range<int> loop, dragged, loopAfter;
    };

    // The loop is pulled inside the new range, and no further.
    for (const auto& [loop, dragged, loopAfter] :
         { Case { { 500, 19000 }, { 1000, 15000 }, { 1000, 15000 } }, Case { { 1000, 5000 }, { 2000, 4000 }, { 2000, 4000 } },
           Case { { 1000, 5000 }, { 6000, 8000 }, { 6000, 6000 } } })
    {
        // The range is opened to the whole file before the loop is set, because the previous case
        // leaves it narrowed: after 2000-4000 the next loop of 1000-5000 would not fit.
        shown->setSampleProperty (SampleIds::SampleStart, 0);
        shown->setSampleProperty (SampleIds::SampleEnd, 20000);
        shown->setSampleProperty (SampleIds::LoopStart, loop.getStart());
        shown->setSampleProperty (SampleIds::LoopEnd, loop.getEnd());

        // These calls stand in for a mouse drag. The properties are read straight afterwards
        // without pumping, so they must be written by the time sendAreaChangedMessage returns.
        auto* area = waveform().getSampleArea (0);
        area->setSampleRange (dragged);
        waveform().setCurrentArea (area);
        waveform().sendAreaChangedMessage();

        EXPECT_EQ ((int) shown->getSampleProperty (SampleIds::SampleStart), dragged.getStart());
        EXPECT_EQ ((int) shown->getSampleProperty (SampleIds::SampleEnd), dragged.getEnd());
        EXPECT_EQ ((int) shown->getSampleProperty (SampleIds::LoopStart), loopAfter.getStart()) << dragged.getStart();
        EXPECT_EQ ((int) shown->getSampleProperty (SampleIds::LoopEnd), loopAfter.getEnd()) << dragged.getStart();
    }
}

TEST_F (SamplerWaveform, AnIndexThatTheSampleMapNoLongerHasShowsNothing)
{
    openWaveform (1);
    ASSERT_EQ (waveform().getCurrentSound(), sound (1));

    juce::ValueTree map ("samplemap", { { "ID", "One" } });
    map.appendChild (juce::ValueTree ("sample", { { "FileName", writeSignalFile (folder / "only.wav", 20000).getFullPathName() },
                                                  { "LoKey", 0 },
                                                  { "HiKey", 127 },
                                                  { "Root", 60 },
                                                  { "RRGroup", 1 } }),
                     nullptr);
    // The waveform's own index stays 1 throughout. Only the sampler's sounds change, and the
    // display has to react to that.
    sampler->getSampleMap().readSamplesFromTree (map);
    ASSERT_EQ (sampler->getNumSamplerSounds(), 1);
    EXPECT_TRUE (pumpUntil ([&] { return waveform().getCurrentSound() == nullptr; }));
}

TEST_F (SamplerWaveform, OnlyAChangeOfTheShownSoundsRangeOrLoopIsShown)
{
    openWaveform (0);
    auto* shown = sampler->getSoundAt (0).get();
    auto& area = *waveform().getSampleArea (0);
    ASSERT_EQ (area.getSampleRange(), juce::Range (0, 20000));

    // Moved on the display alone, which a reading of the sound's range would take back.
    area.setSampleRange ({ 100, 200 });
    // Neither change concerns the shown range: one is the shown sound's volume, the other the
    // start of a sound that isn't shown.
    shown->setSampleProperty (SampleIds::Volume, -6.0);
    sampler->getSoundAt (1)->setSampleProperty (SampleIds::SampleStart, 50);
    pumpPending();
    EXPECT_EQ (area.getSampleRange(), juce::Range (100, 200));

    // Changing the end makes the display read the whole range again, so the start also returns
    // from 100 to 0.
    shown->setSampleProperty (SampleIds::SampleEnd, 18000);
    EXPECT_TRUE (pumpUntil ([&] { return area.getSampleRange() == juce::Range (0, 18000); }));
}

TEST_F (Interface, TheSampleMapBrowserKeepsItsPropertiesAndFindsItsInterface)
{
    registerSampleMapBrowser (controller);
    open ("");

    // The tile has no parent yet, so the browser finds no script processor until the tile is added
    // to the view below. The JSON names no colours, which leaves the panel's defaults to be
    // checked.
    FloatingTile tile (&controller, nullptr, juce::JSON::parse (R"({ "Type": "SampleMapBrowser", "SamplerId": "Sampler1", "SampleList": [ "a", "b" ] })"));
    auto* browser = dynamic_cast<SampleMapBrowser*> (tile.getCurrentFloatingPanel());
    ASSERT_NE (browser, nullptr);
    EXPECT_EQ (browser->findPanelColour (FloatingTileContent::PanelColour::bgColour), juce::Colour (0xf7000000));
    EXPECT_EQ (browser->findPanelColour (FloatingTileContent::PanelColour::itemColour1), juce::Colour (0xff90ffb1));

    const auto stored = browser->toDynamicObject();
    EXPECT_EQ (stored["SamplerId"].toString(), "Sampler1");
    EXPECT_EQ (juce::JSON::toString (stored["SampleList"], true), R"(["a", "b"])");
    EXPECT_EQ (browser->getScriptProcessor(), nullptr);

    view().addAndMakeVisible (tile);
    EXPECT_EQ (browser->getScriptProcessor(), script);
    EXPECT_EQ (browser->getNumColumns(), 0);
    view().removeChildComponent (&tile);
}

TEST_F (SamplerWaveform, OutlivesItsSampler)
{
    openWaveform (-1);
    play (70);
    ASSERT_TRUE (pumpUntil ([&] { return waveform().getCurrentSound() == sound (1); }));

    chain().getHandler()->remove (sampler);
    sampler = nullptr;
    pumpPending();

    // Painting and then dropping the window inside the test makes the display draw itself and be
    // destroyed with its sampler already gone.
    waveform().repaint();
    savePicture (paintToImage (view()), "sampler-waveform-removed");
    window = nullptr;
}
} // namespace vexa::test
