/*
 * Drives the whole plug-in as a host would: it renders blocks, saves and restores states, turns
 * knobs and works the window with a mouse. Most tests make two or more instances that differ in a
 * single step and compare their output, often with no tolerance, so that any trace of that step
 * shows. Restores are carried out on a thread of their own, so tests that look at the controls or
 * the impulse first pump messages until nothing is pending. The last tests add script to the
 * interface and compare what it paints with a reference drawn apart from the window.
 */
#include "assets/ImpulseRecipes.h"
#include "assets/Layout.h"
#include "base/files/Decoding.h"
#include "core/controller/files/ProjectHandler.h"
#include "core/controller/settings/AudioProcessorDriver.h"
#include "core/processors/ProcessorHelpers.h"
#include "core/processors/synths/ModulatorSynthChain.h"
#include "core/services/presets/UserPresetFiles.h"
#include "core/services/presets/UserPresetHandler.h"
#include "data/ExternalDataHolder.h"
#include "data/audio/MultiChannelAudioBuffer.h"
#include "frontend/FrontendProcessor.h"
#include "pools/PoolCollection.h"
#include "project/Halvane.h"
#include "project/ReverbModel.h"
#include "scripting/content/ProcessorWithScriptingContent.h"
#include "scripting/content/components/ScriptImage.h"
#include "scripting/graphics/GraphicsObject.h"
#include "scripting/language/VexaJavascriptEngine.h"
#include "scripting/processors/JavascriptProcessor.h"
#include "support/AllocationGuard.h"
#include "support/MessageLoop.h"
#include "support/Painting.h"
#include "support/Signals.h"
#include "support/SyntheticInput.h"
#include "support/TemporaryFolder.h"
#include "support/Threads.h"

#include <gtest/gtest.h>

namespace vexa::test
{
namespace
{
using Buffer = juce::AudioBuffer<float>;

// A plug-in together with the host's side of it: it feeds blocks, and as a listener it writes down
// in "heard" what the plug-in reports. Listening starts after the prepare, so only later reports
// are recorded.
struct Instance final : juce::AudioProcessorListener
{
    /** A rate of 0 leaves it unprepared. */
    explicit Instance (double rate = 44100.0, int blockSize = 512)
    {
        if (rate > 0.0)
            plugin.prepareToPlay (rate, blockSize);

        plugin.addListener (this);
    }

    // The body runs before the members are destroyed, so the plug-in never holds a listener that
    // is gone.
    ~Instance() override { plugin.removeListener (this); }

    /** The block lengths are used in turn. */
    Buffer render (Buffer audio, std::vector<int> lengths = { 512 })
    {
        juce::MidiBuffer midi;

        // The lengths { 2000, 3 } cut 6000 samples into 2000, 3, 2000, 3 and 1994. A length of 0
        // makes an empty block and is allowed as long as another length in the list moves the
        // start on.
        for (int start = 0, turn = 0; start < audio.getNumSamples(); ++turn)
        {
            const auto length = std::min (lengths[(size_t) turn % lengths.size()], audio.getNumSamples() - start);
            // A view of the audio's own memory, so the result is written in place.
            Buffer block (audio.getArrayOfWritePointers(), 2, start, length);
            plugin.processBlock (block, midi);
            start += length;
        }

        return audio;
    }

    juce::MemoryBlock save()
    {
        juce::MemoryBlock state;
        plugin.getStateInformation (state);
        return state;
    }

    void restore (const juce::MemoryBlock& state) { plugin.setStateInformation (state.getData(), (int) state.getSize()); }

    /** Until the restorer's thread has carried out what the host restored: the controls and the slot hold it from then on. */
    void awaitRestore() { EXPECT_TRUE (pumpUntil ([this] { return ! plugin.getStateRestorer().isPending(); })); }

    // Selects by way of a restore: saves the state, changes the selector's stored value, counted
    // from 1, and restores it. All other values come back as they were. Call awaitRestore() before
    // looking at the impulse.
    void selectImpulse (int item)
    {
        const auto state = readValueTree (save());
        state.getChildWithName ("InterfaceData").getChild (0).getChildWithProperty ("id", "ComboBox1").setProperty ("value", item, nullptr);
        restore (writeValueTree (state));
    }

    // The audio file in the first slot of the reverb effect. The reference is cast, so an effect
    // without such slots throws.
    MultiChannelAudioBuffer& getImpulse()
    {
        auto* effect = ProcessorHelpers::findProcessorWithId (plugin.getMainController().getMainSynthChain(), "HardcodedMasterFX1");
        return *dynamic_cast<plyx::ExternalDataHolder&> (*effect).getAudioFile (0);
    }

    // The order is that of the knobs: 0 WetIn, 1 LPWet, 2 HPWet, 3 WetOut, 4 LPDry, 5 HPDry, 6
    // DryOut.
    juce::AudioProcessorParameter& parameter (int index) { return *plugin.getParameters()[index]; }

    // One change of parameter 0 within its own gesture is written as "(0)", so the text shows both
    // the order of the reports and whether the gestures are paired.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { heard << index; }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { heard << "("; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { heard << ")"; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    FrontendProcessor plugin { project::describeProduct() };
    juce::String heard;
};

// Searches depth first and skips hidden components with everything in them, so it finds the first
// one that the user can see. Returns null if there is none.
template <typename Type>
Type* findShown (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
        if (child->isVisible())
            if (auto* found = dynamic_cast<Type*> (child); found != nullptr || (found = findShown<Type> (*child)) != nullptr)
                return found;

    return nullptr;
}

// The home is made before the test body and outlives the instances made there, so what they read
// and write stays in the temporary folder.
class Plugin : public testing::Test
{
protected:
    TemporaryHome home;
    const Buffer noise = makeNoise (2, 6000, 1, 0.5f);
};
} // namespace

TEST (Product, AsksAPlainAndThenASecureAddressWhetherTheMachineIsOnline)
{
    const auto addresses = project::describeProduct().info.onlineCheckAddresses;
    // Asserted and not just expected, as the lines below index into the list.
    ASSERT_EQ (addresses.size(), 2);
    EXPECT_TRUE (addresses[0].startsWith ("http://")) << addresses[0];
    EXPECT_TRUE (addresses[1].startsWith ("https://")) << addresses[1];
}

TEST_F (Plugin, SoundsLikeTheModelAtAnyBlockLength)
{
    Instance first;
    ASSERT_FALSE (first.plugin.getMainController().getLastOverlayMessage());
    ASSERT_EQ (first.getImpulse().toBase64String(), "{PROJECT_FOLDER}Covered In Light.wav");

    Buffer head (*first.getImpulse().getWholeFile());
    // Cuts the impulse to the length of the noise: later impulse samples could only be heard after
    // the 6000 samples that are compared.
    head.setSize (2, noise.getNumSamples(), true);
    const auto expected = model (noise, head, storedValues);

    EXPECT_LT (getLargestDifference (first.render (noise), expected), 1.0e-4f);
    // Blocks of 37 come to an instance prepared for 1, and blocks of 2000 to one prepared for 64,
    // so the prepared size must not act as an upper limit. Empty blocks must leave the sound as it
    // is.
    EXPECT_LT (getLargestDifference (Instance (44100.0, 1).render (noise, { 1, 0, 37 }), expected), 1.0e-4f);
    EXPECT_LT (getLargestDifference (Instance (44100.0, 64).render (noise, { 2000, 3 }), expected), 1.0e-4f);
}

TEST_F (Plugin, EachItemSelectsItsResponseWithinTheReportedTail)
{
    Instance instance;

    // The selector counts from 1 and follows the order of the recipes.
    for (int item = 1; const auto& recipe : assets::impulseRecipes)
    {
        instance.selectImpulse (item++);
        instance.awaitRestore();
        const auto& impulse = instance.getImpulse();

        EXPECT_EQ (impulse.toBase64String(), "{PROJECT_FOLDER}" + juce::String (recipe.name) + ".wav");
        EXPECT_GT (impulse.getTotalRange().getLength(), 44100);
        // Length in samples over the file's own rate gives seconds, the unit in which the tail is
        // reported.
        EXPECT_LE (impulse.getTotalRange().getLength() / impulse.getSampleRate(), instance.plugin.getTailLengthSeconds());
    }
}

TEST_F (Plugin, ARestoredStateIsHeardWholeFromTheBlockOfTheHandOver)
{
    // Played for a while, then restored on another thread, the old state is heard until the first block that begins
    // 100 ms after the first block that begins after the restore, and from that block on the restored one.
    constexpr int blockSize = 512, played = 6000, heardAt = 10 * blockSize, settled = heardAt + 7200;
    // At 48000 Hz, 100 ms are 4800 samples. Nine blocks end at 4608, which is too early, so the
    // hand-over falls on the tenth block's end, at 5120. The 7200 samples added for settling are
    // another 150 ms.
    Instance source (48000.0), target (48000.0), kept (48000.0);
    source.selectImpulse (5);
    source.parameter (0).setValue (0.8f);
    source.parameter (4).setValue (0.4f);
    source.parameter (3).setValue (0.0f); // WetOut: the dry path alone, as the reverb hands over to the new space in its own time
    const auto state = source.save();

    const auto before = makeNoise (2, played, 1, 0.5f), longer = makeNoise (2, 20000, 2, 0.5f);
    // "kept" plays the same noise as "target" but gets no restore, so it shows what the old state
    // would have gone on to sound like.
    target.render (before);
    kept.render (before);
    runOnThreads (1, [&] (int) { target.restore (state); });

    // Whether or not the restorer's thread has carried it out yet, the host reads the parameters, their texts and the
    // state that it restored.
    EXPECT_TRUE (readValueTree (target.save()).isEquivalentTo (readValueTree (state)));
    // A restore by the host must not be reported back to the host as a change.
    EXPECT_EQ (target.heard, "");

    for (int index = 0; index < target.plugin.getParameters().size(); ++index)
    {
        EXPECT_EQ (target.parameter (index).getValue(), source.parameter (index).getValue()) << index;
        EXPECT_EQ (target.parameter (index).getCurrentValueAsText(), source.parameter (index).getCurrentValueAsText()) << index;
    }

    // All three render the same noise. The source has played nothing before, so its filters start
    // out empty, and it can only be compared once the target's have settled.
    const auto heard = target.render (longer), old = kept.render (longer), expected = source.render (longer);
    EXPECT_EQ (target.getImpulse().toBase64String(), source.getImpulse().toBase64String());

    auto largestBefore = 0.0f, largestAfter = 0.0f;

    for (int channel = 0; channel < 2; ++channel)
    {
        // Up to the hand-over the old state must be heard without any difference.
        for (int i = 0; i < heardAt; ++i)
            largestBefore = std::max (largestBefore, std::abs (heard.getSample (channel, i) - old.getSample (channel, i)));

        // The dry path glides to its new values from the hand-over: once its filters' memory of the noise before has
        // faded, the two sound alike.
        for (int i = settled; i < longer.getNumSamples(); ++i)
            largestAfter = std::max (largestAfter, std::abs (heard.getSample (channel, i) - expected.getSample (channel, i)));
    }

    EXPECT_EQ (largestBefore, 0.0f) << "the restore was heard before its block";
    EXPECT_GT (std::abs (heard.getSample (0, heardAt + 64) - old.getSample (0, heardAt + 64)), 0.0f) << "not heard from its block";
    EXPECT_LT (largestAfter, 1.0e-6f);
}

TEST_F (Plugin, ARestoreTakesANewSpaceAtOnceAndLeavesItsDecodingToTheReverb)
{
    // Unprepared, the reverb makes no convolvers, so the decoding waits for it, and what the restore did stays to be seen.
    // The window is open, on the thread that restores, as a workstation's often is.
    Instance instance (0.0);
    // Declared after the instance, so the window closes before the plug-in goes.
    const std::unique_ptr<juce::AudioProcessorEditor> editor (instance.plugin.createEditorIfNeeded());
    showInWindow (*editor);
    pumpPending();
    auto& pool = instance.plugin.getMainController().getPools().getAudioFilePool();
    // The references of what is decoded so far; as long as this list stays the same, nothing more
    // was decoded.
    const auto held = pool.getLoadedReferenceStrings();
    const juce::String forestFlow ("{PROJECT_FOLDER}Forest Flow.wav");
    ASSERT_FALSE (held.contains (forestFlow));

    instance.selectImpulse (5);
    instance.awaitRestore();
    // Kept to be compared later: the same pointer then means that no second load was set up.
    const auto load = instance.getImpulse().getDeferredLoad();
    EXPECT_EQ (instance.getImpulse().toBase64String(), forestFlow);
    EXPECT_EQ (pool.getLoadedReferenceStrings(), held) << "decoded on the restoring thread";

    // Saved before the decoding, the state holds the new space, and saving decodes nothing either.
    const auto state = instance.save();
    EXPECT_EQ (pool.getLoadedReferenceStrings(), held) << "decoded on the saving thread";

    // This one is prepared, so it can decode the space and serve as the reference for the samples
    // below.
    Instance other;
    other.restore (state);
    other.awaitRestore();
    EXPECT_EQ (other.getImpulse().toBase64String(), forestFlow);

    // A restore of what is there already leaves it as it is.
    instance.restore (state);
    instance.awaitRestore();
    EXPECT_EQ (instance.getImpulse().getDeferredLoad(), load);
    ASSERT_NE (load, nullptr);

    // Preparing makes the reverb need the samples, so the load that was put off is carried out
    // here and the slot no longer has one pending.
    instance.plugin.prepareToPlay (44100.0, 512);
    EXPECT_EQ (instance.getImpulse().getDeferredLoad(), nullptr);
    EXPECT_TRUE (pool.getLoadedReferenceStrings().contains (forestFlow));
    const auto decoded = instance.getImpulse().getWholeFile(), atOnce = other.getImpulse().getWholeFile();
    // Checked first, since the comparison of samples needs buffers of the same length.
    ASSERT_EQ (decoded->getNumSamples(), atOnce->getNumSamples());
    EXPECT_GT (decoded->getNumSamples(), 44100);
    EXPECT_EQ (getLargestDifference (*decoded, *atOnce), 0.0f);
}

TEST_F (Plugin, TheHostsResetLeavesTheDryPathPlaying)
{
    // Plays the same tone twice, with or without a reset in between, and returns the second pass,
    // in which a filter that lost its memory would show at the start.
    const auto render = [] (bool resets)
    {
        Instance instance;
        instance.parameter (3).setValue (0.0f); // WetOut: the dry path alone
        instance.parameter (5).setValue (0.3f); // HPDry, so that the dry filters have something to remember
        const auto tone = makeSine (2, 8192, 220.0, 44100.0);
        instance.render (tone);

        if (resets)
            instance.plugin.reset();

        return instance.render (tone);
    };

    const auto played = render (false);
    // Makes sure that the dry path is heard at all before a difference of zero is taken to mean
    // something.
    EXPECT_GT (played.getMagnitude (0, played.getNumSamples()), 0.1f);
    EXPECT_EQ (getLargestDifference (render (true), played), 0.0f);
}

TEST_F (Plugin, TheStateInForceRestoredWhilePlayingOrStoppedChangesNoSample)
{
    // Restored while the host plays, or once it has stopped and the plug-in takes it for a host that plays nothing, where
    // every knob of the restore is in force at once: the filters of both paths play on with what they heard.
    const auto render = [&] (bool restores, bool stops)
    {
        Instance instance;
        instance.parameter (5).setValue (0.5f); // HPDry and HPWet at 1 kHz, where a filter that forgot would be heard
        instance.parameter (2).setValue (0.5f);
        instance.parameter (1).setValue (0.8f);
        auto heard = instance.render (noise);

        // Saves and restores its own state, so no value changes and any difference in sound comes
        // from the act of restoring.
        if (restores)
            instance.restore (instance.save());

        if (stops)
        {
            // No blocks are rendered while this waits, and that is how the plug-in comes to see
            // the host as paused.
            EXPECT_TRUE (pumpUntil ([&] { return instance.plugin.getStateRestorer().getHostActivity().isPaused(); }));
        }

        const auto after = instance.render (makeNoise (2, 6000, 2, 0.5f));
        // Grows the buffer and keeps its content, so both passes stand one after the other: 6000
        // samples and 6000 more.
        heard.setSize (2, noise.getNumSamples() + after.getNumSamples(), true);

        for (int channel = 0; channel < 2; ++channel)
            heard.copyFrom (channel, noise.getNumSamples(), after, channel, 0, after.getNumSamples());

        return heard;
    };

    const auto played = render (false, false);

    // The same undisturbed render is the reference for both cases, as the pause too must leave no
    // trace.
    for (const auto stops : { false, true })
    {
        SCOPED_TRACE (stops ? "stopped" : "playing");
        EXPECT_EQ (getLargestDifference (render (true, stops), played), 0.0f);
    }
}

TEST_F (Plugin, ARestoreAfterAPauseHasItsCutoffsInForceFromItsFirstBlock)
{
    // A burst through the shortest space, then silence until the reverb's ring-out and every filter's memory are exact
    // zeros, and the host stops: a restore then, with other cutoffs for all four filters, has each of them at its new
    // cutoff from the first block on, with no glide, as in a render that had them from the start.
    constexpr int burst = 11025, restoreAt = 258 * 512, length = restoreAt + 43 * 512;
    // Static, so that the lambda below can use it without capturing it.
    static constexpr std::array cutoffs { 1, 2, 4, 5 }; // LPWet, HPWet, LPDry, HPDry
    constexpr std::array before { 0.9f, 0.3f, 0.85f, 0.25f }, after { 0.55f, 0.6f, 0.5f, 0.6f };
    auto input = makeNoise (2, length, 3, 0.5f);

    // At 44100 Hz the noise lasts a quarter of a second and the silence goes on to sample 132096,
    // just short of three seconds. From there the noise that was left in place begins again, for
    // 43 blocks.
    for (int channel = 0; channel < 2; ++channel)
        input.clear (channel, burst, restoreAt - burst);

    const auto part = [&] (int start, int end)
    {
        Buffer copy (2, end - start);

        for (int channel = 0; channel < 2; ++channel)
            copy.copyFrom (channel, 0, input, channel, start, end - start);

        return copy;
    };

    // The space is taken first and the plug-in prepared again; the knobs are turned last, on an
    // instance that is ready to play.
    const auto prepareWith = [] (Instance& instance, const std::array<float, 4>& knobs)
    {
        instance.selectImpulse (5); // Forest Flow
        instance.awaitRestore();
        instance.plugin.prepareToPlay (44100.0, 512);

        for (size_t i = 0; i < cutoffs.size(); ++i)
            instance.parameter (cutoffs[i]).setValue (knobs[i]);
    };

    Instance source;
    prepareWith (source, after);
    // The state to restore: the same space, but with the other four cutoffs.
    const auto restored = source.save();

    // From the restore's block on.
    const auto render = [&] (const std::array<float, 4>& knobs, bool restores)
    {
        Instance instance;
        prepareWith (instance, knobs);
        const auto heard = instance.render (part (0, restoreAt));
        // Demands exact zeros in the last tenth of a second before the restore; leftovers of the
        // burst would make the renders differ for a reason other than the cutoffs.
        EXPECT_EQ (heard.getMagnitude (restoreAt - 4410, 4410), 0.0f) << "still ringing at the restore";

        if (restores)
        {
            instance.restore (restored);
            instance.awaitRestore();
            // The restore counts as one made in a pause only if the plug-in has noticed the pause
            // before the next block comes.
            EXPECT_TRUE (pumpUntil ([&] { return instance.plugin.getStateRestorer().getHostActivity().isPaused(); }));
        }

        return instance.render (part (restoreAt, length));
    };

    const auto fromTheStart = render (after, false), kept = render (before, false);
    // The two sets of cutoffs must sound different, or the exact match below would hold even if
    // the restore did nothing.
    EXPECT_GT (getLargestDifference (fromTheStart, kept), 0.01f);
    EXPECT_EQ (getLargestDifference (render (before, true), fromTheStart), 0.0f);
}

TEST_F (Plugin, TurnedOffAndOnAgainAtTheSameRateItPlaysAsFromItsFirstPrepare)
{
    // As a host turns it off and on again while it plays, around a preset load: whatever it played before, nothing of it
    // is heard after, in either path, at the rate and block size it had or at others.
    const auto tone = makeSine (2, 8192, 220.0, 44100.0);

    // The instance starts at 44100 Hz and blocks of 512, so the first pair repeats its setting,
    // the second changes the rate and the third the block size.
    for (const auto& [rate, blockSize] : { std::pair { 44100.0, 512 }, std::pair { 48000.0, 512 }, std::pair { 44100.0, 256 } })
    {
        const auto render = [&] (bool playsFirst)
        {
            Instance instance;
            instance.parameter (5).setValue (0.3f); // HPDry, so that the dry filters have something to remember
            instance.parameter (1).setValue (0.6f); // LPWet and HPWet, and the wet ones too
            instance.parameter (2).setValue (0.2f);

            // The only difference between the two renders: one has signal in its filters and
            // reverb when it is turned off.
            if (playsFirst)
                instance.render (noise);

            instance.plugin.releaseResources();
            instance.plugin.prepareToPlay (rate, blockSize);
            // The host keeps to the block size that it has just announced.
            return instance.render (tone, { blockSize });
        };

        const auto fresh = render (false);
        EXPECT_GT (fresh.getMagnitude (0, fresh.getNumSamples()), 0.1f);
        EXPECT_EQ (getLargestDifference (render (true), fresh), 0.0f) << rate << " " << blockSize;
    }
}

TEST_F (Plugin, AStateThatCannotBeReadChangesNothing)
{
    Instance instance;
    const auto defaults = instance.save();
    // Moves one knob away from the saved defaults, so a cut-off state that was taken even in part
    // would show.
    instance.parameter (0).setValue (0.9f);
    const auto before = instance.save();

    // Cuts the state short at 0, 7, 14 bytes and so on, always below its full size.
    for (size_t size = 0; size < defaults.getSize(); size += 7)
        instance.restore ({ defaults.getData(), size });

    // 4000 bytes of the noise's samples, which is data of no known form.
    instance.restore ({ noise.getReadPointer (0), 4000 });
    // This one can be read as a tree, but has nothing in it beyond its type.
    instance.restore (writeValueTree (juce::ValueTree ("ControlData")));
    // Compares the saved bytes, so it covers everything that a state holds.
    EXPECT_EQ (instance.save(), before);
}

TEST_F (Plugin, AStoredStateNamesOnlyAPresetInThePresetFolders)
{
    Instance instance;
    // The folder that the stored path must lie in.
    const auto presets = ProjectHandler::getUserPresetDirectory (instance.plugin.getMainController().getProjectInfo());
    const auto inside = presets.getChildFile ("Bank/Warm.preset").getFullPathName();
    const auto state = readValueTree (instance.save());

    // Each pair holds the stored path and what must be left of it. Only the first is kept; the
    // others lie outside the folder, climb out of it by "..", have another ending or are not
    // absolute, and leave no file loaded.
    const std::pair<juce::String, juce::String> cases[] = {
        { inside, inside },
        { presets.getParentDirectory().getChildFile ("elsewhere.preset").getFullPathName(), {} },
        { presets.getFullPathName() + "/../../escape.preset", {} },
        { presets.getChildFile ("Bank/notes.txt").getFullPathName(), {} },
        { "Bank/Warm.preset", {} },
    };

    for (const auto& [stored, kept] : cases)
    {
        // Changes a copy, since setting the property on the shared tree would carry it into the
        // next case.
        instance.restore (writeValueTree (state.createCopy().setProperty ("UserPreset", stored, nullptr)));
        instance.awaitRestore();
        EXPECT_EQ (instance.plugin.getMainController().getUserPresetHandler().getCurrentlyLoadedFile().getFullPathName(), kept)
            << stored;
    }
}

TEST_F (Plugin, AutomatesAndRendersWithoutAllocating)
{
    // Prepared for blocks of 128 while the block below has 6000 samples, so a block longer than
    // announced must not allocate either.
    Instance instance (192000.0, 128);
    auto block = noise;
    juce::MidiBuffer midi;

    runOnThreads (1,
                  [&] (int)
                  {
                      // Made within the thread that renders, so that it covers the calls made
                      // there.
                      const AllocationGuard guard;

                      for (int index = 0; index < 7; ++index)
                      {
                          // Each block after the first is rendered with the knob that was turned
                          // just before it. The block is processed in place, so each pass starts
                          // from the output of the last.
                          instance.plugin.processBlock (block, midi);
                          instance.parameter (index).setValue (0.5f);
                      }
                  });

    EXPECT_EQ (instance.parameter (6).getValue(), 0.5f);
    EXPECT_EQ (instance.parameter (0).getDefaultValue(), 0.31f);
}

namespace
{
// The louder channel's level, so a signal in one channel alone still counts.
float rms (const Buffer& audio) { return std::max (audio.getRMSLevel (0, 0, audio.getNumSamples()), audio.getRMSLevel (1, 0, audio.getNumSamples())); }

bool isFinite (const Buffer& audio)
{
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        for (const auto sample : samplesOf (audio, channel))
            if (! std::isfinite (sample))
                return false;

    return true;
}

/** Walks a host's calls, given as words: "prepare RATE SIZE", "release", and "KIND LENGTH" for a block whose
    input is "noise", "nan", "inf" or "tiny" (denormal). Every block is rendered without allocating and must come out finite. */
void walk (FrontendProcessor& plugin, const juce::String& calls, const Buffer& noise)
{
    const auto words = juce::StringArray::fromTokens (calls, false);
    // Copied once here, so the copies made for each block later have their memory already.
    auto block = noise;
    juce::MidiBuffer midi;

    for (int index = 0; index < words.size(); ++index)
    {
        const auto word = words[index];

        if (word == "prepare")
        {
            plugin.prepareToPlay (words[index + 1].getDoubleValue(), words[index + 2].getIntValue());
            // Skips the two numbers just read; the loop's own step then moves on to the next call.
            index += 2;
            continue;
        }

        if (word == "release")
        {
            plugin.releaseResources();
            continue;
        }

        // Any other word is the kind of a block, and the word after it is its length.
        const auto length = words[++index].getIntValue();
        // 0 stands for no poison, which fits "noise" and shows up a word that isn't known. Three
        // times the smallest denormal is still denormal.
        const auto poison = word == "nan"    ? std::numeric_limits<float>::quiet_NaN()
                            : word == "inf"  ? std::numeric_limits<float>::infinity()
                            : word == "tiny" ? std::numeric_limits<float>::denorm_min() * 3.0f
                                             : 0.0f;
        ASSERT_TRUE (word == "noise" || poison != 0.0f) << word;
        ASSERT_LE (length, noise.getNumSamples());

        // Starts each block from the clean noise, as the one before was poisoned and then
        // overwritten by the output.
        block.makeCopyOf (noise, true);

        // Every third sample is replaced, from 0 in the first channel and from 1 in the second,
        // and the sign changes with odd and even positions: 0 gets plus, 3 minus, 6 plus.
        if (poison != 0.0f)
            for (int channel = 0; channel < 2; ++channel)
                for (int sample = channel; sample < length; sample += 3)
                    block.setSample (channel, sample, sample % 2 == 0 ? poison : -poison);

        Buffer view (block.getArrayOfWritePointers(), 2, 0, length);
        {
            const AllocationGuard guard;
            plugin.processBlock (view, midi);
        }

        // Names the calls up to and including the one that went wrong. A failed assertion leaves
        // only this function, so the caller has to ask whether there was one.
        ASSERT_TRUE (isFinite (view)) << "after " << words.joinIntoString (" ", 0, index + 1);
    }
}
} // namespace

TEST_F (Plugin, OutlivesAHostThatCallsItInAnyOrderAndFeedsItNoNumbers)
{
    // Each walk ends prepared at 44100 Hz for blocks of 512, where the level is then compared with a clean instance's.
    const char* walks[] {
        "noise 512 noise 0 noise 1 prepare 44100 512",
        "release noise 64 release prepare 44100 512",
        "prepare 44100 64 noise 4096 noise 1 noise 0 noise 700 release release prepare 44100 512",
        "prepare 48000 256 release prepare 96000 128 noise 128 prepare 22050 1 noise 1 noise 333 release noise 512 "
        "prepare 44100 512 prepare 44100 512",
        "prepare 44100 512 nan 512 noise 512",
        "prepare 44100 512 inf 1 noise 512 inf 4096",
        "prepare 44100 512 tiny 4096 tiny 512",
        "prepare 96000 32 nan 4000 inf 7 tiny 512 release prepare 44100 512 inf 512",
    };

    // The output must be back at its level this many blocks after the abuse ends.
    constexpr int recoveryBlocks = 8, measuredBlocks = 4;
    const auto input = makeNoise (2, 4096, 3, 0.5f), clean = makeNoise (2, 512, 4, 0.5f);

    // Only the wet signal is heard, so a reverb that stays silent is found too.
    const auto wetOnly = [] (Instance& instance) { instance.parameter (6).setValue (0.0f); };
    Instance reference;
    wetOnly (reference);
    float expected = 0.0f;

    // Each pass replaces the level, so the one kept is that of the twelfth block, when the reverb
    // has had time to build up.
    for (int index = 0; index < recoveryBlocks + measuredBlocks; ++index)
        expected = rms (reference.render (clean));

    ASSERT_GT (expected, 0.01f);

    for (const auto* calls : walks)
    {
        SCOPED_TRACE (calls);
        // Left unprepared, so that the walk alone decides on the calls; the first one sends blocks
        // before any prepare.
        Instance instance (0.0);
        wetOnly (instance);

        runOnThreads (1, [&] (int) { walk (instance.plugin, calls, input); });
        // Stops here if the walk failed, as its remaining calls were not made and the levels would
        // say nothing.
        ASSERT_FALSE (testing::Test::HasFatalFailure());

        // Eight blocks of 512 are 4096 samples, about 93 ms at 44100 Hz.
        for (int index = 0; index < recoveryBlocks; ++index)
            instance.render (clean);

        for (int index = 0; index < measuredBlocks; ++index)
        {
            const auto level = rms (instance.render (clean));
            // Leaves room for a factor of two each way: for an expected level of 0.1, anything
            // between 0.05 and 0.2 will do.
            EXPECT_TRUE (std::isfinite (level) && level > expected * 0.5f && level < expected * 2.0f) << level << " for " << expected;
        }
    }
}

TEST_F (Plugin, TheWindowFollowsTheScaleFactor)
{
    Instance instance;
    const std::unique_ptr<juce::AudioProcessorEditor> editor (instance.plugin.createEditorIfNeeded());
    EXPECT_EQ (editor->getLocalBounds(), juce::Rectangle (770, 350));

    instance.plugin.getMainController().getSettingManager().setGlobalScaleFactor (1.5, juce::sendNotificationSync);
    // 770 by 350 times 1.5 is 1155 by 525.
    EXPECT_TRUE (pumpUntil ([&] { return editor->getLocalBounds() == juce::Rectangle (1155, 525); }));
}

TEST_F (Plugin, TheBackgroundIsTheProductsPictureAtSevenTenths)
{
    Instance instance;
    auto* script = dynamic_cast<ProcessorWithScriptingContent*> (findInterfaceScriptProcessor (instance.plugin.getMainController()));
    ASSERT_NE (script, nullptr);
    const auto background = script->getScriptingContent()->getComponentByName ("ScriptImage1");
    auto* image = dynamic_cast<ScriptImage*> (background.get());
    ASSERT_NE (image, nullptr);

    EXPECT_FLOAT_EQ ((float) image->get ("scale"), 0.7f);
    // The picture keeps its full size here; at 0.7 it comes to 770 by 350, the size of the window.
    EXPECT_EQ (image->getImage().getBounds(), juce::Rectangle (1100, 500)) << "the picture and not the placeholder";
}

TEST_F (Plugin, AKnobAndItsHostParameterFollowEachOther)
{
    Instance instance;
    const std::unique_ptr<juce::AudioProcessorEditor> editor (instance.plugin.createEditorIfNeeded());
    showInWindow (*editor);

    auto* knob = findShown<juce::Slider> (*editor);
    ASSERT_NE (knob, nullptr);

    const auto centre = assets::layout::knobs[0].getBox().toFloat().getCentre();
    // Drags upwards by 60 pixels in two steps, which must raise the value from its default of 0.31
    // to above 0.4.
    WindowMouse (*editor).down (centre).drag (centre.translated (0, -10)).drag (centre.translated (0, -60)).up();

    ASSERT_TRUE (pumpUntil ([&] { return instance.parameter (0).getValue() > 0.4f; }));
    // With every "(0)" taken out nothing may be left: each change came within a gesture of its
    // own, and only parameter 0 changed.
    EXPECT_TRUE (instance.heard.isNotEmpty() && instance.heard.replace ("(0)", "").isEmpty()) << instance.heard;

    instance.heard.clear();
    instance.parameter (0).setValue (0.1f);
    EXPECT_TRUE (pumpUntil ([&] { return std::abs (knob->getValue() - 0.1) < 1.0e-6; }));
    pumpPending();
    // The knob follows the host, but the host must not hear its own change back.
    EXPECT_EQ (instance.heard, "");
}

TEST_F (Plugin, TheSelectorChangesSoundAndWaveformWithoutTouchingTheDrySignal)
{
    // The second instance gets the same blocks but no selection, so it shows what the dry signal
    // must be.
    Instance instance, undisturbed;
    const std::unique_ptr<juce::AudioProcessorEditor> editor (instance.plugin.createEditorIfNeeded());
    showInWindow (*editor);

    // Paints the whole window and copies out the waveform's part, so a later paint can't change an
    // earlier picture.
    const auto getWaveform = [&] { return paintToImage (*editor).getClippedImage (assets::layout::waveform.toRectangle()).createCopy(); };
    // Counts pixels of the waveform's colour; more than 2000 mean that a curve is there and not an
    // empty area.
    const auto isDrawn = [] (const juce::Image& image)
    { return countPixels (image, image.getBounds(), juce::Colour (0xff5fe0d0), 100) > 2000; };
    ASSERT_TRUE (pumpUntil ([&] { return isDrawn (getWaveform()); }));

    const auto before = getWaveform();
    savePicture (paintToImage (*editor), "window");

    // With WetIn at 0 the two spaces can't be told apart by ear, so any difference comes from a
    // disturbed dry path.
    for (auto* each : { &instance, &undisturbed })
        each->parameter (0).setValue (0.0f);

    // Both must render equally often, since what their filters remember depends on everything
    // played so far.
    const auto renderBoth = [&] { EXPECT_EQ (getLargestDifference (instance.render (noise), undisturbed.render (noise)), 0.0f); };
    renderBoth();
    findShown<juce::ComboBox> (*editor)->setSelectedId (2, juce::sendNotificationSync);

    EXPECT_TRUE (pumpUntil (
        [&]
        {
            // Renders on while the new space is being loaded, so the dry signal is checked during
            // the change and not just after it.
            renderBoth();
            const auto now = getWaveform();
            return instance.getImpulse().toBase64String().contains ("Astral Nebula") && isDrawn (now) && ! haveSamePixels (now, before);
        }));
}
/** The product's interface with lines of script added to its onInit. */
class ScriptedLook : public Plugin
{
protected:
    // In the order of the host's parameters.
    static constexpr const char* knobIds[] { "WetInKnob", "LPWetKnob", "HPWetKnob", "WetOutKnob", "LPDryKnob", "HPDryKnob", "DryOutKnob" };

    JavascriptProcessor& getInterface()
    {
        auto* chain = instance.plugin.getMainController().getMainSynthChain();
        return dynamic_cast<JavascriptProcessor&> (*ProcessorHelpers::findProcessorWithId (chain, "Interface"));
    }

    void addToInterface (const juce::String& lines)
    {
        auto& script = getInterface();
        auto* onInit = script.getSnippet (0);
        // Puts the lines after the existing onInit, so they can refer to the controls that it
        // makes.
        onInit->replaceContent (onInit->getSnippetAsFunction() + "\n" + lines);

        std::optional<juce::Result> result;
        // The callback writes to a local variable, so the function has to wait for it before it
        // goes on.
        script.compileScript ([&] (const JavascriptProcessor::SnippetResult& done) { result = done.result; });
        ASSERT_TRUE (pumpUntil ([&] { return result.has_value(); }));
        ASSERT_TRUE (result->wasOk()) << result->getErrorMessage();
    }

    /** Draw functions that keep their draw object in "drawn", by the control's id. */
    static juce::String drawingFunctions()
    {
        // The small square shows the value: at a width of 96 and a value of 0.5 its left edge is
        // at 6 + 80 * 0.5 = 46. At 1 it ends level with the ellipse's right edge.
        return "var drawn = {};\n"
               "const var drawKnob = function (g, obj) { g.fillAll (0xFF102030); g.setColour (0xFF40C0FF);"
               " g.fillEllipse ([6, 6, obj.area[2] - 12, obj.area[3] - 12]); g.setColour (0xFFFFFFFF);"
               " g.fillRect ([6 + (obj.area[2] - 16) * obj.valueNormalized, obj.area[3] / 2 - 2, 4, 4]); drawn[obj.id] = obj; };\n"
               "const var drawBox = function (g, obj) { g.fillAll (0xFF302010); g.setColour (0xFFFFE0A0);"
               " g.drawAlignedText (obj.text, obj.area, 'centred'); drawn.ComboBox1 = obj; };\n";
    }

    // Runs an expression in the interface's own engine, so it sees the variables that the added
    // script defined.
    juce::var evaluate (const juce::String& expression)
    {
        auto result = juce::Result::ok();
        const auto value = getInterface().getScriptEngine()->evaluate (expression, &result);
        EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
        return value;
    }

    /** The same function, run with the same draw object through a Graphics object of its own, replayed into an image. */
    juce::Image drawReference (const juce::String& function, const juce::String& id, juce::Rectangle<int> size)
    {
        auto& controller = instance.plugin.getMainController();
        auto& script = getInterface();
        auto* host = dynamic_cast<ScriptHost*> (&script);
        const juce::var graphics (new ScriptingObjects::GraphicsObject (host, &controller, nullptr));
        // Uses the draw object that the real paint left in "drawn", so the window must have been
        // painted first.
        const juce::var arguments[] = { graphics, evaluate ("drawn." + id) };

        auto result = juce::Result::ok();
        // Calling the function only records drawing actions; nothing is painted until they are
        // replayed below.
        script.getScriptEngine()->invokeWithThisObject (evaluate (function), juce::var::NativeFunctionArgs ({}, arguments, 2), &result);
        EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();

        auto& handler = objectAs<ScriptingObjects::GraphicsObject> (graphics)->getHandler();
        // Makes the recorded actions available to the iterator, so it has to come before the
        // iterator is made.
        handler.flush();
        // Cleared to transparent, so that a spot the script leaves unpainted shows up in the
        // comparison.
        juce::Image image (juce::Image::ARGB, size.getWidth(), size.getHeight(), true);
        juce::Graphics g (image);
        DrawActions::Handler::Iterator actions (&handler);

        while (auto action = actions.getNextAction())
            action->perform (g);

        return image;
    }

    // Counts pixels that differ at all. Both images must have the same size, as only the first
    // one's is used.
    static int countDifferences (const juce::Image& a, const juce::Image& b)
    {
        int different = 0;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                different += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;

        return different;
    }

    // Searches depth first and, unlike findShown(), also looks at hidden components.
    static juce::Component* findById (juce::Component& parent, const juce::String& id)
    {
        for (auto* child : parent.getChildren())
            if (auto* found = child->getComponentID() == id ? child : findById (*child, id))
                return found;

        return nullptr;
    }

    Instance instance;
};

TEST_F (ScriptedLook, KnobsAndSelectorWithALocalLookAreDrawnByTheScript)
{
    juce::String lines = drawingFunctions() + "const var look = Content.createLocalLookAndFeel();\n"
                                              "look.registerFunction ('drawRotarySlider', drawKnob);\n"
                                              "look.registerFunction ('drawComboBox', drawBox);\n"
                                              "Content.getComponent ('ComboBox1').setLocalLookAndFeel (look);\n";

    // The look is set on each control by itself, as it is local and applies only where it was
    // given.
    for (const auto* id : knobIds)
        lines << "Content.getComponent ('" << id << "').setLocalLookAndFeel (look);\n";

    addToInterface (lines);

    const std::unique_ptr<juce::AudioProcessorEditor> editor (instance.plugin.createEditorIfNeeded());
    showInWindow (*editor);
    pumpPending();

    // This paint is also what fills "drawn" for the checks and references below.
    const auto window = paintToImage (*editor);
    savePicture (window, "scripted-look");

    EXPECT_NEAR ((double) evaluate ("drawn.WetInKnob.valueNormalized"), 0.31, 1e-6);
    EXPECT_EQ ((double) evaluate ("drawn.WetInKnob.min"), 0.0);
    EXPECT_EQ ((double) evaluate ("drawn.WetInKnob.max"), 1.0);
    EXPECT_EQ ((double) evaluate ("drawn.WetInKnob.skew"), 1.0);
    EXPECT_EQ (evaluate ("drawn.ComboBox1.text").toString(), "Covered In Light");

    for (const auto* id : { "WetInKnob", "LPWetKnob", "HPWetKnob", "WetOutKnob", "LPDryKnob", "HPDryKnob", "DryOutKnob", "ComboBox1" })
    {
        auto* control = findById (*editor, id);
        ASSERT_NE (control, nullptr) << id;

        // The control's area in the window's coordinates, so its pixels can be cut out of the
        // picture of the whole window.
        const auto area = editor->getLocalArea (control, control->getLocalBounds());
        const auto shown = window.getClippedImage (area).createCopy();
        const auto isBox = juce::String (id) == "ComboBox1";
        const auto reference = drawReference (isBox ? "drawBox" : "drawKnob", id, control->getLocalBounds());
        EXPECT_EQ (countDifferences (shown, reference), 0) << id;
    }

    // A drag through the window redraws the knob with its new value and still moves its host parameter.
    const auto centre = assets::layout::knobs[0].getBox().toFloat().getCentre();
    WindowMouse (*editor).down (centre).drag (centre.translated (0, -10)).drag (centre.translated (0, -60)).up();
    ASSERT_TRUE (pumpUntil ([&] { return instance.parameter (0).getValue() > 0.4f; }));

    EXPECT_TRUE (pumpUntil (
        [&]
        {
            // "drawn" is only updated when the control is drawn, so each try paints the window
            // again.
            paintToImage (*editor);
            return (double) evaluate ("drawn.WetInKnob.valueNormalized") > 0.4;
        }));
}

TEST_F (ScriptedLook, WithAGlobalObjectTheSelectorFollowsItAndTheKnobsKeepTheirFilmstrip)
{
    // Opened before the script is changed, so the window has to take over the recompiled interface
    // while it is showing.
    const std::unique_ptr<juce::AudioProcessorEditor> editor (instance.plugin.createEditorIfNeeded());
    showInWindow (*editor);
    pumpPending();
    // The reference for the knobs, painted while no script has a say in their look.
    const auto before = paintToImage (*editor);

    addToInterface (drawingFunctions() + "const var look = Engine.createGlobalScriptLookAndFeel();\n"
                                         "look.registerFunction ('drawRotarySlider', drawKnob);\n"
                                         "look.registerFunction ('drawComboBox', drawBox);\n");

    // Paints until the selector has been drawn by the script once, as the window may still show
    // the old controls at first.
    ASSERT_TRUE (pumpUntil (
        [&]
        {
            paintToImage (*editor);
            return evaluate ("drawn.ComboBox1").isObject();
        }));

    // The recompiled interface has controls of its own.
    auto* box = findById (*editor, "ComboBox1");
    ASSERT_NE (box, nullptr);
    const auto boxArea = editor->getLocalArea (box, box->getLocalBounds());

    const auto after = paintToImage (*editor);
    savePicture (after, "global-look");
    // The selector must match the script's own drawing exactly.
    EXPECT_EQ (countDifferences (after.getClippedImage (boxArea).createCopy(), drawReference ("drawBox", "ComboBox1", box->getLocalBounds())), 0);

    const auto knobArea = assets::layout::knobs[0].getBox().toRectangle();
    // The knob function is registered as well, but must not have been called: the knob keeps its
    // pictures, and its pixels are those from before.
    EXPECT_FALSE (evaluate ("drawn.WetInKnob").isObject());
    EXPECT_EQ (countDifferences (after.getClippedImage (knobArea).createCopy(), before.getClippedImage (knobArea).createCopy()), 0);
}

} // namespace vexa::test
