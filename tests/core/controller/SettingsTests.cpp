/*
 * Checks how settings survive storage: the global ones in their XML files, the audio device setup,
 * and the folders that redirect files point to. Most of the Settings tests write a file or change
 * a value, let the owning object go, and build a new one on the same project to see what it reads.
 * Device tests run the driver against a fake device type and compare what it logs. Folder tests
 * work in temporary folders and answer the controller's questions through scripted prompts.
 * Several cases feed broken input, which may cost the stored values but must leave a working
 * controller.
 */
#include "base/platform/Platform.h"
#include "core/controller/ControllerFixture.h"
#include "core/controller/files/FrontendHandler.h"
#include "core/controller/files/ProjectHandler.h"
#include "core/controller/settings/AudioProcessorDriver.h"
#include "core/controller/settings/AutoSaver.h"
#include "core/support/FakeDevice.h"
#include "support/TemporaryFolder.h"

namespace vexa::test
{
namespace
{
using namespace ::testing;

// The members are built in the order of declaration, and each one needs those before it: the
// project gives the folder and the folder gives the file. Controllers made with this project share
// these files, so one can read what an earlier one left.
struct Settings : Test
{
    const ProjectInfo project = makeTestProject();
    const juce::File folder = ProjectHandler::getAppDataDirectory (project), file = folder.getChildFile ("GeneralSettings.xml");
};

TEST_F (Settings, RoundTrip)
{
    {
        // The file is read after this scope, when the controller is gone and its settings have
        // been written.
        TestController controller (project);
        auto& settings = controller.getSettingManager();
        settings.setGlobalScaleFactor (1.1);
        settings.diskMode = 1;
        settings.voiceAmountMultiplier = 8;
        settings.channelData = 0b100;
        settings.useOpenGL = true;
    }

    EXPECT_THAT (
        file.loadFileAsString().removeCharacters (" \r\n").toStdString(),
        HasSubstr (
            R"(<GLOBAL_SETTINGSDISK_MODE="1"SCALE_FACTOR="1.1"VOICE_AMOUNT_MULTIPLIER="8"MIDI_CHANNELS="4"SAMPLES_FOUND="1"OPEN_GL="1"/>)"));
    EXPECT_FALSE (folder.getChildFile ("DeviceSettings.xml").exists());

    TestController controller (project);
    EXPECT_EQ (controller.getSettingManager().getGlobalScaleFactor(), 1.1);
    // The stored multiplier of 8 comes back as its inverse, 1 / 8 = 0.125.
    EXPECT_EQ (controller.getSettingManager().getVoiceAmountFactor(), 0.125f);
    EXPECT_TRUE (controller.getSettingManager().useOpenGL);
    EXPECT_EQ (controller.getSampleManager().getPreloadMultiplier(), 2);
    // Bit 2 of the channel data belongs to channel index 1, as the bits for single channels start
    // one place higher than their index.
    EXPECT_TRUE (controller.getMainSynthChain()->getChannelFilter().isChannelEnabled (1));
}

TEST_F (Settings, ABadFileCostsOnlyTheSettings)
{
    // Builds a fresh controller on whatever lies on the disk. It must still render sound and hold
    // the default values, so a bad file may neither stop it from starting nor leave part of its
    // content behind.
    const auto expectDefaults = [&]
    {
        TestController controller (project);
        controller.setBufferSpecifications (48000.0, 64);
        EXPECT_EQ (describeBlock (controller.render (64)), '#');
        EXPECT_EQ (controller.getSettingManager().getGlobalScaleFactor(), 1.0);
        EXPECT_EQ (controller.getSettingManager().voiceAmountMultiplier, 2);
    };

    // Cut-off XML and bytes that are no XML stand beside well-formed files whose factor can't be
    // used: zero, negative, not a number and infinite.
    for (const std::string content : { "", "<GLOBAL_SETTINGS SCALE_FACTOR=\"2", "\xff\xfe\x80<", "<A SCALE_FACTOR=\"0\"/>",
                                       "<A SCALE_FACTOR=\"-2\"/>", "<A SCALE_FACTOR=\"nan\"/>", "<A SCALE_FACTOR=\"inf\"/>" })
    {
        // Both files are written afresh for each content, since a controller from the pass before
        // may have replaced them. The size includes the closing zero byte, so the empty text still
        // gives a file of one byte.
        for (const auto* name : { "GeneralSettings.xml", "DeviceSettings.xml" })
            folder.getChildFile (name).replaceWithData (content.c_str(), content.size() + 1);

        expectDefaults();
    }

    // These two refuse reading and writing even to a user whom permissions don't stop.
    file.deleteFile();
    // Creating a child turns the path of the settings file into a folder with something in it,
    // which can't be read or replaced as a file.
    file.getChildFile ("occupied").create();
    expectDefaults();

    folder.deleteRecursively();
    // This creates a plain file where the settings folder belongs, so no file can be made below
    // it.
    folder.create();
    expectDefaults();
}

TEST_F (Settings, ScaleFactorListenersHearEachChange)
{
    struct Listener : GlobalSettingManager::ScaleFactorListener
    {
        void scaleFactorChanged (float factor) override { factors.push_back (factor); }
        std::vector<float> factors;
    } listener;

    // The factor is read from the device file here. The first call below sets the same 1.5, so it
    // is no change and the listener isn't told.
    folder.getChildFile ("DeviceSettings.xml").replaceWithText (R"(<DEVICESETUP SCALE_FACTOR="1.5"/>)");

    {
        GlobalSettingManager settings (project);
        settings.addScaleFactorListener (&listener);
        settings.setGlobalScaleFactor (1.5, juce::sendNotificationSync);
        // The message for 2.0 waits until messages are pumped, while 0.5 is reported at once. The
        // listener therefore hears 0.5 first, and the waiting message still brings the 2.0 it was
        // sent with.
        settings.setGlobalScaleFactor (2.0, juce::sendNotificationAsync);
        settings.setGlobalScaleFactor (0.5, juce::sendNotificationSync);
        pumpPending();

        // As the settings file is read: stored, and nobody told.
        settings.setGlobalScaleFactor (1.25, juce::dontSendNotification);
        pumpPending();
        EXPECT_EQ (settings.getGlobalScaleFactor(), 1.25);

        // A factor that no interface can be drawn at is refused, and nobody hears of it.
        for (const auto refused : { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 0.0, -1.0 })
        {
            settings.setGlobalScaleFactor (refused, juce::sendNotificationSync);
            EXPECT_EQ (settings.getGlobalScaleFactor(), 1.25) << refused;
        }

        // The settings are destroyed before this message can be delivered. Pumping afterwards
        // shows that it is dropped and doesn't reach the listener through a dead object.
        settings.setGlobalScaleFactor (0.75, juce::sendNotificationAsync);
    }

    pumpPending();
    EXPECT_THAT (listener.factors, ElementsAre (0.5f, 2.0f));
}

TEST_F (Settings, StoredValuesMeetTheDefaults)
{
    // The file holds one setting only. Its value has to win over the default, and settings that it
    // lacks, such as the MIDI channels, have to be filled in.
    folder.getChildFile ("DeviceSettings.xml").replaceWithText (R"(<AudioSettings><Driver value="no"/></AudioSettings>)");
    TestController controller (project);
    auto& data = controller.getSettingManager().getSettingsObject();
    EXPECT_EQ (data.getSetting ("Driver").toString(), "no");
    EXPECT_EQ (data.getSetting ("MidiChannels").toString(), "All channels");
    EXPECT_FALSE (controller.isCallStackEnabled());

    data.setSetting ("EnableCallstack", "Yes");
    data.setSetting ("CompileTimeout", 0.5);
    EXPECT_TRUE (controller.isCallStackEnabled());
    // A timeout of 0.5 is too short to be used, and 2.0 is given instead.
    EXPECT_EQ (controller.getCompileTimeout(), 2.0);

    data.setSetting ("EnableAutosave", true);
    // The interval is valid up to 30 minutes. A value of 31 is not cut to 30 but replaced with 5,
    // as the next two expectations show. The timer takes up a new value when the settings are
    // applied.
    data.setSetting ("AutosaveInterval", 31);
    controller.getAutoSaver().applySettings();
    EXPECT_EQ (controller.getAutoSaver().getTimerInterval(), 5 * 60000);
    data.setSetting ("AutosaveInterval", 30);
    controller.getAutoSaver().applySettings();
    EXPECT_EQ (controller.getAutoSaver().getTimerInterval(), 30 * 60000);
    data.setSetting ("EnableAutosave", false);
    controller.getAutoSaver().applySettings();
    EXPECT_FALSE (controller.getAutoSaver().isTimerRunning());
    EXPECT_THAT (VexaSettings::getSettingHelpText ("MidiInput").toStdString(), StartsWith ("### Midi Input\n"));
}

//==============================================================================
TEST_F (Settings, DeviceChoices)
{
    FakeDevice device;
    // Two numbered outputs are joined under one name with both numbers in full. "Out 11 + 12"
    // shows that the digit the numbers share is not taken for a part of the name.
    EXPECT_THAT (toVector (VexaSettings::getChannelPairs (&device)), ElementsAre ("Out 1 + 2", "Out 11 + 12", "Phones"));
    EXPECT_THAT (toVector (VexaSettings::getSampleRates (&device)), ElementsAre (44100.0, 96000.0));
    EXPECT_THAT (toVector (VexaSettings::getBufferSizes (&device)), ElementsAre (64, 96, 128, 256));

    // Without its first entry the device's list is returned whole, so the choice of sizes above
    // depends on what the device offers. With no device the list is empty.
    device.sizes.remove (0);
    EXPECT_EQ (VexaSettings::getBufferSizes (&device), device.sizes);
    EXPECT_TRUE (VexaSettings::getBufferSizes (nullptr).isEmpty());
}

TEST_F (Settings, TheDeviceSetupIsKeptWithoutAHost)
{
    juce::StringArray log;

    // Stands for one session of the application without a host. The driver is declared last and so
    // destroyed first, while the manager and the player it was attached to still exist.
    const auto run = [&] (const std::function<void (AudioProcessorDriver&)>& use)
    {
        juce::AudioProcessorPlayer player;
        juce::AudioDeviceManager manager;
        manager.addAudioDeviceType (std::make_unique<FakeDeviceType>());

        AudioProcessorDriver driver (project);
        driver.attachDevices ({ manager, player, nullptr, [&] (const auto& line) { log.add (line); } });
        driver.initialiseDevices (driver.getSettings().get());
        use (driver);
    };

    run ([] (auto& driver) { driver.setCurrentBlockSize (192); });
    // A second session finds the 192 of the first. It also adds no line to the log: only the first
    // one, with nothing stored, had to start with the defaults.
    run ([] (auto& driver) { EXPECT_EQ (driver.getDeviceManager()->getAudioDeviceSetup().bufferSize, 192); });
    EXPECT_THAT (toVector (log), ElementsAre ("Audio Driver Default Initialisation"));
}

// A driver attached to a fake device, with its log kept for comparison. The driver refers to the
// members above it, so it stays the last one and is destroyed first. The log callback holds the
// address of this object, which therefore must stay where it was built.
struct Driven
{
    explicit Driven (const ProjectInfo& project) : driver (project)
    {
        manager.addAudioDeviceType (std::make_unique<FakeDeviceType>());
        driver.attachDevices ({ manager, player, nullptr, [this] (const auto& line) { log.add (line); } });
    }

    juce::StringArray log;
    juce::AudioProcessorPlayer player;
    juce::AudioDeviceManager manager;
    AudioProcessorDriver driver;
};

TEST_F (Settings, StoredDevicesThatCanNotBeOpenedGiveWayToTheDefaults)
{
    constexpr auto fallback = "Error initialising with stored settings: ", defaults = "Audio Driver Default Initialisation";

    // The first setup can be opened and logs nothing. The second lacks the output's name, so it is
    // tried, fails and gives way to the defaults with their 96 samples. The third has an unknown
    // tag, so it isn't tried at all and only the default line appears.
    const struct
    {
        const char* stored;
        std::vector<juce::String> log;
        int bufferSize;
    } cases[] = {
        { R"(<DEVICESETUP deviceType="Fake" audioOutputDeviceName="Fake" audioDeviceBufferSize="64"/>)", {}, 64 },
        { R"(<DEVICESETUP deviceType="Fake" audioDeviceBufferSize="64"/>)", { fallback, defaults }, 96 },
        { R"(<SETUP deviceType="Fake" audioOutputDeviceName="Fake" audioDeviceBufferSize="64"/>)", { defaults }, 96 },
    };

    for (const auto& [stored, log, bufferSize] : cases)
    {
        Driven driven (project);
        driven.driver.initialiseDevices (juce::parseXML (stored).get());
        EXPECT_THAT (toVector (driven.log), ElementsAreArray (log)) << stored;
        auto* device = driven.manager.getCurrentAudioDevice();
        // A missing device counts as size 0, so that the comparison fails with the stored text
        // instead of reading through a null pointer.
        EXPECT_EQ (device != nullptr ? device->getCurrentBufferSizeSamples() : 0, bufferSize) << stored;
    }
}

TEST_F (Settings, ResettingOpensTheDefaultDevices)
{
    // Nothing is attached to this driver, as in a plugin whose host owns the devices. Asking for
    // MIDI inputs and resetting must then do nothing, not look for a manager.
    AudioProcessorDriver hosted (project);
    EXPECT_TRUE (hosted.getMidiInputState().isZero());
    hosted.resetToDefaultDevices();
    EXPECT_EQ (hosted.getDeviceManager(), nullptr);

    Driven driven (project);
    driven.driver.initialiseDevices (nullptr);
    // Moves away from the default of 96, so that the reset below has something to undo. The MIDI
    // inputs are not part of it and have to stay as they were.
    driven.driver.setCurrentBlockSize (192);
    ASSERT_EQ (driven.manager.getCurrentAudioDevice()->getCurrentBufferSizeSamples(), 192);

    const auto midiInputs = driven.driver.getMidiInputState();
    driven.driver.resetToDefaultDevices();
    ASSERT_NE (driven.manager.getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (driven.manager.getCurrentAudioDevice()->getCurrentBufferSizeSamples(), 96);
    EXPECT_EQ (driven.driver.getMidiInputState(), midiInputs);
}

//==============================================================================
TEST (SettingsFiles, ACategoryIsWrittenWithoutTheSampleRedirectAndReadForTheCategoryAskedFor)
{
    const auto names = VexaSettings::getMidiChannelNames();
    // One entry for all channels and one for each of the 16 MIDI channels, so the index of a
    // channel's name equals its number.
    ASSERT_EQ (names.size(), 17);
    EXPECT_EQ (names[0], "All channels");
    EXPECT_EQ (names[16], "Channel 16");

    for (const auto* type : { "ProjectSettings", "OtherSettings" })
    {
        const auto category = juce::ValueTree::fromXml (juce::String ("<") + type + "><RedirectSampleFolder/><Other/></" + type + ">");
        const auto xml = VexaSettings::settingsCategoryToXml (category);
        ASSERT_NE (xml, nullptr);
        // The redirect is left out for project settings only. Both sides are truth values: the
        // child is missing exactly when the type is ProjectSettings.
        EXPECT_EQ (xml->getChildByName ("RedirectSampleFolder") == nullptr, juce::String (type) == "ProjectSettings") << type;
        EXPECT_NE (xml->getChildByName ("Other"), nullptr);
        // The category itself keeps the child, so the removal must not happen in the tree that was
        // passed in.
        EXPECT_TRUE (category.getChildWithName ("RedirectSampleFolder").isValid());
    }

    EXPECT_EQ (VexaSettings::settingsCategoryToXml ({}), nullptr);

    const juce::XmlElement device ("DEVICESETUP");
    // A device setup holds no settings of these two categories, so an empty tree of the asked type
    // is returned. For another category the element is taken as it is, with its own tag.
    EXPECT_TRUE (VexaSettings::settingsCategoryFromXml (device, "MidiSettings").isEquivalentTo (juce::ValueTree ("MidiSettings")));
    EXPECT_TRUE (VexaSettings::settingsCategoryFromXml (device, "AudioSettings").isEquivalentTo (juce::ValueTree ("AudioSettings")));
    EXPECT_TRUE (VexaSettings::settingsCategoryFromXml (device, "OtherSettings").hasType ("DEVICESETUP"));

    const TemporaryFolder folder;
    const auto file = folder / "Settings.xml";
    // Writes exactly the given bytes, without a closing zero, and reads them back as a category.
    const auto load = [&] (const std::string& content)
    {
        file.replaceWithData (content.data(), content.size());
        return VexaSettings::loadSettingsCategoryFromFile (file, "OtherSettings");
    };

    EXPECT_TRUE (load (R"(<OtherSettings><A value="1"/></OtherSettings>)").getChildWithName ("A").isValid());
    EXPECT_FALSE (load ("<OtherSettings><A").isValid());
    // These bytes don't occur in valid UTF-8. Like cut-off XML and an attribute of 70000
    // characters, they give an invalid tree, which a caller has to check for before using the
    // settings.
    EXPECT_FALSE (load ("<OtherSettings A=\"\xff\xfe\"/>").isValid());
    EXPECT_FALSE (load ("<OtherSettings A=\"" + std::string (70000, 'x') + "\"/>").isValid());

    const juce::XmlElement written ("OtherSettings");
    ASSERT_TRUE (VexaSettings::writeSettingsFile (file, written).wasOk());
    EXPECT_TRUE (VexaSettings::loadSettingsCategoryFromFile (file, "OtherSettings").hasType ("OtherSettings"));
    // The target is a folder, so nothing can be written. The failure has to come back in the
    // result.
    EXPECT_TRUE (VexaSettings::writeSettingsFile (folder.get(), written).failed());
}

// Gives a file handler a root of its own, so that redirects don't touch the project's folders. The
// paths are built from the handler's root and from each other, so the handler has to be declared
// before the samples folder, and that before the link.
struct Folders : ControllerFixture
{
    struct Handler : FileHandlerBase
    {
        using FileHandlerBase::FileHandlerBase;
        juce::File getRootFolder() const override { return root.get(); }
        TemporaryFolder root;
    };

    Handler handler { &controller };
    TemporaryFolder elsewhere, another;
    const juce::File samples = handler.root / "Samples", link = samples.getChildFile (platform::getRedirectFileName());
    TestPrompts& prompts = controller.testPrompts;
};

TEST_F (Folders, SubFoldersResolveAndList)
{
    // Of these four, two are listed: files in deeper folders count, while the hidden one and the
    // text file don't.
    for (const auto* path : { "Images/a.png", "Images/deep/b.jpg", "Images/.hidden.png", "Images/c.txt" })
        (handler.root / path).create();

    link.create();
    // The placeholder points to the sample location of the frontend handler, so the samples folder
    // is found in two steps: from the redirect file to that location, and from there to the chosen
    // folder.
    link.replaceWithText ("{GLOBAL_SAMPLE_FOLDER}");
    const auto chosen = elsewhere / "new";
    EXPECT_EQ (controller.getFrontendHandler().getSampleLocation(), juce::File());
    ASSERT_TRUE (controller.getFrontendHandler().setSampleLocation (chosen).wasOk());
    EXPECT_EQ (controller.getFrontendHandler().getSampleLinkFile().loadFileAsString(), chosen.getFullPathName());

    handler.checkSubDirectories();
    EXPECT_EQ (handler.getFilesOfSubDirectory (FileHandlerBase::Images).size(), 2);
    // A subfolder that doesn't exist gives an empty file, not a path to a missing folder.
    EXPECT_EQ (handler.getSubDirectory (FileHandlerBase::Scripts), juce::File());
    EXPECT_EQ (handler.getSubDirectory (FileHandlerBase::Samples), chosen);
    EXPECT_TRUE (chosen.isDirectory());
}

TEST_F (Folders, RedirectsAreWrittenReplacedAndRemoved)
{
    handler.redirectSampleFolder (elsewhere.get());
    // Redirecting to the folder that is already set needs no question, so no prompt may appear.
    handler.redirectSampleFolder (elsewhere.get());
    EXPECT_TRUE (prompts.titles.isEmpty());

    // A different target is asked about first. Refused, the redirect stays at the old folder;
    // agreed, it moves to the new one. The answer is handled through messages, which have to be
    // pumped before the result is read.
    for (const auto agrees : { false, true })
    {
        prompts.agrees = agrees;
        handler.redirectSampleFolder (another.get());
        pumpPending();
        EXPECT_EQ (handler.getSubDirectory (FileHandlerBase::Samples), (agrees ? another : elsewhere).get());
    }

    // A target that doesn't exist removes the redirect, and the plain samples folder is used
    // again.
    handler.redirectSampleFolder (another / "missing");
    EXPECT_FALSE (link.exists());
    EXPECT_EQ (FileHandlerBase::getFolderOrRedirect (samples), samples);
}

TEST_F (Folders, ARedirectToNowhereAsksForAnotherFolder)
{
    prompts.agrees = true;

    // Whichever kind asks, the new redirect is the sample folder's, and the chosen folder is also the asking kind's.
    for (const auto kind : { FileHandlerBase::Images, FileHandlerBase::Samples })
    {
        SCOPED_TRACE (kind);
        // Each kind gets a folder of its own, so the redirect left by the first pass can't satisfy
        // the second.
        const auto chosen = another / juce::String ((int) kind);
        ASSERT_TRUE (chosen.createDirectory().wasOk());
        prompts.file = chosen;
        const auto redirect = (handler.root / FileHandlerBase::getSubDirectoryName (kind)).getChildFile (platform::getRedirectFileName());
        redirect.create();
        redirect.replaceWithText ((elsewhere / "gone").getFullPathName());
        prompts.titles.clear();

        // The missing folder is returned at once, as the question is answered later. The new
        // folder shows up only after messages have been pumped.
        EXPECT_EQ (handler.resolveSubDirectory (kind), elsewhere / "gone");
        EXPECT_TRUE (pumpUntil ([&] { return handler.getSubDirectory (kind) == chosen; }));
        EXPECT_EQ (handler.getSubDirectory (FileHandlerBase::Samples), chosen);
        EXPECT_EQ (FileHandlerBase::getFolderOrRedirect (samples), chosen);
        EXPECT_THAT (toVector (prompts.titles), ElementsAre ("Missing Sample Folder", "Redirect sample folder to the following location"));
    }
}

TEST_F (Folders, SampleReferencesAreShortened)
{
    // A path with a drive keeps its last folder and gets forward slashes, one that starts with a
    // slash keeps the file name only. A reference to the project folder loses just the
    // placeholder.
    for (const auto& [reference, shortened] : { std::pair { "/a/b/c.wav", "c.wav" },
                                                { "C:\\a\\b\\c.wav", "b/c.wav" },
                                                { "{PROJECT_FOLDER}b/c.wav", "b/c.wav" },
                                                { "c.wav", "c.wav" } })
        EXPECT_EQ (FileHandlerBase::getRelativeSampleReference (reference), shortened);
}

// The check asks whether the sample folder is the right one, which a single complete map shows.
TEST_F (Folders, ASampleIsReportedMissingOnlyWhenEveryMapMissesOne)
{
    // A map for each text: the sample that it misses, none if empty, and no valid map for "-".
    struct Checker : FrontendHandler::SampleMapChecker
    {
        explicit Checker (juce::StringArray missingSamples) : missing (std::move (missingSamples)) {}

        juce::Array<juce::ValueTree> loadAllSampleMaps() override
        {
            juce::Array<juce::ValueTree> maps;

            for (const auto& sample : missing)
                maps.add (sample == "-" ? juce::ValueTree() : juce::ValueTree ("samplemap", { { "missing", sample } }));

            return maps;
        }

        juce::String findMissingSample (const juce::ValueTree& map, const juce::File&, const juce::Array<juce::File>&) override
        {
            return map["missing"];
        }

        const juce::StringArray missing;
    };

    auto& frontend = controller.getFrontendHandler();

    // One complete map is enough for nothing to be reported, wherever it stands. If none is
    // complete, the last missing sample is named, here D3.wav. Invalid maps are passed over, so a
    // list with nothing else reports nothing, just like an empty one.
    for (const auto& [maps, reported] : { std::pair { juce::StringArray { "C3.wav", "" }, "" },
                                          { { "", "C3.wav" }, "" },
                                          { { "C3.wav", "-", "D3.wav" }, "D3.wav" },
                                          { { "-" }, "" },
                                          { {}, "" } })
    {
        SCOPED_TRACE (maps.joinIntoString (","));
        frontend.setSampleMapChecker (std::make_unique<Checker> (maps));
        EXPECT_EQ (frontend.getMissingSampleName(), reported);
    }

    frontend.setSampleMapChecker (std::make_unique<Checker> (juce::StringArray { "C3.wav", "E3.wav" }));
    frontend.checkAllSampleReferences();
    EXPECT_FALSE (frontend.areAllSamplesFound());
    EXPECT_EQ (controller.getLastOverlayMessage().value().text, "The sample E3.wav was not found.");

    // The state isn't kept from the failed check: a later one that finds a complete map sets it
    // back to found.
    frontend.setSampleMapChecker (std::make_unique<Checker> (juce::StringArray { "C3.wav", "" }));
    frontend.checkAllSampleReferences();
    EXPECT_TRUE (frontend.areAllSamplesFound());
}

TEST (EmbeddedNetworks, ACompiledOneGivesAnEmptyChain)
{
    auto project = makeTestProject();
    // The ids have to be in the project before the controller is built from it.
    project.compiledNetworkIds = { "compiled", "both" };
    TestController controller (project);
    auto& frontend = controller.getFrontendHandler();
    frontend.setEmbeddedNetworks (juce::ValueTree::fromXml (R"(<Networks><Network ID="both" Stored="1"/></Networks>)"));

    // For a network that is both compiled and stored, the stored tree is used. One that is only
    // compiled gets a tree with a chain as its node, and an unknown id gives an invalid tree.
    EXPECT_TRUE (frontend.getEmbeddedTree ("both").hasProperty ("Stored"));
    EXPECT_EQ (frontend.getEmbeddedTree ("compiled").getChildWithName ("Node")["FactoryPath"].toString(), "container.chain");
    EXPECT_FALSE (frontend.getEmbeddedTree ("other").isValid());
}
} // namespace
} // namespace vexa::test
