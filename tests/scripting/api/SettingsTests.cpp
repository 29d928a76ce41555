/*
 * Evaluates script expressions on the Settings object, compares the text they give, and then looks
 * at the C++ side to see whether the call arrived. The fixture tests attach no audio device, so
 * the device getters answer with empty values there. The two plain tests build a controller of
 * their own, hand it a juce::AudioDeviceManager with a fake device type, call attachDevices before
 * initialiseDevices, and read the manager's setup after scripted changes.
 */
#include "core/controller/automation/MidiControllerAutomationHandler.h"
#include "core/controller/files/FrontendHandler.h"
#include "core/services/log/DebugLogger.h"
#include "core/controller/settings/AudioProcessorDriver.h"
#include "core/support/FakeDevice.h"
#include "scripting/objects/ScriptFile.h"
#include "scripting/processors/ScriptFixture.h"
#include "scripting/processors/ScriptInController.h"
#include "support/TemporaryFolder.h"

namespace vexa::test
{
using SettingsApi = ScriptFixture;

TEST_F (SettingsApi, HoldsTheZoomWithinItsRange)
{
    compile ("");

    // The range is 0.25 to 2.0: 3 comes back as 2.0 and 0.1 as 0.25. The level passes through a
    // float, so 1.1 reads back as 1.100000023841858, the nearest float widened to a double; a
    // comparison with plain 1.1 would be false.
    expectAfterRunning ({ { "Settings.setZoomLevel(3); Settings.getZoomLevel()", "2.0" },
                          { "Settings.setZoomLevel(0.1); Settings.getZoomLevel()", "0.25" },
                          { "Settings.setZoomLevel(1.1); Settings.getZoomLevel() == 1.100000023841858", "true" } });
}

TEST_F (SettingsApi, GivesEmptyDeviceAnswersInsideAHost)
{
    compile ("");

    // With no open device the names are empty text and the lists empty arrays, while the sample
    // rate is -1.0 and the buffer size and output channel are 0. The MIDI inputs are only checked
    // for being an array, because the test doesn't determine which ones are present.
    expectAfterRunning ({ { "Settings.getAvailableDeviceTypes()", "[]" },
                          { "Settings.getAvailableDeviceNames()", "[]" },
                          { "Settings.getCurrentAudioDevice()", "" },
                          { "Settings.getCurrentAudioDeviceType()", "" },
                          { "Settings.getCurrentSampleRate()", "-1.0" },
                          { "Settings.getCurrentBufferSize()", "0" },
                          { "Settings.getCurrentOutputChannel()", "0" },
                          { "Settings.getAvailableSampleRates()", "[]" },
                          { "Settings.isMidiInputEnabled('x')", "false" },
                          { "Settings.setBufferSize(128); Settings.setSampleRate(48000); Settings.getCurrentBufferSize()", "0" },
                          { "Array.isArray(Settings.getMidiInputDevices())", "true" } });
}

TEST_F (SettingsApi, SetsTheChannelFilterByIndex)
{
    compile ("");
    auto& filter = chain().getChannelFilter();

    // Script indices run from 0 to 16, and index 16 is the filter's zero-based channel 15, which
    // the last check reads directly. An index below the range simply reads as false.
    expectAfterRunning ({ { "Settings.isMidiChannelEnabled(0)", "true" },
                          { "Settings.toggleMidiChannel(16, true); Settings.isMidiChannelEnabled(16)", "true" },
                          { "Settings.toggleMidiChannel(0, false); Settings.isMidiChannelEnabled(0)", "false" },
                          { "Settings.isMidiChannelEnabled(-1)", "false" } });

    // Comparing the whole exported state shows that 17 and -1 change no channel at all, not merely
    // that they leave channel 15 alone.
    const auto before = filter.exportData();
    run ("Settings.toggleMidiChannel(17, true); Settings.toggleMidiChannel(-1, true);");
    EXPECT_EQ (filter.exportData(), before);
    EXPECT_TRUE (filter.isChannelEnabled (15));
}

TEST_F (SettingsApi, StoresWhatItIsGivenAndReportsTheMissingTracer)
{
    compile ("");
    auto& driver = controller.getSettingManager();

    expectAfterRunning ({ { "Settings.setVoiceMultiplier(4); Settings.getCurrentVoiceMultiplier()", "4" },
                          { "Settings.setEnableOpenGL(true); Settings.isOpenGLEnabled()", "true" },
                          { "Settings.setDiskMode(1); Settings.getDiskMode()", "1" },
                          { "Settings.crashAndBurn(); 1", "1" },
                          { "Settings.getUserDesktopSize().length", "2" } });

    // Reading the driver and the sample manager directly shows that the values left the script
    // object: disk mode 1 leaves a preload multiplier of 2.
    EXPECT_EQ (driver.voiceAmountMultiplier.load(), 4);
    EXPECT_EQ (controller.getSampleManager().getPreloadMultiplier(), 2);
    EXPECT_EQ (takeSoftErrors().size(), 0);

    auto& logger = controller.getDebugLogger();
    run ("Settings.setEnableDebugMode(true);");
    EXPECT_TRUE (logger.isLogging());
    run ("Settings.setEnableDebugMode(false);");
    EXPECT_FALSE (logger.isLogging());

    registerTestModules (controller.getModuleRegistry());
    auto& automation = controller.getMidiAutomationHandler();
    // A connection takes two steps: the parameter is armed for learning, then a controller number,
    // here 7, is assigned to it. The assertion on one connection keeps the later count of 0 from
    // passing with nothing to clear.
    automation.activateMidiLearning (&addModule<GainEffect> (chain().getEffectChain(), "SimpleGain", "Gain"), 0, { 0.0, 1.0 });
    automation.assignLearnedController (7);
    ASSERT_EQ (automation.getNumActiveConnections(), 1);
    run ("Settings.clearMidiLearn();");
    EXPECT_EQ (automation.getNumActiveConnections(), 0);

    run ("Settings.startPerfettoTracing(); Settings.stopPerfettoTracing(0);");
    const auto errors = takeSoftErrors();
    ASSERT_EQ (errors.size(), 2);
    EXPECT_EQ (errors[0], "Perfetto is not enabled, make sure to compile your project / VEXA with PERFETTO=1");
}

TEST_F (SettingsApi, MovesTheSampleFolderOnlyToAFolderThatExists)
{
    TemporaryFolder folder;
    (folder / "plain.txt").create();
    (folder / "Samples").createDirectory();
    compile ("");
    auto& frontend = controller.getFrontendHandler();
    const auto before = frontend.getSampleLocation();
    const auto path = folder.get().getFullPathName();

    // Four arguments that are ignored: a File that is no folder, a File that doesn't exist, a
    // string instead of a File, and a number. None raises a script error or a soft error, so the
    // unchanged location is what shows the refusal.
    for (const auto* argument : { "FileSystem.fromAbsolutePath(path + '/plain.txt')", "FileSystem.fromAbsolutePath(path + '/missing')",
                                  "path + '/Samples'", "42" })
    {
        EXPECT_EQ (run ("var path = '" + path + "'; Settings.setSampleFolder(" + argument + ");"), "");
        EXPECT_EQ (frontend.getSampleLocation(), before) << argument;
    }

    EXPECT_TRUE (takeSoftErrors().isEmpty());
    EXPECT_EQ (run ("Settings.setSampleFolder(FileSystem.fromAbsolutePath('" + path + "/Samples'));"), "");
    EXPECT_EQ (frontend.getSampleLocation(), folder / "Samples");
}

TEST (SettingsWithDevices, ReadAndChangeTheOpenDevice)
{
    // The devices outlive the controller, whose driver keeps their setup as it goes.
    juce::AudioProcessorPlayer player;
    juce::AudioDeviceManager manager;
    manager.addAudioDeviceType (std::make_unique<FakeDeviceType>());

    TestController controller;
    auto& driver = controller.getSettingManager();
    driver.attachDevices ({ manager, player, nullptr, [] (const juce::String&) {} });
    driver.initialiseDevices (nullptr);
    ASSERT_NE (manager.getCurrentAudioDevice(), nullptr);

    ScriptInController script (controller, "");
    const auto evaluate = [&script] (const juce::String& expression) { return script.evaluate (expression); };

    // Strings come back in quotes from this evaluate, so an expected name carries them too. The
    // available rates are strings as well, whereas the current rate is a number.
    EXPECT_EQ (evaluate ("Settings.getAvailableDeviceTypes()"), "[\"Fake\"]");
    EXPECT_EQ (evaluate ("[Settings.getCurrentAudioDeviceType(), Settings.getCurrentAudioDevice()]"), "[\"Fake\", \"Fake\"]");
    EXPECT_EQ (evaluate ("Settings.getAvailableDeviceNames()"), "[\"Fake\"]");
    EXPECT_EQ (evaluate ("[Settings.getCurrentOutputChannel(), Settings.getCurrentSampleRate()]"), "[0, 44100.0]");
    EXPECT_EQ (evaluate ("Settings.getAvailableSampleRates()"), "[\"44100\", \"96000\"]");

    // 192 isn't among the sizes that the paired device further down lists to scripts, yet it
    // reaches the setup unchanged. An unknown device type, in contrast, is ignored.
    evaluate ("Settings.setBufferSize(192)");
    EXPECT_EQ (manager.getAudioDeviceSetup().bufferSize, 192);
    evaluate ("Settings.setAudioDeviceType('Nothing like it')");
    EXPECT_EQ (manager.getCurrentAudioDeviceType(), "Fake");
}

namespace
{
/** Opens with the outputs and the rate it is given, under either of two names. */
struct PairedDevice : FakeDevice
{
    explicit PairedDevice (const juce::String& deviceName) { name = deviceName; }

    // Keeps the requested channels and rate so that the getters report what was opened. A rate of
    // 0 or below falls back to 44100, while the base class still receives the rate as it came.
    juce::String open (const juce::BigInteger& in, const juce::BigInteger& out, double rate, int size) override
    {
        outputs = out;
        openRate = rate > 0.0 ? rate : 44100.0;
        return FakeDevice::open (in, out, rate, size);
    }

    juce::BigInteger getActiveOutputChannels() const override { return outputs; }
    double getCurrentSampleRate() override { return openRate; }

    juce::BigInteger outputs;
    double openRate = 44100.0;
};

struct PairedDeviceType : FakeDeviceType
{
    juce::StringArray getDeviceNames (bool wantsInputs) const override
    {
        return wantsInputs ? juce::StringArray() : juce::StringArray ({ "Fake", "Other" });
    }

    juce::AudioIODevice* createDevice (const juce::String& outputName, const juce::String&) override
    {
        // The caller takes ownership of the device, as JUCE expects. An empty name gives the first
        // one, Fake.
        return new PairedDevice (outputName.isEmpty() ? "Fake" : outputName);
    }
};
} // namespace

TEST (SettingsWithDevices, ChooseTheDeviceItsOutputPairAndItsRate)
{
    juce::AudioProcessorPlayer player;
    juce::AudioDeviceManager manager;
    manager.addAudioDeviceType (std::make_unique<PairedDeviceType>());

    TestController controller;
    auto& driver = controller.getSettingManager();
    driver.attachDevices ({ manager, player, nullptr, [] (const juce::String&) {} });
    driver.initialiseDevices (nullptr);
    ASSERT_NE (manager.getCurrentAudioDevice(), nullptr);

    ScriptInController script (controller, "");
    const auto evaluate = [&script] (const juce::String& expression) { return script.evaluate (expression); };

    EXPECT_EQ (evaluate ("Settings.getAvailableOutputChannels().length"), "3");
    EXPECT_EQ (evaluate ("Settings.getAvailableOutputChannels()[2]"), "\"Phones\"");
    EXPECT_EQ (evaluate ("Settings.getAvailableBufferSizes()"), "[64, 96, 128, 256]");

    evaluate ("Settings.setOutputChannel(1)");
    // The outputs are counted in stereo pairs. Pair 1 covers channels 2 and 3, which as a bit mask
    // is 4 + 8 = 12.
    EXPECT_EQ (manager.getAudioDeviceSetup().outputChannels, juce::BigInteger (12));
    EXPECT_EQ (evaluate ("Settings.getCurrentOutputChannel()"), "1");

    auto* device = dynamic_cast<PairedDevice*> (manager.getCurrentAudioDevice());
    ASSERT_NE (device, nullptr);
    // Clearing the mask on the device itself leaves no active pair to be found, hence -1. The
    // pointer mustn't be used after setAudioDevice below, which makes the manager open another
    // device in its place.
    device->outputs.clear();
    EXPECT_EQ (evaluate ("Settings.getCurrentOutputChannel()"), "-1");

    evaluate ("Settings.setSampleRate(96000)");
    EXPECT_EQ (manager.getAudioDeviceSetup().sampleRate, 96000.0);

    evaluate ("Settings.setAudioDevice('Other')");
    EXPECT_EQ (evaluate ("Settings.getCurrentAudioDevice()"), "\"Other\"");

    evaluate ("Settings.toggleMidiInput('', true)");
    EXPECT_EQ (evaluate ("Settings.isMidiInputEnabled('')"), "false");
}
} // namespace vexa::test
