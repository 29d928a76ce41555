#include "base/platform/Platform.h"
#include "scripting/objects/ScriptFile.h"
#include "scripting/processors/ScriptFixture.h"
#include "support/TemporaryFolder.h"

#include <sys/stat.h>

namespace vexa::test
{
namespace
{
/** A compiled script that holds the temporary folder as `dir`. */
class ScriptFiles : public ScriptFixture
{
protected:
    void SetUp() override
    {
        compile ("");
        give ("dir", folder.get());
    }

    void give (const juce::String& name, const juce::File& file)
    {
        const LockHelpers::ScopedTypeLock lock (&controller, LockHelpers::Type::ScriptLock);
        script->getScriptEngine()->addNativeObject (name, new ScriptingObjects::ScriptFile (script, file));
    }

    TemporaryFolder folder;
};
} // namespace

TEST_F (ScriptFiles, GiveTheFormsOfTheirPath)
{
    give ("f", folder / "b.tar.gz");

    expectAfterRunning ({ { "f.toString(f.FullPath) == dir.getChildFile('b.tar.gz').toString(0)", "true" },
                          { "f.toString(1)", "b.tar" },
                          { "f.toString(2)", ".gz" },
                          { "f.toString(3)", "b.tar.gz" },
                          { "f.toString(7)", "" },
                          { "dir.getChildFile('a.b/c').toString(f.Extension)", "" },
                          { "f.getParentDirectory().isSameFileAs(dir)", "true" },
                          { "f.isSameFileAs(dir.getChildFile('B.TAR.GZ'))", "false" },
                          { "f.isSameFileAs('b.tar.gz')", "false" } });
}

TEST_F (ScriptFiles, ComparePathsAndMeasureTheWayBetweenThem)
{
    expectAfterRunning ({ { "dir.getChildFile('a/c/d.txt').getRelativePathFrom(dir.getChildFile('a/b'))", "../c/d.txt" },
                          { "dir.getChildFile('x').getRelativePathFrom(5)", "" },
                          { "dir.getChildFile('a/b').isChildOf(dir, false)", "false" },
                          { "dir.getChildFile('a/b').isChildOf(dir, true)", "true" },
                          { "dir.getChildFile('a').isChildOf(dir, false)", "true" },
                          { "dir.getChildFile('a').isChildOf('nothing', true)", "false" },
                          { "dir.getChildFile('a/../b').isSameFileAs(dir.getChildFile('b'))", "true" } });
}

TEST_F (ScriptFiles, ChangeTheFileSystemAndKeepTheirPath)
{
    (folder / "a.wav").replaceWithText ("x");

    expectAfterRunning ({ { "const a = dir.getChildFile('a.wav'); a.getSize()", "1" },
                          { "a.rename('b.mp3')", "true" },
                          { "[a.isFile(), dir.getChildFile('b.wav').isFile(), a.toString(3)]", "[false, true, a.wav]" },
                          { "const b = dir.getChildFile('b.wav'); b.copy(a)", "true" },
                          { "[a.isFile(), b.isFile()]", "[true, true]" },
                          { "[b.move(5), b.copy(a.toString(0))]", "[false, false]" },
                          { "b.move(dir.getChildFile('c.wav'))", "true" },
                          { "[b.isFile(), dir.getChildFile('c.wav').getSize()]", "[false, 1]" },
                          { "const made = dir.createDirectory('sub/deeper'); made.isDirectory()", "true" },
                          { "dir.createDirectory('a.wav').isDirectory()", "false" },
                          { "dir.getChildFile('sub').deleteFileOrDirectory()", "true" },
                          { "[made.isDirectory(), made.deleteFileOrDirectory()]", "[false, false]" },
                          { "a.getNonExistentSibling().isSameFileAs(a)", "false" },
                          { "dir.getChildFile('none').getNonExistentSibling().toString(3)", "none" } });
}

TEST_F (ScriptFiles, AnswerForWriteAccessAsTheyShould)
{
    (folder / "locked.txt").replaceWithText ("x");
    (folder / "run.sh").replaceWithText ("#!/bin/sh\n");

    expectAfterRunning (
        { { "[dir.hasWriteAccess(), dir.getChildFile('missing/x').hasWriteAccess()]", "[true, true]" },
          { "const locked = dir.getChildFile('locked.txt'); locked.setReadOnly(true, false); locked.hasWriteAccess()", "false" },
          { "locked.setReadOnly(false, false); locked.hasWriteAccess()", "true" },
          { "dir.getChildFile('run.sh').setExecutePermission(true)", "true" },
          { "dir.getChildFile('missing').setExecutePermission(true)", "false" },
          { "[dir.getChildFile('missing').startAsProcess(''), dir.getChildFile('missing').isFile()]", "[false, false]" } });

    struct stat info;
    ASSERT_EQ (stat ((folder / "run.sh").getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0111, 0111u);
}

TEST_F (ScriptFiles, FollowARedirectOnlyFromAFolder)
{
    const auto target = folder / "elsewhere";
    target.createDirectory();
    (folder / "linked").createDirectory();
    (folder / "linked").getChildFile (platform::getRedirectFileName()).replaceWithText (target.getFullPathName());
    (folder / "plain.txt").replaceWithText ("x");

    expectAfterRunning ({ { "dir.getChildFile('linked').getRedirectedFolder().isSameFileAs(dir.getChildFile('elsewhere'))", "true" },
                          { "const p = dir.getChildFile('plain.txt'); p.getRedirectedFolder() == p", "true" },
                          { "const m = dir.getChildFile('missing'); m.getRedirectedFolder() == m", "true" },
                          { "dir.getRedirectedFolder() == dir", "true" } });
}

TEST_F (ScriptFiles, MakeReferencesOnlyForTheFolderKindsByTheirExactNames)
{
    expectAfterRunning (
        { { "const w = dir.getChildFile('a.wav'); w.toReferenceString('AudioFiles') == w.toReferenceString('AudioFiles/')", "true" },
          { "w.toReferenceString('AudioFiles').length > 0", "true" },
          { "w.toReferenceString('audiofiles')", "" },
          { "w.toReferenceString('DspNetworks')", "" } });
}

TEST_F (ScriptFiles, ShowTheirPathInTheDebugger)
{
    auto* file = ScriptingObjects::ScriptFile::fromVar (script->getScriptEngine()->evaluate ("dir"));
    ASSERT_NE (file, nullptr);
    EXPECT_EQ (file->getObjectName().toString(), "File");
    EXPECT_EQ (file->describeValue(), folder.get().getFullPathName());
}

TEST (ScriptFileArguments, AreTextsOrFileObjects)
{
    const juce::File path ("/tmp/x.mid");
    const juce::var file (new ScriptingObjects::ScriptFile (nullptr, path));

    EXPECT_EQ (ScriptingObjects::ScriptFile::pathFromFileArgument (file), path.getFullPathName());
    EXPECT_EQ (ScriptingObjects::ScriptFile::pathFromFileArgument ("Bank/B"), "Bank/B");
    EXPECT_EQ (ScriptingObjects::ScriptFile::pathFromFileArgument (5), "");
    EXPECT_EQ (ScriptingObjects::ScriptFile::pathFromFileArgument (juce::var()), "");
}
} // namespace vexa::test
