/*
 * Checks a script's view of expansions against folders and packages that the tests make for
 * themselves: listing, unloading, installing, and the handler's callbacks. A test builds a
 * controller from a project with expansions turned on, creates expansions through the native
 * handler and has a script make a handler of its own. Where callbacks are checked they append to
 * arrays, and the tests pump messages until an array has the awaited content. The last test
 * instead tells the handler synchronously while its script compiles again.
 */
#include "core/support/TestController.h"
#include "modules/sampler/ModulatorSamplerSoundPool.h"
#include "pools/expansions/ExpansionHandler.h"
#include "scripting/processors/ScriptFixture.h"
#include "scripting/processors/ScriptInController.h"
#include "support/MessageLoop.h"
#include "support/Recompiling.h"
#include "support/SampleArchives.h"
#include "support/TemporaryFolder.h"

namespace vexa::test
{
namespace
{
// The controller takes the project in its constructor, so the expansion type has to be set before
// that. FilesOnly goes with expansions that are plain folders, which the script sees as
// handler.FileBased.
ProjectInfo makeProjectWithExpansions()
{
    auto project = makeTestProject();
    project.expansionType = ProjectInfo::ExpansionType::FilesOnly;
    return project;
}
} // namespace

TEST (ScriptExpansions, AreListedAndGoneOnceUnloadedAndDeleted)
{
    TestController controller (makeProjectWithExpansions());
    const auto folder = controller.getExpansionHandler().getExpansionFolder().getChildFile ("Strings");
    ASSERT_TRUE (folder.createDirectory());
    // Must come before the script compiles: its constants `list` and `e` are filled once, from the
    // expansions there are at that moment.
    ASSERT_NE (controller.getExpansionHandler().createNewExpansion (folder), nullptr);

    ScriptInController script (controller,
                               "const handler = Engine.createExpansionHandler(); const list = handler.getExpansionList(); const e = list[0];");
    // Strings come back in quotes here, which keeps an empty text apart from no value.
    const auto evaluate = [&script] (const juce::String& expression) { return script.evaluate (expression); };

    EXPECT_EQ (evaluate ("list.length"), "1");
    EXPECT_EQ (evaluate ("e.getWildcardReference('a.wav')"), "\"{EXP::Strings}a.wav\"");
    EXPECT_EQ (evaluate ("[e.getExpansionType(), handler.FileBased]"), "[0, 0]");
    EXPECT_EQ (evaluate ("e.getRootFolder().isSameFileAs(FileSystem.fromAbsolutePath('" + folder.getFullPathName() + "'))"), "true");
    EXPECT_EQ (evaluate ("Engine.getExpansionList().length"), "1");
    // The path climbs two folders up. The write is refused, and the last line of the test looks
    // beside the expansion's folder to see that no file came of it.
    EXPECT_EQ (evaluate ("e.writeDataFile('../../outside.json', { a: 1 })"), "false");

    // A sample folder may lie outside the expansion's own folder, but it has to be given as a file
    // object: the plain text further down is refused.
    const auto samples = folder.getSiblingFile ("Samples elsewhere");
    ASSERT_TRUE (samples.createDirectory());
    EXPECT_EQ (evaluate ("e.setSampleFolder(FileSystem.fromAbsolutePath('" + samples.getFullPathName() + "'))"), "true");
    EXPECT_EQ (evaluate ("e.getSampleFolder().isSameFileAs(FileSystem.fromAbsolutePath('" + samples.getFullPathName() + "'))"), "true");
    EXPECT_EQ (evaluate ("[e.setSampleFolder('text'), e.rebuildUserPresets()]"), "[false, false]");
    EXPECT_EQ (evaluate ("typeof handler.getExpansionForInstallPackage('text')"), "\"undefined\"");

    EXPECT_EQ (evaluate ("[handler.setCurrentExpansion(e), handler.getCurrentExpansion().getWildcardReference('')]"),
               "[true, \"{EXP::Strings}\"]");
    // `e` was made current first, so unloading has to clear the current expansion as well. The
    // script still holds `e`, which from here on answers with -1, empty text, false or undefined.
    evaluate ("e.unloadExpansion()");
    EXPECT_EQ (evaluate ("typeof handler.getCurrentExpansion()"), "\"undefined\"");
    folder.deleteRecursively();

    EXPECT_EQ (evaluate ("[e.getExpansionType(), e.getWildcardReference('a.wav'), e.writeDataFile('x.json', {})]"), "[-1, \"\", false]");
    EXPECT_EQ (evaluate ("[typeof e.getRootFolder(), typeof e.getSampleFolder(), typeof e.getProperties(), typeof e.getAudioFileList(),"
                         " typeof e.loadDataFile('x.json'), e.rebuildUserPresets()]"),
               "[\"undefined\", \"undefined\", \"undefined\", \"undefined\", \"undefined\", false]");
    EXPECT_EQ (evaluate ("Engine.getExpansionList().length"), "0");
    EXPECT_FALSE (folder.getParentDirectory().getChildFile ("outside.json").exists());
}
} // namespace vexa::test

namespace vexa::test
{
// Before any sampler has asked for the expansion's sample pool, and with values that are no functions.
TEST (ScriptExpansions, KeepWhatOnInitSetsForThemAndTheirFunctionsUntilAnotherFunctionComes)
{
    TestController controller (makeProjectWithExpansions());
    auto& expansions = controller.getExpansionHandler();
    const auto makeExpansion = [&expansions] (const char* name)
    {
        const auto folder = expansions.getExpansionFolder().getChildFile (name);
        return folder.createDirectory() ? expansions.createNewExpansion (folder) : nullptr;
    };

    auto* strings = makeExpansion ("Strings");
    ASSERT_NE (strings, nullptr);
    ASSERT_NE (makeExpansion ("Winds"), nullptr);
    // No expansion is current from here, so the later switch to Winds is a real change and adds an
    // entry to `heard`.
    expansions.setCurrentExpansion (nullptr, juce::dontSendNotification);
    pumpPending(); // the news of the new list, which a listener also hears as a change of the current expansion

    ScriptInController script (controller, "var heard = []; const handler = Engine.createExpansionHandler();"
                                           "handler.getExpansion('Strings').setAllowDuplicateSamples(false);"
                                           "handler.setErrorFunction(function(e) { heard.push(e); });"
                                           "handler.setExpansionCallback(function(e) { heard.push(e.getWildcardReference('')); });");
    const auto evaluate = [&script] (const juce::String& expression) { return script.evaluate (expression); };
    EXPECT_FALSE (strings->getPools().getSoundPool<ModulatorSamplerSoundPool>().isAllowingDuplicateSamples());

    // Had one of these values replaced or cleared a function, `heard` would miss an entry: it must
    // end with one from the error function and one from the expansion callback.
    for (const juce::String notAFunction : { "7", "'text'", "{}", "undefined" })
    {
        evaluate ("handler.setErrorFunction(" + notAFunction + ")");
        evaluate ("handler.setExpansionCallback(" + notAFunction + ")");
    }

    evaluate ("handler.setErrorMessage('kept')");
    EXPECT_EQ (evaluate ("handler.setCurrentExpansion('Winds')"), "true");
    ASSERT_TRUE (pumpUntil ([&] { return evaluate ("heard.length") == "2"; }));
    EXPECT_EQ (evaluate ("heard"), "[\"kept\", \"{EXP::Winds}\"]");
}

TEST (ScriptExpansions, TellTheInstallCallbackAndTheErrorFunction)
{
    TestController controller (makeProjectWithExpansions());
    TemporaryFolder folder;
    // Metadata alone, with no monolith: the install still tells a state with Status 0, then
    // answers false, and its reason goes to the error function.
    const auto archive = ArchiveBuilder ("{\"Name\": \"Pack\"}").writeTo (folder.get());
    ScriptInController script (controller, "var states = []; var errors = []; const handler = Engine.createExpansionHandler();"
                                           "handler.setInstallCallback(function(s) { states.push(s); });"
                                           "handler.setErrorFunction(function(e) { errors.push(e); });");
    const auto evaluate = [&script] (const juce::String& expression) { return script.evaluate (expression); };

    EXPECT_EQ (evaluate ("handler.installExpansionFromPackage(FileSystem.fromAbsolutePath('" + archive.getFullPathName() + "'), 0)"),
               "false");
    ASSERT_TRUE (pumpUntil ([&] { return evaluate ("states.length == 1 && errors.length == 1") == "true"; }));
    EXPECT_EQ (evaluate ("[states[0].Status, states[0].SourceFile == '" + archive.getFullPathName() + "']"), "[0, true]");
    EXPECT_EQ (evaluate ("errors[0]"), "\"The package holds no expansion\"");

    // A package names its expansion in its metadata; one without any is told once, and one of another expansion not at all.
    const auto other = ArchiveBuilder ("{\"Name\": \"Other\"}").writeTo (folder / "other");
    const auto text = folder / "text.txt";
    ASSERT_TRUE (text.replaceWithText ("no archive"));
    EXPECT_EQ (evaluate ("typeof handler.getExpansionForInstallPackage(FileSystem.fromAbsolutePath('" + other.getFullPathName() + "'))"),
               "\"undefined\"");
    EXPECT_EQ (evaluate ("typeof handler.getExpansionForInstallPackage(FileSystem.fromAbsolutePath('" + text.getFullPathName() + "'))"),
               "\"undefined\"");
    // A marker: the messages sent before it have been told once it arrives. The comparison
    // therefore also shows that the package named Other, whose metadata can be read but which has
    // no expansion here, gave no message.
    evaluate ("handler.setErrorMessage('end')");
    ASSERT_TRUE (pumpUntil ([&] { return evaluate ("errors[errors.length - 1]") == "\"end\""; }));
    EXPECT_EQ (evaluate ("errors"), "[\"The package holds no expansion\", \"Can't read metadata of package\", \"end\"]");

    // Into an expansion that exists, each monolith of the archive moves the progress on.
    ASSERT_NE (controller.getExpansionHandler().createNewExpansion (controller.getExpansionHandler().getExpansionFolder().getChildFile ("Pack")),
               nullptr);
    const auto flac = encodeAudio (juce::FlacAudioFormat(), makeNote (1, 100));
    const auto full = ArchiveBuilder ("{\"Name\": \"Pack\"}").monolith ("A.ch1", flac).monolith ("B.ch1", flac).writeTo (folder / "full");
    // Drops the state left by the failed install, so that the list holds this install's alone: 0
    // at the start, 1 for each of the two monoliths, 2 at the end.
    evaluate ("states = [];");
    EXPECT_EQ (evaluate ("handler.installExpansionFromPackage(FileSystem.fromAbsolutePath('" + full.getFullPathName() + "'), 0)"), "true");
    ASSERT_TRUE (pumpUntil ([&] { return evaluate ("states.length > 0 && states[states.length - 1].Status == 2") == "true"; }));
    EXPECT_EQ (evaluate ("states.map(function(s) { return s.Status; })"), "[0, 1, 1, 2]");
    EXPECT_EQ (evaluate ("[states[0].TotalProgress, states[3].Progress, states[3].TotalProgress]"), "[0.0, 1.0, 1.0]");
    // Total progress grows strictly between the ends: above 0 with the first monolith, higher with
    // the second, and still below 1, which the final state reaches.
    EXPECT_EQ (evaluate ("0 < states[1].TotalProgress && states[1].TotalProgress < states[2].TotalProgress"
                         " && states[2].TotalProgress < 1 && states[2].Progress == states[2].TotalProgress"),
               "true");
}
} // namespace vexa::test

namespace vexa::test
{
namespace
{
struct ExpansionScript : ScriptFixture
{
    ExpansionScript() : ScriptFixture (makeProjectWithExpansions()) {}
};
} // namespace

// A handler that the script keeps in its globals outlives the engine that made its functions, which a compilation ends
// on the scripting thread while the message thread tells the handler of the current expansion and of messages.
TEST_F (ExpansionScript, AHandlerThatOutlivesItsEngineIsToldOfExpansionsWhileTheScriptRecompiles)
{
    auto& expansions = controller.getExpansionHandler();
    const auto folder = expansions.getExpansionFolder().getChildFile ("Strings");
    ASSERT_TRUE (folder.createDirectory());
    auto* strings = expansions.createNewExpansion (folder);
    ASSERT_NE (strings, nullptr);

    compile ("Globals.h = Engine.createExpansionHandler(); Globals.h.setExpansionCallback(function(e) {});"
             "Globals.h.setErrorFunction(function(message) {});");
    controller.render (64);
    // The next compilation runs a text that leaves the handler in the globals alone. The old text
    // would make a new handler with new functions, and none from an ended engine would be left to
    // tell.
    script->getSnippet (JavascriptMidiProcessor::onInit)->replaceContent ("var calls = 0;");

    tellWhileRecompiling (*script,
                          [&]
                          {
                              for (int i = 0; i < 20; ++i)
                              {
                                  // Alternating between the expansion and none makes each step a
                                  // change: 0 sets Strings, 1 clears it, and 19 ends on none.
                                  // Notifying synchronously has the handler told inside this loop,
                                  // while the engines change.
                                  expansions.setCurrentExpansion (i % 2 == 0 ? strings : nullptr, juce::sendNotificationSync);
                                  expansions.sendMessage ("told", false);
                              }
                          });

    EXPECT_EQ (script->getLastErrorMessage(), "");
    EXPECT_EQ (run ("Globals.h = undefined;"), "");
}
} // namespace vexa::test
