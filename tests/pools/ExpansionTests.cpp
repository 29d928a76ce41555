/*
 * Runs products with different expansion settings against expansions that the tests plant as
 * folders, pack into info files or install from archives. A test sets up the expansion folder
 * first, then refreshes the handler or sets its key, and then looks at which expansions are listed
 * and what their files give. Files are told apart by simple marks: audio by its length in samples,
 * images by their one colour. What the handler reports lands as text in the product's list of
 * events.
 */
#include "PoolFixtures.h"

#include "core/controller/files/FrontendHandler.h"
#include "core/services/presets/UserPresetFiles.h"
#include "core/services/presets/UserPresetHandler.h"
#include "pools/PooledAudioFileDataProvider.h"
#include "pools/expansions/ExpansionHandler.h"
#include "pools/expansions/ScriptEncryptedExpansion.h"
#include "support/MessageLoop.h"
#include "support/TemporaryFolder.h"

namespace vexa
{
namespace
{
using namespace test;
using enum FileHandlerBase::SubDirectories;
using PoolHelpers::Reference;
using Setting = ProjectInfo::ExpansionType;
using Type = Expansion::Type;

// A controller with the wanted expansion setting that also listens to its own expansion handler.
// Log messages go into the same list as the expansion events, so a refused expansion can be
// checked by its text.
struct Product : ExpansionHandler::Listener
{
    explicit Product (Setting setting) : controller (makeProject (setting)) { handler.addListener (this); }

    static ProjectInfo makeProject (Setting setting)
    {
        auto project = makeTestProject();
        project.expansionType = setting;
        return project;
    }

    void currentExpansionChanged (Expansion* expansion) override { events.add (expansion != nullptr ? expansion->getName() : "none"); }
    void expansionInstalled (Expansion*) override { events.add ("installed"); }
    void logMessage (const juce::String& message, bool) override { events.add (message); }

    /** Makes the folder of a file-based expansion, without a refresh. */
    juce::File plant (const juce::String& name, juce::Colour colour = juce::Colours::red) const
    {
        // The folder is called "Caves folder" while the info file says "Caves", so a test that
        // finds it by "Caves" has gone by the info file.
        const auto root = handler.getExpansionFolder().getChildFile (name + " folder");
        writeText (root.getChildFile ("expansion_info.xml"), "<ExpansionInfo Name=\"" + name + "\"/>");
        writeAudio (root.getChildFile ("AudioFiles/Caves/Deep.wav"), 1, 123);
        writeImage (root.getChildFile ("Images/Icon.png"), colour);
        writeImage (root.getChildFile ("Images/Back.png"), colour);
        writeText (root.getChildFile ("AdditionalSourceCode/notes.txt"), "plain words");
        writeText (root.getChildFile ("UserPresets/Bank/Rooms/Deep.preset"), "<Preset Version=\"1.0.0\"/>");
        return root;
    }

    // Gives the length in samples as the mark of the file, 123 for a planted one, or -1 if the
    // reference gives no audio.
    int getAudioLength (const juce::String& text)
    {
        const auto sample = PooledAudioFileDataProvider (&controller).loadFile (text);
        return sample != nullptr ? sample->buffer.getNumSamples() : -1;
    }

    juce::Colour getColour (const juce::String& text) const
    {
        return handler.loadImageReference ({ &controller, text, Images }).copyData().getPixelAt (0, 0);
    }

    TestController controller;
    // Has to stay below the controller, from which it is initialised.
    ExpansionHandler& handler = controller.getExpansionHandler();
    juce::StringArray events;
};

/** The info file of the expansion "Caves", as its maker would pack it. */
juce::MemoryBlock pack (Type type)
{
    Product maker (Setting::Encrypted);
    const auto root = maker.plant ("Caves");
    // Planting doesn't refresh. Setting the key brings the expansion into the list, so it has to
    // come before the list is read.
    maker.handler.setEncryptionKey ("secret");
    // An EXPECT, as the ASSERT macros need a function that returns void.
    EXPECT_TRUE (ScriptEncryptedExpansion::encode (*maker.handler.getExpansions().at (0), type));

    juce::MemoryBlock info;
    Expansion::getInfoFile (root, type).loadFileAsData (info);
    return info;
}

TEST (Expansions, AreNotLookedForInAProductWithoutThem)
{
    Product product (Setting::Disabled);
    product.plant ("Caves");

    EXPECT_FALSE (product.handler.refreshExpansions());
    EXPECT_FALSE (product.handler.setCurrentExpansionByName ("Caves"));
    EXPECT_EQ (product.getAudioLength ("{EXP::Caves}Caves/Deep.wav"), -1);
    EXPECT_EQ (product.controller.getPools().getTextFilePool(), nullptr);
}

TEST (Expansions, AFolderIsFoundMadeCurrentAndServesItsFiles)
{
    Product product (Setting::FilesOnly);
    auto& handler = product.handler;
    const auto root = product.plant ("Caves");
    product.plant ("Halls", juce::Colours::blue);
    // A third folder that claims a name already taken. It is refused with a message and leaves two
    // expansions.
    writeText (handler.getExpansionFolder().getChildFile ("Twin/expansion_info.xml"), "<ExpansionInfo Name=\"Halls\"/>");

    // The result tells whether the list has changed, so the second call gives false although the
    // twin still lies in the folder.
    EXPECT_TRUE (handler.refreshExpansions());
    EXPECT_FALSE (handler.refreshExpansions());
    ASSERT_EQ (handler.getNumExpansions(), 2);
    EXPECT_EQ (TestController (product.controller.getProjectInfo()).getExpansionHandler().getNumExpansions(), 2);
    // Empties the list as it reads it, so that the later look for "Caves" sees new events alone.
    EXPECT_EQ (std::exchange (product.events, {}).joinIntoString ("|"),
               "The expansion Halls can't be loaded: Another expansion has the same name");

    EXPECT_FALSE (handler.setCurrentExpansionByName (""));
    EXPECT_TRUE (handler.setCurrentExpansionByName ("Caves"));
    // The listener is told through the message loop, so the test has to run it for the event to
    // arrive.
    EXPECT_TRUE (pumpUntil ([&] { return product.events.contains ("Caves"); }));

    auto& caves = *handler.getCurrentExpansion();
    // The planted info file gives no version, so this is the default.
    EXPECT_EQ (caves.getPropertyObject()["Version"].toString(), "1.0.0");
    EXPECT_EQ (product.getAudioLength ("{EXP::Caves}Caves/Deep.wav"), 123);
    // In this mode the project wildcard still means the product itself, even while an expansion is
    // current, and the product has no such file.
    EXPECT_EQ (product.getAudioLength ("{PROJECT_FOLDER}Caves/Deep.wav"), -1);
    // The path leads to a file that exists in the other expansion's folder. It gives nothing
    // because it leaves the folder of the expansion that it names.
    EXPECT_EQ (product.getAudioLength ("{EXP::Caves}../../Halls folder/AudioFiles/Caves/Deep.wav"), -1);
    EXPECT_TRUE (product.getColour ("{EXP::Halls}Back.png") == juce::Colours::blue);

    auto& images = caves.getPools().getImagePool();
    images.loadAllFilesFromFolder();
    EXPECT_EQ (images.getNumLoadedEntries(), 2);
    EXPECT_TRUE (images.getLoadedReferenceStrings().contains ("{EXP::Caves}Back.png"));

    // The refresh drops the current expansion once its folder is gone, so the references caves and
    // images mustn't be used after it.
    root.deleteRecursively();
    EXPECT_TRUE (handler.refreshExpansions());
    EXPECT_EQ (handler.getCurrentExpansion(), nullptr);
}

/** Only a product made with full expansions is in that mode; without a controller there is no such product. */
TEST (Expansions, OnlyAFullProductIsInFullExpansionMode)
{
    // The first pair is spelled out because the type of the whole list is deduced from it; the
    // other braces then take that type.
    for (const auto& [setting, expected] : { std::pair (Setting::Full, true), { Setting::FilesOnly, false }, { Setting::Disabled, false } })
    {
        const Product product (setting);
        EXPECT_EQ (FullInstrumentExpansion::isFullExpansionMode (&product.controller), expected);
    }

    EXPECT_FALSE (FullInstrumentExpansion::isFullExpansionMode (nullptr));
    EXPECT_EQ (FullInstrumentExpansion::getCurrentFullExpansion (nullptr), nullptr);
}

// One expansion is a plain folder and the other a single packed file, and both stand in for the
// product in the same way: the project wildcard, which meant the product in the files-only mode,
// now leads to whichever expansion is current.
TEST (Expansions, AFullExpansionTakesTheProductsPlace)
{
    Product product (Setting::Full);
    product.plant ("Halls", juce::Colours::blue);
    writeFile (product.handler.getExpansionFolder().getChildFile ("Caves/info.vxi"), pack (Type::Intermediate));
    product.handler.refreshExpansions();

    for (const auto& [name, colour] : { std::pair ("Halls", juce::Colours::blue), { "Caves", juce::Colours::red } })
    {
        ASSERT_TRUE (product.handler.setCurrentExpansionByName (name));
        EXPECT_TRUE (product.getColour ("{PROJECT_FOLDER}Back.png") == colour) << name;
        EXPECT_EQ (product.getAudioLength ("{PROJECT_FOLDER}Caves/Deep.wav"), 123);
        // Compares addresses: the controller hands out the expansion's own pool and not a copy
        // with the same content.
        EXPECT_EQ (&product.controller.getCurrentSampleMapPool(), &product.handler.getCurrentExpansion()->getPools().getSampleMapPool());
    }
}

TEST (Expansions, AnEncryptedOneShowsOnlyItsIconUntilTheKeyIsRight)
{
    const auto info = pack (Type::Encrypted);
    // The planted text file went into the pack, and its words must not be readable in the raw
    // bytes.
    EXPECT_EQ (std::string_view (info.begin(), info.getSize()).find ("plain words"), std::string_view::npos);

    Product product (Setting::Encrypted);
    auto& handler = product.handler;
    writeFile (handler.getExpansionFolder().getChildFile ("Caves/info.vxp"), info);
    // With a wrong key the expansion is still found, but is listed among the unloaded ones.
    handler.setEncryptionKey ("wrong");
    ASSERT_EQ (handler.getUnloadedExpansions().size(), 1u);

    auto& locked = handler.getUnloadedExpansions()[0]->getPools().getImagePool();
    // The icon is found in spite of the different case, "icon.PNG" for "Icon.png". Its width of
    // 100 is that of each written test image.
    EXPECT_EQ (locked.loadFromReference (Reference::createEmbedded ("{EXP::Caves}icon.PNG", Images)).copyData().getWidth(), 100);
    EXPECT_FALSE (locked.loadFromReference (Reference::createEmbedded ("{EXP::Caves}Back.png", Images)));

    // The right key alone moves the expansion to the loaded ones, without a refresh by the caller.
    handler.setEncryptionKey ("secret");
    ASSERT_EQ (handler.getNumExpansions(), 1);
    EXPECT_EQ (product.getAudioLength ("{EXP::Caves}Caves/Deep.wav"), 123);

    auto& texts = *handler.getExpansions()[0]->getPools().getTextFilePool();
    EXPECT_EQ (texts.loadFromReference ({ &product.controller, "{EXP::Caves}notes.txt", AdditionalSourceCode }).copyData().getFile(),
               "plain words");

    // Narrowing the allowed types also takes out an expansion that is already loaded.
    handler.setAllowedExpansionTypes ({ Type::FileBased });
    EXPECT_EQ (handler.getNumExpansions(), 0);
}

TEST (Expansions, LockedOnesDoNotShareEachOthersIcon)
{
    const TemporaryFolder folder;
    Product product (Setting::Encrypted);
    // Both locked expansions are asked for this same reference. If images were shared by their
    // reference alone, the second would show the red icon of the first instead of its blue one.
    const auto icon = Reference::createEmbedded ("{PROJECT_FOLDER}Icon.png", Images);

    for (const auto colour : { juce::Colours::red, juce::Colours::blue })
    {
        juce::MemoryBlock bytes;
        writeImage (folder / "Icon.png", colour).loadFileAsData (bytes);

        const Expansion locked (&product.controller, folder / "Locked");
        auto& images = locked.getPools().getImagePool();
        images.setDataProvider (std::make_unique<PublicIconProvider> (bytes));
        EXPECT_TRUE (images.loadFromReference (icon).copyData().getPixelAt (0, 0) == colour);
    }

    EXPECT_FALSE (product.handler.loadImageReference (icon)) << "the product has none";
}

TEST (Expansions, AnArchiveInstallsOneWithItsSamplesAndPresets)
{
    const TemporaryFolder folder;
    const auto flac = encodeAudio (juce::FlacAudioFormat(), makeNote (1, 100));
    const auto info = pack (Type::Intermediate);
    // Each archive carries the same packed info and one monolith of 100 samples, and differs in
    // the name that its header gives.
    const auto makeArchive = [&] (const juce::String& name)
    { return ArchiveBuilder ("{\"Name\": \"" + name + "\"}").headerFile (info).monolith ("Drip.ch1", flac).writeTo (folder / "in"); };

    Product product (Setting::Encrypted);
    auto& handler = product.handler;
    // The first name would lead out of the expansion folder, and the second install is stopped by
    // its callback returning true. The refresh after them finds nothing, so neither leaves an
    // expansion behind.
    EXPECT_FALSE (handler.installFromArchive (makeArchive ("../Outside"), folder / "samples"));
    EXPECT_FALSE (handler.installFromArchive (makeArchive ("Caves"), folder / "samples", [] { return true; }));
    EXPECT_FALSE (handler.refreshExpansions());

    ASSERT_TRUE (handler.installFromArchive (makeArchive ("Caves"), folder / "samples"));
    EXPECT_TRUE (product.events.contains ("installed"));
    // The archive of an expansion that is already there is matched to the installed one.
    EXPECT_EQ (handler.getExpansionForInstallPackage (makeArchive ("Caves")), handler.getExpansions().at (0));
    EXPECT_EQ (product.getAudioLength ("{EXP::Caves}Caves/Deep.wav"), 123);
    // The monolith goes to the folder that the caller chose, and a sample reference with the
    // expansion's wildcard still resolves to an existing file.
    EXPECT_EQ ((folder / "samples").getNumberOfChildFiles (juce::File::findFiles), 1);
    EXPECT_TRUE (Reference (&product.controller, "{EXP::Caves}Drip.ch1", Samples).getFile().existsAsFile());

    // This is the preset that plant wrote, carried along in the packed info.
    const auto presets = findAllUserPresets (product.controller);
    ASSERT_EQ (presets.size(), 1);

    auto& userPresets = product.controller.getUserPresetHandler();
    userPresets.stepUserPreset (true, false);
    EXPECT_EQ (userPresets.getCurrentlyLoadedFile(), juce::File()) << "without a current file only the product's own presets are stepped to";
    // Moving to a preset of the expansion makes that expansion required. Moving on to a file that
    // belongs to none leaves no expansion current.
    followPresetToExpansion (product.controller, {}, presets[0]);
    EXPECT_TRUE (handler.getExpansions()[0]->isRequired());
    followPresetToExpansion (product.controller, presets[0], folder / "Own.preset");
    EXPECT_EQ (handler.getCurrentExpansion(), nullptr);
}

TEST (Expansions, ANewOneHasToLieInTheExpansionFolder)
{
    Product product (Setting::FilesOnly);
    const auto folder = product.handler.getExpansionFolder();

    // The parent of "Deep" is "Too" and not the expansion folder itself, so it is refused with a
    // prompt. "Fresh" lies directly inside and is made.
    EXPECT_EQ (product.handler.createNewExpansion (folder.getChildFile ("Too/Deep")), nullptr);
    EXPECT_EQ (product.controller.testPrompts.titles[0], "Invalid location");

    const auto* created = product.handler.createNewExpansion (folder.getChildFile ("Fresh"));
    ASSERT_NE (created, nullptr);
    EXPECT_EQ (created->getWildcard(), "{EXP::Fresh}");
}
} // namespace
} // namespace vexa
