/*
 * Exercises the script's file system functions: standard folders, searching, size texts, RSA,
 * references to project files, the folders of expansions and the file prompts. Most tests compile
 * an empty script and compare expressions with their printed results. Failed lookups mostly show
 * as null or an empty list, and wrong location types as soft errors. The prompt test replaces the
 * dialogs by prepared answers and pumps messages, because its callbacks arrive later on the
 * scripting thread.
 */
#include "core/controller/files/FrontendHandler.h"
#include "pools/expansions/ExpansionHandler.h"
#include "scripting/objects/ScriptFile.h"
#include "scripting/processors/ScriptFixture.h"
#include "scripting/processors/ScriptInController.h"
#include "scripting/processors/ThreadProbe.h"
#include "support/MessageLoop.h"
#include "support/TemporaryFolder.h"

#include <juce_cryptography/juce_cryptography.h>

namespace vexa::test
{
using FileSystemApi = ScriptFixture;

TEST_F (FileSystemApi, GivesFoldersThatExist)
{
    compile ("");
    (juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Downloads")).createDirectory();

    // The values 11 and -1 lie outside the location constants and give null. An absolute path
    // gives a file object even if nothing exists there, while a relative one gives null. The
    // format 3 prints the name with its extension.
    expectAfterRunning ({ { "FileSystem.getFolder(FileSystem.Temp).isDirectory()", "true" },
                          { "FileSystem.getFolder(FileSystem.Downloads).toString(3)", "Downloads" },
                          { "[FileSystem.getFolder(11), FileSystem.getFolder(-1)]", "[null, null]" },
                          { "FileSystem.fromAbsolutePath('relative/path')", "null" },
                          { "FileSystem.fromAbsolutePath('/no/such/file.txt').toString(3)", "file.txt" },
                          { "FileSystem.getBytesFreeOnVolume(FileSystem.Temp) > 0", "true" },
                          { "FileSystem.findFileSystemRoots().length > 0", "true" },
                          { "FileSystem.loadExampleAssets()", "undefined" } });
}

TEST_F (FileSystemApi, FindsFilesButNotHiddenOnes)
{
    TemporaryFolder folder;
    (folder / "a.wav").create();
    (folder / ".DS_Store").create();
    (folder / ".hidden").create();
    (folder / "sub/b.wav").create();
    compile ("");

    // This first expression also declares the folder constant that the searches below use, so it
    // has to run before them.
    const auto code =
        ("const dir = FileSystem.fromAbsolutePath('" + folder.get().getFullPathName() + "'); dir.isDirectory()").toStdString();
    // Without recursion the search finds a.wav alone; with it, sub/b.wav makes two. A path given
    // as text instead of a file object yields an empty list.
    expectAfterRunning ({ { code.c_str(), "true" },
                          { "FileSystem.findFiles(dir, '*.wav', false).map(function(f) { return f.toString(3) })", "[a.wav]" },
                          { "FileSystem.findFiles(dir, '*.wav', true).length", "2" },
                          { "FileSystem.findFiles('"
                            "/tmp"
                            "', '*', true)",
                            "[]" } });
}

TEST_F (FileSystemApi, DescribesSizesAndKeepsTheSystemId)
{
#if JUCE_WINDOWS
    // The system id starts with a letter for the platform that the test was built for.
    constexpr auto letter = "W";
#elif JUCE_MAC
    constexpr auto letter = "M";
#else
    constexpr auto letter = "L";
#endif

    compile ("");

    // Below 1024 the size stays in bytes, with a singular for 1; 1536 / 1024 gives 1.5 KB. The id
    // has ten characters and is the same on a second call.
    expectAfterRunning ({ { "[FileSystem.descriptionOfSizeInBytes(1), FileSystem.descriptionOfSizeInBytes(1023)]", "[1 byte, 1023 bytes]" },
                          { "FileSystem.descriptionOfSizeInBytes(1536)", "1.5 KB" },
                          { "FileSystem.getSystemId() == FileSystem.getSystemId()", "true" },
                          { "FileSystem.getSystemId().length", "10" },
                          { "FileSystem.getSystemId().substring(0, 1)", letter } });
}

TEST_F (FileSystemApi, EncryptsWithRsaOnlyWithAKey)
{
    juce::RSAKey publicKey, privateKey;
    juce::RSAKey::createKeyPair (publicKey, privateKey, 256);
    compile ("");

    // JUCE writes an RSA key as two hexadecimal numbers with a comma between them, so a text
    // without a comma is no key: encrypting gives 0 and decrypting an empty text.
    expectAfterRunning ({ { "FileSystem.encryptWithRSA('x', 'nocomma')", "0" }, { "FileSystem.decryptWithRSA('ff', 'nocomma')", "" } });

    // The text is encrypted with one half of the pair and read with the other, here the private
    // half first.
    const auto code =
        ("FileSystem.decryptWithRSA(FileSystem.encryptWithRSA('secret', '" + privateKey.toString() + "'), '" + publicKey.toString() + "')")
            .toStdString();
    expectAfterRunning ({ { code.c_str(), "secret" } });
}

TEST_F (FileSystemApi, ReportsALocationTypeThatNamesNoFolderKind)
{
    compile ("");

    // Temp is a real constant, but no references belong to that folder, so the error names it.
    run ("FileSystem.fromReferenceString('{PROJECT_FOLDER}a.wav', FileSystem.Temp);");
    EXPECT_EQ (takeSoftErrors(), juce::StringArray ("\"Temp\" is not a valid locationType"));

    // The name as text is not the constant, which gives the other message.
    run ("FileSystem.fromReferenceString('{PROJECT_FOLDER}a.wav', 'AudioFiles');");
    EXPECT_EQ (takeSoftErrors(),
               juce::StringArray ("You need to pass in a constant from FileSystem (eg. FileSystem.AudioFiles) as locationType)"));

    // The plug-in's own audio files are embedded, and have no file.
    expectAfterRunning ({ { "FileSystem.fromReferenceString('{PROJECT_FOLDER}a.wav', FileSystem.AudioFiles)", "null" },
                          { "FileSystem.fromReferenceString('{AUDIO_FILES}a.wav', FileSystem.AudioFiles).isSameFileAs("
                            "FileSystem.getFolder(FileSystem.AppData).getChildFile('AudioFiles/a.wav'))",
                            "true" } });
    // A reference that resolves to no file is answered with null and is not reported.
    EXPECT_TRUE (takeSoftErrors().isEmpty());

    // Samples live on disk, in the sample folder.
    TemporaryFolder samples;
    // The same reference that gave null for audio files resolves once the sample folder is set.
    // The file need not exist, because only paths are compared.
    controller.getFrontendHandler().setSampleLocation (samples.get());
    EXPECT_EQ (evaluate ("FileSystem.fromReferenceString('{PROJECT_FOLDER}a.wav', FileSystem.Samples).isSameFileAs("
                         "FileSystem.fromAbsolutePath('"
                         + (samples / "a.wav").getFullPathName() + "'))"),
               "true");
}

TEST (FileSystemOfExpansions, TakesTheSamplesOfTheCurrentFullExpansion)
{
    auto project = makeTestProject();
    // The type has to be in the project before the controller is built from it.
    project.expansionType = ProjectInfo::ExpansionType::Full;
    TestController controller (project);
    auto& handler = controller.getExpansionHandler();
    const auto folder = handler.getExpansionFolder().getChildFile ("Strings");
    // The samples folder is made on disk before the expansion, so that the expansion has one to
    // offer.
    ASSERT_TRUE (folder.getChildFile ("Samples").createDirectory());

    ScriptInController script (controller, "");
    // Compares file objects and not their printed text, so the answer does not depend on how a
    // path is written.
    const auto samplesOf = [&script] (const juce::String& path)
    { return script.evaluate ("FileSystem.getFolder(FileSystem.Samples).isSameFileAs(FileSystem.fromAbsolutePath('" + path + "'))"); };

    // None is current: there is no sample folder.
    EXPECT_EQ (script.evaluate ("FileSystem.getFolder(FileSystem.Samples)"), "null");

    auto* expansion = handler.createNewExpansion (folder);
    ASSERT_NE (expansion, nullptr);
    // The synchronous notification completes the switch before the next line asks for the folder.
    handler.setCurrentExpansion (expansion, juce::sendNotificationSync);
    EXPECT_EQ (samplesOf (folder.getChildFile ("Samples").getFullPathName()), "true");

    // A reference into the expansion gives the file it resolves to.
    EXPECT_EQ (script.evaluate ("FileSystem.fromReferenceString('{EXP::Strings}a.wav', FileSystem.Samples).isSameFileAs("
                                "FileSystem.fromAbsolutePath('"
                                + folder.getChildFile ("Samples/a.wav").getFullPathName() + "'))"),
               "true");
}

TEST_F (FileSystemApi, BrowsesThroughThePromptsAndCallsBackOnlyWithAFile)
{
    TemporaryFolder folder;
    // The test prompts answer with this file instead of opening a dialog; an unset one stands for
    // a cancelled dialog.
    controller.testPrompts.file = folder / "chosen.txt";
    compile ("var chosen = []; var threads = [];");

    // Gives the script the object whose kind() names the thread that a callback runs on.
    ThreadProbe::addTo (*script, controller);

    // Once audio runs, script callbacks that the message thread asks for wait for the scripting thread.
    controller.render (64);
    run ("FileSystem.browse(FileSystem.Temp, false, '*.txt', function(f) { chosen.push(f.toString(3)); threads.push(thread.kind()); });");
    ASSERT_TRUE (pumpUntil ([this] { return evaluate ("chosen.length") == "1"; }));
    EXPECT_EQ (evaluate ("[chosen[0], threads[0]]"), "[chosen.txt, scripting]");
    EXPECT_EQ (controller.testPrompts.titles, juce::StringArray ("Open file"));

    // From here on the prompt is cancelled.
    controller.testPrompts.file.reset();
    run ("FileSystem.browseForDirectory(FileSystem.Temp, function(f) { chosen.push(f); });");
    // A cancelled prompt leaves no trace in the script, so the wait is for its recorded title.
    ASSERT_TRUE (pumpUntil ([this] { return controller.testPrompts.titles.size() == 2; }));
    EXPECT_EQ (controller.testPrompts.titles[1], "Browse for directory");

    // The answers come in order: had the cancel called back, its call would come before this one's.
    controller.testPrompts.file = folder / "second.txt";
    run ("FileSystem.browse(FileSystem.Temp, true, '*.txt', function(f) { chosen.push(f.toString(3)); });");
    // Waits for any change and not for exactly two entries, so that an unwanted extra call ends
    // the wait too and shows in the comparison below.
    ASSERT_TRUE (pumpUntil ([this] { return evaluate ("chosen.length") != "1"; }));
    EXPECT_EQ (evaluate ("chosen"), "[chosen.txt, second.txt]");
}
} // namespace vexa::test
