/*
 * Runs script expressions on files in a temporary folder and compares the printed answers,
 * covering paths, file operations, started programs, text, JSON, XML, audio and MIDI. The fixture
 * compiles an empty script and then registers the folder with the engine as `dir`, while the tests
 * reach the same files from C++ through `folder`. Rows of an expectation list run in order in one
 * engine, so a const from one row serves the rows after it. Started programs run on their own, so
 * those tests poll for the logs they write.
 */
#include "base/files/SafeFiles.h"
#include "base/platform/Platform.h"
#include "scripting/objects/ScriptFile.h"
#include "scripting/processors/ScriptFixture.h"
#include "support/MessageLoop.h"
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
        // The engine must exist before `dir` can be registered, and a later compile would end that
        // engine, so the tests add their code with run and expectAfterRunning instead.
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

    // The number picks a form: 0 is the full path, 1 the name up to its last dot, 2 the part from
    // that dot on, 3 the whole name, and 7 names no form. So b.tar.gz splits into b.tar and .gz.
    // The dot in the folder name of a.b/c is not taken for an extension. Letter case counts in the
    // comparison, and a plain text is not taken for a file.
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
    // The way starts at a folder: from a/b, one step up leaves b, then c/d.txt follows. The flag
    // of isChildOf lets deeper levels count, so a/b is a child of `dir` with true and not with
    // false.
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

    // rename keeps the old extension, so b.mp3 becomes b.wav, and `a` goes on naming a.wav, which
    // is gone until b.copy(a) brings it back. copy and move want a file object and return false
    // for a number or a path text. createDirectory also makes missing parents, but over the file
    // a.wav it yields no folder. Deleting sub takes deeper with it, so `made` has nothing left to
    // delete. getNonExistentSibling changes a name that is taken and keeps one that is free.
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

    // For a path that does not exist, the nearest folder that does exist decides: neither
    // missing/x nor its parent is there, so the answer is that of `dir`. A failed start creates no
    // file.
    expectAfterRunning (
        { { "[dir.hasWriteAccess(), dir.getChildFile('missing/x').hasWriteAccess()]", "[true, true]" },
          { "const locked = dir.getChildFile('locked.txt'); locked.setReadOnly(true, false); locked.hasWriteAccess()", "false" },
          { "locked.setReadOnly(false, false); locked.hasWriteAccess()", "true" },
          { "dir.getChildFile('run.sh').setExecutePermission(true)", "true" },
          { "dir.getChildFile('missing').setExecutePermission(true)", "false" },
          { "[dir.getChildFile('missing').startAsProcess(''), dir.getChildFile('missing').isFile()]", "[false, false]" } });

    struct stat info;
    ASSERT_EQ (stat ((folder / "run.sh").getFullPathName().toRawUTF8(), &info), 0);
    // 0111 masks the execute bits of owner, group and others, and all three must be set: a mode of
    // 0744 would leave 0100 and fail.
    EXPECT_EQ (info.st_mode & 0111, 0111u);
}

TEST_F (ScriptFiles, StartAndShowWithoutAShell)
{
    // Stand-ins on the search path: the opener notes its arguments, and "hackme" would leave a mark if a shell ran it.
    const auto write = [] (const juce::File& file, const juce::String& text)
    {
        ASSERT_TRUE (replaceFileWithText (file, text).wasOk());
        ASSERT_TRUE (file.setExecutePermission (true));
    };

    write (folder / "xdg-open", "#!/bin/sh\nprintf '%s|' \"$@\" > \"$0.log\"\n");
    write (folder / "hackme", "#!/bin/sh\n: > \"$0.ran\"\n");
    write (folder / "runner", "#!/bin/sh\nprintf '%s|' \"$@\" > \"$0.log\"\n");

    const auto hostile = folder / "$(hackme)";
    ASSERT_TRUE (hostile.createDirectory());
    ASSERT_TRUE (hostile.getChildFile ("a;hackme.txt").replaceWithText ("x"));
    give ("hostile", hostile);

    const auto searchPath = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    // The folder becomes the whole search path, so xdg-open resolves to the script written above.
    // These scripts run without the usual path because their interpreter is named in full and they
    // use shell built-ins. The variable belongs to the whole process, so the saved value is put
    // back below.
    setenv ("PATH", folder.get().getFullPathName().toRawUTF8(), 1);

    expectAfterRunning ({ { "dir.getChildFile('runner').startAsProcess('a \"b c\" $(hackme)')", "true" },
                          { "hostile.getChildFile('a;hackme.txt').startAsProcess('')", "true" } });
    // startAsProcess does not wait for the program to finish, and comparing the whole text also
    // rides over a log that is still empty. The quotes group b c into one argument and are
    // dropped, while $(hackme) arrives as plain text.
    EXPECT_TRUE (pumpUntil ([&] { return (folder / "runner.log").loadFileAsString() == "a|b c|$(hackme)|"; }))
        << (folder / "runner.log").loadFileAsString();
    EXPECT_TRUE (pumpUntil ([&] { return (folder / "xdg-open.log").loadFileAsString() == hostile.getChildFile ("a;hackme.txt").getFullPathName() + "|"; }));

    ASSERT_TRUE ((folder / "xdg-open.log").deleteFile());
    // show opens the folder that holds the file, so the opener gets the path of `hostile` and not
    // the file's own.
    run ("hostile.getChildFile('a;hackme.txt').show();");
    EXPECT_TRUE (pumpUntil ([&] { return (folder / "xdg-open.log").loadFileAsString() == hostile.getFullPathName() + "|"; }));

    // A double click on the file's row in a debugger shows it in the same way.
    ASSERT_TRUE ((folder / "xdg-open.log").deleteFile());
    juce::ReferenceCountedObjectPtr<ScriptingObjects::ScriptFile> inDebugger (new ScriptingObjects::ScriptFile (script, folder / "runner"));
    static_cast<DebugableObjectBase&> (*inDebugger).onDoubleClick();
    EXPECT_TRUE (pumpUntil ([&] { return (folder / "xdg-open.log").loadFileAsString() == folder.get().getFullPathName() + "|"; }));
    setenv ("PATH", searchPath.toRawUTF8(), 1);

    // Looked for last, after the logs have shown that the programs ran; any earlier, its absence
    // would prove little.
    EXPECT_FALSE ((folder / "hackme.ran").exists());
}

TEST_F (ScriptFiles, GiveTheirParametersToAnyProgramTheyStartAndNoneToADocument)
{
    const auto write = [] (const juce::File& file, const juce::String& text, bool executable)
    {
        ASSERT_TRUE (replaceFileWithText (file, text).wasOk());
        ASSERT_TRUE (file.setExecutePermission (executable));
    };

    // Each program notes its words one to a line; "hackme" would leave a mark if a shell ran it.
    const auto noteWords = "#!/bin/sh\nfor word in \"$@\"; do printf '%s\\n' \"$word\"; done > \"$0.log\"\n";
    write (folder / "tool.sh", noteWords, true);
    write (folder / "tool", noteWords, true);
    write (folder / "xdg-open", noteWords, true);
    write (folder / "hackme", "#!/bin/sh\n: > \"$0.ran\"\n", true);
    // The document holds the same script text as the programs, so running it would leave a
    // notes.txt.log behind.
    write (folder / "notes.txt", noteWords, false);

    const auto searchPath = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    setenv ("PATH", folder.get().getFullPathName().toRawUTF8(), 1);

    // Seven words come out of this. Double quotes group and vanish, even inside a word, so a"b c"d
    // becomes ab cd. Single quotes are ordinary characters, and two spaces in a row make no extra
    // word. The last pair of quotes is an empty word, seen as the blank line that ends `words`.
    const juce::String parameters = R"(plain "it's a; b"  'single' a"b c"d x;hackme $(hackme) "")";
    const juce::String words = "plain\nit's a; b\n'single'\nab cd\nx;hackme\n$(hackme)\n\n";

    for (const auto* name : { "tool.sh", "tool", "notes.txt" })
    {
        SCOPED_TRACE (name);
        // JSON quoting makes a valid script literal of the parameters, although they hold both
        // kinds of quotes.
        const auto call = "dir.getChildFile('" + juce::String (name) + "').startAsProcess(" + juce::JSON::toString (parameters) + ")";
        EXPECT_EQ (evaluate (call), "true");
    }

    const auto logOf = [&] (const char* name) { return (folder / (juce::String (name) + ".log")).loadFileAsString(); };
    EXPECT_TRUE (pumpUntil ([&] { return logOf ("tool.sh") == words; })) << logOf ("tool.sh");
    EXPECT_TRUE (pumpUntil ([&] { return logOf ("tool") == words; })) << logOf ("tool");
    EXPECT_TRUE (pumpUntil ([&] { return logOf ("xdg-open") == (folder / "notes.txt").getFullPathName() + "\n"; })) << logOf ("xdg-open");
    setenv ("PATH", searchPath.toRawUTF8(), 1);

    EXPECT_FALSE ((folder / "hackme.ran").exists());
    EXPECT_FALSE ((folder / "notes.txt.log").exists());
}

TEST_F (ScriptFiles, FollowARedirectOnlyFromAFolder)
{
    const auto target = folder / "elsewhere";
    target.createDirectory();
    (folder / "linked").createDirectory();
    (folder / "linked").getChildFile (platform::getRedirectFileName()).replaceWithText (target.getFullPathName());
    (folder / "plain.txt").replaceWithText ("x");

    // A folder redirects when it holds the redirect file, whose text is the full path of the
    // target. A file, a missing path and a folder without a redirect file come back as they are.
    expectAfterRunning ({ { "dir.getChildFile('linked').getRedirectedFolder().isSameFileAs(dir.getChildFile('elsewhere'))", "true" },
                          { "const p = dir.getChildFile('plain.txt'); p.getRedirectedFolder() == p", "true" },
                          { "const m = dir.getChildFile('missing'); m.getRedirectedFolder() == m", "true" },
                          { "dir.getRedirectedFolder() == dir", "true" } });
}

TEST_F (ScriptFiles, MakeReferencesOnlyForTheFolderKindsByTheirExactNames)
{
    // The second row keeps the first from passing on two empty answers. A trailing slash does not
    // change the kind, but letter case does.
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
    // Reading the path needs no engine, so the script is null here. The var holds the object by
    // reference count and frees it at the end.
    const juce::var file (new ScriptingObjects::ScriptFile (nullptr, path));

    EXPECT_EQ (ScriptingObjects::ScriptFile::pathFromFileArgument (file), path.getFullPathName());
    EXPECT_EQ (ScriptingObjects::ScriptFile::pathFromFileArgument ("Bank/B"), "Bank/B");
    EXPECT_EQ (ScriptingObjects::ScriptFile::pathFromFileArgument (5), "");
    EXPECT_EQ (ScriptingObjects::ScriptFile::pathFromFileArgument (juce::var()), "");
}
} // namespace vexa::test

namespace vexa::test
{
TEST_F (ScriptFiles, WriteAndReloadTextJsonAndXml)
{
    // Text reads back with \n for each line end, whether it was written as \r\n or as a lone \r;
    // the printed answer shows a line break as a backslash and an n. The number 17 is valid JSON,
    // yet loadAsObject gives undefined for it. A write into a missing folder or onto a folder
    // returns false.
    expectAfterRunning ({ { "const t = dir.getChildFile('a.txt'); t.writeString('line\\r\\nnext')", "true" },
                          { "t.loadAsString()", "line\\nnext" },
                          { "t.writeString('old\\rmac\\r\\n'); t.loadAsString() == 'old\\nmac\\n'", "true" },
                          { "const j = dir.getChildFile('a.json'); j.writeObject({ x: 0.1, y: [1, 'b'] })", "true" },
                          { "j.loadAsObject().x", "0.1" },
                          { "j.loadAsObject().y[1]", "b" },
                          { "t.writeString('17'); t.loadAsObject()", "undefined" },
                          { "const x = dir.getChildFile('a.xml'); x.writeAsXmlFile({ n: 2, s: 'text' }, 'Root')", "true" },
                          { "x.loadFromXmlFile().s", "text" },
                          { "x.loadFromXmlFile().n", "2" },
                          { "x.loadAsString().indexOf('<?xml version=\"1.0\" encoding=\"UTF-8\"?>')", "0" },
                          { "x.writeAsXmlFile({ n: 1 }, '')", "false" },
                          { "t.loadFromXmlFile()", "undefined" },
                          { "dir.getChildFile('missing/a.txt').writeString('x')", "false" },
                          { "dir.writeString('x')", "false" } });

    EXPECT_FALSE ((folder / "a.json").loadFileAsString().contains ("\r"));

    // Numbers keep 15 decimals, and no more.
    expectAfterRunning ({ { "j.writeObject({ third: 1 / 3 })", "true" } });
    const auto text = (folder / "a.json").loadFileAsString();
    // The first text has fifteen threes and would also be found in a longer number, so the second,
    // with sixteen, has to rule out further digits.
    EXPECT_TRUE (text.contains ("0.333333333333333")) << text;
    EXPECT_FALSE (text.contains ("0.3333333333333333")) << text;
}

TEST_F (ScriptFiles, HideAnObjectBehindAKey)
{
    expectAfterRunning ({ { "const e = dir.getChildFile('e.dat'); e.writeEncryptedObject({ a: 1 }, 'k')", "true" },
                          { "e.loadAsString().substring(0, 3)", "16." },
                          { "e.loadEncryptedObject('k').a", "1" },
                          { "e.loadEncryptedObject('other')", "undefined" },
                          { "e.loadEncryptedObject('')", "undefined" },
                          { "dir.getChildFile('none.dat').writeEncryptedObject({ a: 1 }, '')", "false" },
                          { "dir.getChildFile('none.dat').isFile()", "false" } });

    // Two keys that agree in their first 72 characters are one key.
    const auto longKey = juce::String::repeatedString ("k", 72);
    // The keys differ in their 73rd character, so what is written with one loads with the other.
    // `code` is a named string because c_str points into it during the run.
    const auto code = ("e.writeEncryptedObject([1, 2], '" + longKey + "A'); e.loadEncryptedObject('" + longKey + "B')[1]").toStdString();
    expectAfterRunning ({ { code.c_str(), "2" } });
}

TEST_F (ScriptFiles, AnObjectTooDeepToWriteFailsTheWriteWithoutAnError)
{
    // The array contains itself, so writing it out would never end. Both kinds of write return
    // false and leave k.json as it was. Once pop takes the array out of itself, the same array,
    // now [1], can be written.
    expectAfterRunning ({ { "const k = dir.getChildFile('k.json'); k.writeString('kept')", "true" },
                          { "const loop = [1]; loop.push(loop); k.writeObject(loop)", "false" },
                          { "k.writeEncryptedObject(loop, 'key')", "false" },
                          { "k.loadAsString()", "kept" },
                          { "loop.pop(); k.writeObject(loop)", "true" } });
}

TEST_F (ScriptFiles, HashTheirContent)
{
    (folder / "empty").create();

    // An empty file has a hash of its own, which differs from the answer for a missing file, so a
    // script can tell them apart.
    expectAfterRunning (
        { { "dir.getChildFile('empty').getHash()", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855" },
          { "dir.getChildFile('missing').getHash()", "0000000000000000000000000000000000000000000000000000000000000000" } });
}

TEST_F (ScriptFiles, WriteAudioThatReadsBackAndKeepTheOldFileOnFailure)
{
    // A flat list is one channel; in a list of lists or buffers, each entry is a channel. The
    // square root of -1 is not a number and is stored as 0.0. An unknown extension, 12 bits,
    // channels of unequal length and a value that is no list are refused. The refused 12-bit write
    // had three samples, so the length of 2 read afterwards shows that the old file stayed. One
    // channel loads as a single buffer, two as a list of buffers: st[0][1] is sample 1 of channel
    // 0.
    expectAfterRunning ({ { "const w = dir.getChildFile('a.wav'); w.writeAudioFile([0.5, Math.sqrt(-1)], 44100, 16)", "true" },
                          { "const b = w.loadAsAudioFile(); [b.length, b[0], b[1]]", "[2, 0.5, 0.0]" },
                          { "const m = w.loadAudioMetadata(); [m.SampleRate, m.NumChannels, m.NumSamples, m.BitDepth, m.Format]",
                            "[44100.0, 1, 2, 16, WAV file]" },
                          { "dir.getChildFile('a.xyz').writeAudioFile([0.5], 44100, 16)", "false" },
                          { "w.writeAudioFile([0.5, 0.25, 0.125], 44100, 12)", "false" },
                          { "w.writeAudioFile([[0.5, 0.25], [0.5]], 44100, 16)", "false" },
                          { "w.writeAudioFile('nothing', 44100, 16)", "false" },
                          { "w.loadAsAudioFile().length", "2" },
                          { "const s = dir.getChildFile('s.wav'); s.writeAudioFile([[0.5, 0.25], Buffer.create(2)], 48000, 24)", "true" },
                          { "const st = s.loadAsAudioFile(); [st.length, st[0][1], st[1][1]]", "[2, 0.25, 0.0]" },
                          { "dir.getChildFile('missing.wav').loadAudioMetadata()", "undefined" } });

    (folder / "noise.wav").replaceWithText ("not audio");
    // Audio that can't be loaded raises a script error, whose text evaluate returns in place of a
    // value, whereas missing metadata is just undefined.
    EXPECT_EQ (evaluate ("dir.getChildFile('noise.wav').loadAsAudioFile()"), "File noise.wav can not be opened");
    EXPECT_TRUE (evaluate ("dir.getChildFile('gone.wav').loadAsAudioFile()").endsWith ("gone.wav does not exist"));
    EXPECT_TRUE (takeSoftErrors().isEmpty());
}

TEST_F (ScriptFiles, WriteMidiFilesWhoseBarsFollowTheLastEvent)
{
    run ("const on = Engine.createMessageHolder(); on.setType(on.NoteOn); on.setNoteNumber(60); on.setVelocity(100);"
         "on.setChannel(1); on.setTimestamp(0);"
         "const off = Engine.createMessageHolder(); off.setType(off.NoteOff); off.setNoteNumber(60); off.setChannel(1);"
         "off.setTimestamp(3840);");

    // The 5 in the list is no event and is left out, so two events load. The time signature given
    // to the write is read back from the file. A first argument that is not a list makes the write
    // return false.
    expectAfterRunning (
        { { "const f = dir.getChildFile('a.mid'); f.writeMidiFile([on, 5, off], { Nominator: 3, Denominator: 4 })", "true" },
          { "const t = f.loadMidiMetadata(); [t.NumBars, t.Nominator, t.Denominator]", "[4.0, 3.0, 4.0]" },
          { "const l = f.loadAsMidiFile(0); l.Events.length", "2" },
          { "[l.Events[0].getNoteNumber(), l.Events[1].getTimestamp()]", "[60, 3840]" },
          { "l.TimeSignature.Nominator", "3.0" },
          { "f.writeMidiFile('x', {})", "false" },
          // A target that can't be replaced fails the write, and what stood there stays.
          { "const folderTarget = dir.getChildFile('folder.mid'); folderTarget.createDirectory(''); folderTarget.writeMidiFile([on, off], {})", "false" },
          { "folderTarget.isDirectory()", "true" } });

    (folder / "a.mid").copyFileTo (folder / "b.MID");
    // The same bytes under an upper-case extension still give metadata, but loadAsMidiFile returns
    // undefined for them.
    expectAfterRunning ({ { "dir.getChildFile('b.MID').loadAsMidiFile(0)", "undefined" },
                          { "dir.getChildFile('b.MID').loadMidiMetadata().NumBars", "4.0" },
                          { "dir.getChildFile('a.json').loadMidiMetadata()", "undefined" } });
}
} // namespace vexa::test
