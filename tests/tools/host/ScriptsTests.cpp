// The project's own scripts, as a newcomer runs them: ./run, and the screen that the tests run on.

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <set>
#include <unistd.h>

namespace host
{
namespace
{
const juce::File projectFolder (VEXA_PROJECT_FOLDER);

struct Outcome
{
    int exitCode;
    juce::String output;
};

Outcome runCommand (const juce::StringArray& command)
{
    juce::ChildProcess process;
    EXPECT_TRUE (process.start (command));
    const auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish (-1);
    return { (int) process.getExitCode(), output };
}

juce::File getProgram (const char* name)
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile (name);
}

/** A copy of ./run whose build does nothing and whose host is the one beside the tests, in a folder of its own. */
class RunScript
{
public:
    RunScript()
    {
        const auto build = folder / "tools/build";
        EXPECT_TRUE (projectFolder.getChildFile ("run").copyFileTo (folder / "run"));
        EXPECT_TRUE (build.getParentDirectory().createDirectory() && build.replaceWithText ("#!/bin/sh\nexit 0\n", false, false, "\n"));
        EXPECT_TRUE ((folder / "build/bin").createDirectory());
        EXPECT_EQ (symlink (getProgram ("halvane-host").getFullPathName().toRawUTF8(),
                            (folder / "build/bin/halvane-host").getFullPathName().toRawUTF8()),
                   0);
        EXPECT_TRUE ((folder / "run").setExecutePermission (true) && build.setExecutePermission (true));
    }

    /** Runs it in its folder, with the environment given before its arguments, as env takes them. */
    Outcome run (const juce::StringArray& environment, const juce::StringArray& arguments) const
    {
        juce::StringArray command { "env" };
        command.addArray (environment);
        command.addArray ({ "sh", "-c", "cd \"$(dirname \"$0\")\" && exec ./run \"$@\"", (folder / "run").getFullPathName() });
        command.addArray (arguments);
        return runCommand (command);
    }

    const vexa::test::TemporaryFolder folder;
};
} // namespace

TEST (Scripts, RunsHelpNamesEachCommandAsRunTakesIt)
{
    const RunScript script;

    for (const juce::String word : { "--help", "-h", "help" })
    {
        SCOPED_TRACE (word);
        const auto outcome = script.run ({}, { word });
        EXPECT_EQ (outcome.exitCode, 0);

        for (const auto* command : { "./run  ", "./run install", "./run windows", "./run render IN OUT", "./run demo OUT",
                                     "./run open [IN]", "./run info", "--version", "halvane-stretch" })
            EXPECT_TRUE (outcome.output.contains (command)) << command << " in\n" << outcome.output;

        // The host is named as a file, never as a command to type.
        EXPECT_FALSE (outcome.output.contains ("halvane-host ")) << outcome.output;

        // Every command's description starts in one column, and so do the lines that go on one.
        const auto lines = juce::StringArray::fromLines (outcome.output);
        std::set<int> columns;

        for (int i = 0; i < lines.size(); ++i)
        {
            if (! lines[i].startsWith ("  ./run"))
                continue;

            const auto gap = lines[i].indexOf (7, "  ");
            const auto column = lines[i].indexOfAnyOf ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ", gap);
            columns.insert (column);

            if (lines[i].startsWith ("  ./run info"))
            {
                EXPECT_EQ (lines[i + 1].length() - lines[i + 1].trimStart().length(), column) << lines[i + 1];
            }
        }

        EXPECT_EQ (columns.size(), 1u) << outcome.output;
    }
}

TEST (Scripts, TheBuildSaysNothingWhereNothingIsOutOfDate)
{
    // A project of the build's own kind, which joins the files that it finds in src/ into one.
    const vexa::test::TemporaryFolder folder;
    const auto write = [] (const juce::File& file, const char* text) { return file.replaceWithText (text, false, false, "\n"); };
    const auto build = folder / "tools/build";
    ASSERT_TRUE (build.getParentDirectory().createDirectory());
    ASSERT_TRUE (projectFolder.getChildFile ("tools/build").copyFileTo (build) && build.setExecutePermission (true));
    ASSERT_TRUE ((folder / "tools/install-packages").replaceWithText ("#!/bin/sh\nexit 0\n", false, false, "\n"));
    ASSERT_TRUE ((folder / "tools/install-packages").setExecutePermission (true));
    ASSERT_TRUE ((folder / "CMakePresets.json")
                     .replaceWithText (R"({ "version": 6, "configurePresets": [ { "name": "debug", "generator": "Ninja", "binaryDir": "${sourceDir}/build/debug" } ] })"));
    ASSERT_TRUE ((folder / "CMakeLists.txt").replaceWithText (R"(cmake_minimum_required(VERSION 3.25)
project(joined NONE)
file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/*.txt")
add_custom_command(OUTPUT joined.txt COMMAND cat ${sources} > joined.txt DEPENDS ${sources})
add_custom_target(joined ALL DEPENDS joined.txt)
)"));
    ASSERT_TRUE ((folder / "src").createDirectory() && write (folder / "src/a.txt", "a\n"));

    const auto runBuild = [&] { return runCommand ({ build.getFullPathName(), "debug" }); };
    const auto joined = folder / "build/debug/joined.txt";

    // What is built, and what the set-up says, is shown; once nothing is left to do, nothing is said.
    const auto first = runBuild();
    EXPECT_EQ (first.exitCode, 0);
    EXPECT_TRUE (first.output.contains ("Configuring done") && first.output.contains ("[1/1]")) << first.output;
    EXPECT_EQ (joined.loadFileAsString(), "a\n");

    const auto again = runBuild();
    EXPECT_EQ (again.exitCode, 0);
    EXPECT_EQ (again.output, "");

    // A new file is found, and an edited one rebuilt.
    ASSERT_TRUE (write (folder / "src/b.txt", "b\n"));
    const auto added = runBuild();
    EXPECT_EQ (added.exitCode, 0);
    EXPECT_TRUE (added.output.contains ("Re-running CMake")) << added.output;
    EXPECT_EQ (joined.loadFileAsString(), "a\nb\n");
    EXPECT_EQ (runBuild().output, "");

    // Written a second later, so that its time differs from the output's on any file system.
    ASSERT_TRUE (write (folder / "src/a.txt", "A\n"));
    ASSERT_TRUE ((folder / "src/a.txt").setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::seconds (1)));
    const auto edited = runBuild();
    EXPECT_EQ (edited.exitCode, 0);
    EXPECT_TRUE (edited.output.contains ("[1/1]")) << edited.output;
    EXPECT_EQ (joined.loadFileAsString(), "A\nb\n");

    // A build that fails says why.
    ASSERT_TRUE ((folder / "CMakeLists.txt").appendText ("add_custom_target(broken ALL COMMAND false)\n"));
    const auto broken = runBuild();
    EXPECT_NE (broken.exitCode, 0);
    EXPECT_TRUE (broken.output.contains ("FAILED")) << broken.output;
}

TEST (Scripts, RunRendersTheDemoAndOpensNoWindowWhereTheDisplayCantBeReached)
{
    const RunScript script;

    // No server answers at a display number this high, in the abstract namespace or by a file.
    const auto display = ":" + juce::String (59000 + getpid() % 900);
    ASSERT_FALSE (juce::File ("/tmp/.X11-unix/X" + display.substring (1)).exists());

    for (const auto& environment : { juce::StringArray { "DISPLAY=" + display }, juce::StringArray { "-u", "DISPLAY" } })
    {
        SCOPED_TRACE (environment.joinIntoString (" "));
        EXPECT_TRUE ((script.folder / "demo.wav").deleteFile());
        const auto outcome = script.run (environment, {});
        EXPECT_EQ (outcome.exitCode, 0) << outcome.output;
        EXPECT_TRUE (outcome.output.startsWith ("Rendered demo.wav\n")) << outcome.output;
        EXPECT_EQ (outcome.output.contains ("can't be reached"), environment[0] != "-u") << outcome.output;
        EXPECT_GT ((script.folder / "demo.wav").getSize(), 100000);
    }
}

TEST (Scripts, TheTestsScreenIsPastTheDesktopsOrWhereASettingStartsIt)
{
    const auto withDisplay = projectFolder.getChildFile ("tools/with-display").getFullPathName();
    const auto getDisplays = [&] (const juce::String& setting)
    {
        // A screen inside another's: the second is the next free one.
        juce::StringArray command { "env", "-u", "VEXA_TEST_DISPLAY", "VEXA_WINDOW_MANAGER=none" };

        if (setting.isNotEmpty())
            command.add ("VEXA_TEST_DISPLAY=" + setting);

        command.addArray ({ withDisplay, "sh", "-c", "echo \"$DISPLAY\" && exec \"$0\" sh -c 'echo \"$DISPLAY\"'", withDisplay });
        return runCommand (command);
    };

    const auto parse = [] (const Outcome& outcome)
    {
        const auto lines = juce::StringArray::fromLines (outcome.output.trim());
        EXPECT_EQ (outcome.exitCode, 0) << outcome.output;
        EXPECT_EQ (lines.size(), 2) << outcome.output;
        EXPECT_TRUE (lines[0].startsWith (":") && lines[1].startsWith (":")) << outcome.output;
        return std::pair { lines[0].substring (1).getIntValue(), lines[1].substring (1).getIntValue() };
    };

    const auto [outer, inner] = parse (getDisplays ({}));
    EXPECT_GE (outer, 99);
    EXPECT_GT (inner, outer);

    const auto first = 3000 + (int) (getpid() % 1000);
    const auto [named, next] = parse (getDisplays (juce::String (first)));
    EXPECT_GE (named, first);
    EXPECT_LT (named, first + 100);
    EXPECT_GT (next, named);

    for (const juce::String setting : { "0", "none" })
    {
        const auto refused = getDisplays (setting);
        EXPECT_EQ (refused.exitCode, 2);
        EXPECT_TRUE (refused.output.contains ("VEXA_TEST_DISPLAY takes the number of a display other than 0")) << refused.output;
    }
}

TEST (Scripts, TheStretcherAnswersHelp)
{
    const auto stretcher = getProgram ("halvane-stretch").getFullPathName();

    for (const juce::String word : { "--help", "-h" })
    {
        const auto outcome = runCommand ({ stretcher, word });
        EXPECT_EQ (outcome.exitCode, 0);
        EXPECT_TRUE (outcome.output.contains ("halvane-stretch IN OUT --ratio R [--semitones S]")) << outcome.output;
    }

    const auto wrong = runCommand ({ stretcher, "in.wav" });
    EXPECT_EQ (wrong.exitCode, 1);
    EXPECT_TRUE (wrong.output.contains ("see --help")) << wrong.output;
}
} // namespace host
