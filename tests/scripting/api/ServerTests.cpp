/*
 * Exercises the script's Server object end to end: scripts queue calls and downloads, a worker
 * thread sends them to a loopback web server, and callbacks push what they get into script arrays.
 * The tests poll those arrays through the message loop, since answers arrive later and on another
 * thread, and then compare them with the requests the web server logged. Nothing is sent until
 * GlobalServer is set initialised, so a test without the ServerApi fixture has to do that itself.
 * Stalling or holding the web server freezes a transfer midway, which makes states such as queued,
 * running and paused observable without relying on timing.
 */
#include "scripting/api/GlobalServer.h"
#include "scripting/processors/ScriptFixture.h"
#include "scripting/processors/ScriptInController.h"
#include "scripting/processors/ThreadProbe.h"
#include "support/LoopbackServer.h"
#include "support/MessageLoop.h"
#include "support/ProcessThreads.h"
#include "support/TemporaryFolder.h"

#include <sys/syscall.h>

namespace vexa::test
{
namespace
{
/** A compiled script whose Server talks to a loopback server, and which holds the temporary folder as `dir`. */
class ServerApi : public ScriptFixture
{
protected:
    void SetUp() override
    {
        // The callbacks in the tests write to these script globals, and the C++ side reads them
        // back with evaluate(). Compiling again discards them, so a test that recompiles must
        // declare what it needs anew.
        compile ("var answers = []; var states = []; var reports = 0;"
                 "const dir = FileSystem.fromAbsolutePath('"
                 + folder.get().getFullPathName() + "');");
        // Opens the queue for sending; without it the calls would stay queued and each waitFor()
        // on an answer would run out.
        controller.getService<GlobalServer>().setInitialised();
        ASSERT_EQ (run ("Server.setBaseURL('" + web.getBaseText() + "');"), "");
    }

    // Evaluates the condition again and again while messages are pumped, until it gives exactly
    // the text "true". A failed ASSERT returns from this function only, so the calling test goes
    // on to its next line.
    void waitFor (const juce::String& condition)
    {
        ASSERT_TRUE (pumpUntil ([this, condition] { return evaluate (condition) == "true"; })) << condition;
    }

    juce::MemoryBlock makeFile (int size) const
    {
        juce::MemoryBlock content ((size_t) size);

        // Neighbouring blocks of 256 bytes differ by one, so data resumed at a slightly wrong
        // offset shows up in a comparison: byte 0 is 0, byte 1 is 7, and byte 256 is 1792 + 1 =
        // 1793, which the cast cuts down to 1.
        for (int i = 0; i < size; ++i)
            content[i] = (char) (i * 7 + i / 256);

        return content;
    }

    // Members of the derived class are destroyed before those of the base, so the folder and then
    // the web server go while the fixture's base part still exists.
    LoopbackServer web;
    TemporaryFolder folder;
};

using ServerBeforeLoading = ScriptFixture;

/** How often the thread of this process of that name has waited, or -1 where there is none; 0 while it is not waiting
    on a futex (it may be waiting for a socket), as the idle worker does.
*/
int countIdleWaits (const juce::String& threadName)
{
    // Linux lists one folder per thread here. The kernel keeps at most 15 characters of a thread's
    // name in "comm", so a longer name would never match; "Server Thread" has 13.
    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
    {
        if (task.getChildFile ("comm").loadFileAsString().trim() != threadName)
            continue;

        // The file starts with the number of the system call the thread is blocked in. For a
        // thread that is on the CPU it reads "running", which getIntValue() turns into 0, so that
        // also counts as not idle.
        if (task.getChildFile ("syscall").loadFileAsString().upToFirstOccurrenceOf (" ", false, false).getIntValue() != SYS_futex)
            return 0;

        // The count goes up each time the thread gives up the CPU by blocking. Matching the start
        // of the line keeps out "nonvoluntary_ctxt_switches:", which contains the same words.
        for (const auto& line : juce::StringArray::fromLines (task.getChildFile ("status").loadFileAsString()))
            if (line.startsWith ("voluntary_ctxt_switches:"))
                return line.fromFirstOccurrenceOf (":", false, false).trim().getIntValue();
    }

    return -1;
}
} // namespace

// Uses the plain fixture, because the set-up of ServerApi already initialises the queue and the
// state before that could not be seen.
TEST_F (ServerBeforeLoading, SendsACallQueuedBeforeTheQueueIsInitialisedOnlyOnceItIs)
{
    LoopbackServer web;
    web.serveText ("a", "1");
    compile ("var answers = [];");
    ASSERT_EQ (run ("Server.setBaseURL('" + web.getBaseText() + "'); Server.callWithGET('a', {}, function(s, r) { answers.push(s); });"), "");

    // Once its thread has waited twice more and waits idle again, it has looked at the queue since the call came.
    auto before = 0;
    // The predicate stores the count it tested. Asking for more than 0 rules out both the missing
    // thread (-1) and the busy one (0), so the baseline is a real count.
    ASSERT_TRUE (pumpUntil ([&] { return (before = countIdleWaits ("Server Thread")) > 0; }));
    // With a baseline of 5 this passes at 7. A busy thread reads as 0 and fails the comparison, so
    // the thread is idle again when the wait ends.
    ASSERT_TRUE (pumpUntil ([&] { return countIdleWaits ("Server Thread") >= before + 2; }));
    EXPECT_TRUE (web.getRequests().isEmpty());

    controller.getService<GlobalServer>().setInitialised();
    ASSERT_TRUE (pumpUntil ([this] { return evaluate ("answers.length") == "1"; }));
    EXPECT_EQ (evaluate ("answers[0]"), "200");
    EXPECT_EQ (web.getRequests().size(), 1);
}

TEST_F (ServerApi, PostsAndGetsAndAnswersOnTheScriptingThread)
{
    // The two paths differ only in the trailing slash and have different answers, so the response
    // alone shows which one was asked for: the POST gets the slash added, the GET does not.
    web.serveText ("api/login/", "{\"ok\": 1}");
    web.serveText ("api/login", "plain");

    // Gives the script the "thread" object whose kind() the first callback records, which is how
    // the test learns where the callback ran.
    ThreadProbe::addTo (*script, controller);
    run ("Server.callWithPOST('api/login', { a: 1 }, function(status, response) { answers.push([status, response, thread.kind()]); });");
    waitFor ("answers.length == 1");
    EXPECT_EQ (evaluate ("answers[0]"), "[200, {ok: 1}, scripting]");

    run ("Server.callWithGET('api/login', { a: 1 }, function(status, response) { answers.push([status, response]); });");
    waitFor ("answers.length == 2");
    EXPECT_EQ (evaluate ("answers[1]"), "[200, plain]");

    const auto requests = web.getRequestDetails();
    ASSERT_EQ (requests.size(), 2u);
    EXPECT_EQ (requests[0].method, "POST");
    EXPECT_EQ (requests[0].target, "/docs/api/login/");
    EXPECT_EQ (requests[0].body, "a=1");
    EXPECT_EQ (requests[1].method, "GET");
    EXPECT_EQ (requests[1].target, "/docs/api/login?a=1");

    // A sub URL with a file extension gets no trailing slash even in a POST. The second call
    // passes 5 instead of a function and must not be sent, so the log ends at three requests: the
    // two above and this one.
    run ("Server.callWithPOST('data.json', {}, function(s, r) { answers.push(s); }); Server.callWithPOST('x', {}, 5);");
    waitFor ("answers.length == 3");
    EXPECT_EQ (web.getRequests()[2], "/docs/data.json");
    EXPECT_EQ (web.getRequests().size(), 3);
}

TEST_F (ServerApi, GivesAnAnswerAsJsonOnlyWhenItParses)
{
    web.serveText ("list", "[1, 2]");
    web.serveText ("word", "plain");
    web.serveText ("empty", "");
    // JSON's parse takes an object or an array, so a bare "null" stays a text.
    web.serveText ("null", "null");

    // The type is recorded beside the value because the text "null" and a null value would print
    // alike.
    const auto* push = "function(s, r) { answers.push([Array.isArray(r), typeof r, r]); }";

    for (const auto* path : { "list", "word", "empty", "null" })
        ASSERT_EQ (run (juce::String ("Server.callWithGET('") + path + "', {}, " + push + ");"), "");

    // The comparison below lists the answers in the order of the calls, so it also relies on the
    // queue answering them in turn.
    waitFor ("answers.length == 4");
    EXPECT_EQ (evaluate ("answers"), "[[true, object, [1, 2]], [false, string, plain], [false, string, ], [false, string, null]]");
}

TEST_F (ServerApi, AnswersWithTheTimeoutTextWhenTheServerIsGone)
{
    juce::String gone;

    {
        // The server lives just long enough to hand out an address; after the block nothing
        // listens there, so the connection fails and the callback gets status 0.
        LoopbackServer closed;
        gone = closed.getBaseText();
    }

    run ("Server.setBaseURL('" + gone + "'); Server.callWithGET('a', {}, function(s, r) { answers.push([s, r]); });");
    waitFor ("answers.length == 1");
    EXPECT_EQ (evaluate ("answers[0]"), "[0, {}]");

    // The same failure now carries the text that was set, where the response before was an empty
    // object.
    run ("Server.setTimeoutMessageString('down'); Server.callWithGET('a', {}, function(s, r) { answers.push([s, r]); });");
    waitFor ("answers.length == 2");
    EXPECT_EQ (evaluate ("answers[1]"), "[0, down]");
}

TEST_F (ServerApi, TellsTheServerCallbackWhenTheQueueFillsAndEmpties)
{
    web.serveText ("a", "1");
    web.setStalled (true);

    // The first call holds the thread, so that the next two wait in the queue.
    run ("Server.callWithGET('a', {}, function(s, r) { answers.push(s); });");
    // A stalled server still logs the request, so a count of one means that the first call has
    // left the queue and is waiting for its answer.
    ASSERT_TRUE (pumpUntil ([this] { return web.getRequests().size() == 1; }));

    // The callback is set while the first call is out, so it hears of the queue only from here on.
    // Two calls join but it is told once, when the queue stops being empty: the states are [true],
    // and the two pending calls leave out the one being sent.
    run ("Server.setServerCallback(function(busy) { states.push(busy); });"
         "Server.callWithGET('a', {}, function(s, r) { answers.push(s); });"
         "Server.callWithGET('a', {}, function(s, r) { answers.push(s); });");
    waitFor ("states.length == 1");
    EXPECT_EQ (evaluate ("[states, Server.getPendingCalls().length]"), "[[true], 2]");

    web.setStalled (false);
    waitFor ("answers.length == 3 && states.length == 2");
    EXPECT_EQ (evaluate ("states"), "[true, false]");
}

TEST_F (ServerApi, RefusesADownloadTargetThatIsNoFile)
{
    // A refused target gives null and a soft error instead of stopping the script. The second
    // check expects its own message alone, so takeSoftErrors() has to clear what it returns.
    EXPECT_EQ (evaluate ("Server.downloadFile('a.bin', {}, 'text', function() {})"), "null");
    EXPECT_EQ (takeSoftErrors(), juce::StringArray ("target file is not a file object"));

    EXPECT_EQ (evaluate ("Server.downloadFile('a.bin', {}, dir, function() {})"), "null");
    EXPECT_EQ (takeSoftErrors(), juce::StringArray ("target file is a directory"));
}

TEST_F (ServerApi, ResumesAStoppedDownloadToTheWholeFile)
{
    using Answer = LoopbackServer::RangeAnswer;
    // Four ways a server can react to a range request; whichever it picks, the resumed file must
    // end up equal to the source.
    const std::pair<Answer, const char*> answers[] = { { Answer::part, "the server sends the range" },
                                                       { Answer::wholeFile, "the server sends the whole file again" },
                                                       { Answer::refusal, "the server refuses the range" },
                                                       { Answer::fromStart, "the server sends another part" } };
    int numFiles = 0;

    for (const auto& [answer, description] : answers)
    {
        SCOPED_TRACE (description);
        const auto source = makeFile (100000);
        // A new name in each round keeps the target file and the download object of the round
        // before out of this one, as asking for a known URL returns the existing object.
        const auto name = "file" + juce::String (++numFiles) + ".bin";
        web.serve (name, source);
        web.setRangeAnswer (answer);
        web.holdAfter (40000);

        run ("Server.setHttpHeader('X-Token: 7');"
             "var d = Server.downloadFile('" + name + "', {}, dir.getChildFile('" + name + "'), function() { reports++; });");
        // The server has now sent 40000 of the 100000 bytes and sends no more, so the download
        // cannot finish before it is stopped.
        ASSERT_TRUE (pumpUntil ([this] { return web.isHolding(); }));
        waitFor ("d.isRunning()");

        EXPECT_EQ (evaluate ("[d.getStatusText(), d.resume()]"), "[Downloading, false]");
        EXPECT_EQ (evaluate ("d.stop()"), "true");
        // The pause has to be reached before the server is released; otherwise the rest could
        // arrive and complete the download, leaving nothing to resume.
        waitFor ("d.getStatusText() == 'Paused'");
        web.release();

        // The exact size depends on how much was written before the stop, so it is read from the
        // file and the expected range is built from it.
        const auto partial = (folder / name).getSize();
        EXPECT_GT (partial, 0);
        EXPECT_LT (partial, (juce::int64) source.getSize());

        EXPECT_EQ (evaluate ("d.resume()"), "true");
        waitFor ("d.getStatusText() == 'Completed'");
        EXPECT_EQ (evaluate ("[d.data.success, d.getProgress()]"), "[true, 1.0]");

        juce::MemoryBlock result;
        (folder / name).loadFileAsData (result);
        EXPECT_TRUE (result == source);

        const auto requests = web.getRequestDetails();
        // Searches from the newest request backwards, because the log still holds the ranged
        // requests of earlier rounds and a request without a range may follow the resuming one.
        const auto ranged = std::ranges::find_if (requests.rbegin(), requests.rend(),
                                                  [] (const auto& request) { return request.headers.containsKey ("range"); });
        ASSERT_NE (ranged, requests.rend());
        // The range runs from the bytes on disk to the full size, so 40000 bytes on disk give
        // "bytes=40000-100000". The header set before the download must be sent on resuming too.
        EXPECT_EQ (ranged->headers["range"], "bytes=" + juce::String (partial) + "-100000");
        EXPECT_EQ (ranged->headers["x-token"], "7");
        // One file per round so far, so no temporary or partial file may be left beside the
        // targets.
        EXPECT_EQ (folder.get().getNumberOfChildFiles (juce::File::findFiles), numFiles);
    }
}

TEST_F (ServerApi, AbortDeletesTheTargetAndRefusesToResume)
{
    web.serve ("big.bin", makeFile (100000));
    web.holdAfter (1000);

    run ("var d = Server.downloadFile('big.bin', {}, dir.getChildFile('a.bin'), function() {});");
    waitFor ("d.isRunning()");
    EXPECT_EQ (evaluate ("d.abort()"), "true");
    // Waits for the finished flag as well as the status, since the checks below read the final
    // data and expect the target to be gone.
    waitFor ("d.getStatusText() == 'Aborted' && d.data.finished");
    web.release();

    EXPECT_EQ (evaluate ("[d.resume(), d.data.aborted, d.data.success]"), "[false, true, false]");
    EXPECT_FALSE ((folder / "a.bin").exists());
    // The aborted download stays in the list, so asking for its URL again returns the same object
    // and not a new one.
    EXPECT_EQ (evaluate ("Server.downloadFile('big.bin', {}, dir.getChildFile('a.bin'), function() {}) == d"), "true");
    EXPECT_EQ (script->getScriptEngine()->evaluate ("d").getObject() != nullptr
                   ? dynamic_cast<DebugableObjectBase*> (script->getScriptEngine()->evaluate ("d").getObject())->getObjectName().toString()
                   : juce::String(),
               "Download");
}

TEST_F (ServerApi, ADownloadsDataIsReadWhileItsThreadsReportAndIsWholeInEachCallback)
{
    web.serve ("big.bin", makeFile (60000));
    // Holds the transfer at 32768 of 60000 bytes, which gives the script a stable midway value to
    // read; the other 27232 come after the release.
    web.holdAfter (32768);

    // The script polls "data" while the download's thread reports its progress, which it reports to the callback at
    // most every 100 ms, and then its end.
    run ("var seen = [];"
         "var d = Server.downloadFile('big.bin', {}, dir.getChildFile('big.bin'), function() {"
         "    seen.push([this.data.numDownloaded, this.data.finished]); });");
    waitFor ("d.data.numDownloaded == 32768");
    EXPECT_EQ (evaluate ("[d.getDownloadSize(), d.getNumBytesDownloaded()]"), "[60000.0, 32768.0]");
    web.release();
    waitFor ("d.data.numDownloaded == 60000 && d.data.finished && d.data.success");
    // The data can be final before the last callback has run, so the test waits separately for a
    // callback that saw the finished flag.
    waitFor ("seen.length > 0 && seen[seen.length - 1][1]");

    // A download that has ended has no speed.
    waitFor ("! d.isRunning()");
    EXPECT_EQ (evaluate ("[d.getDownloadSpeed(), d.getDownloadSize(), d.getNumBytesDownloaded()]"), "[0, 60000.0, 60000.0]");

    EXPECT_EQ (evaluate ("seen[seen.length - 1]"), "[60000, true]");
    // A byte count that fell between two callbacks would mean that one of them saw outdated data.
    // Equal neighbours are allowed, as the end may be reported without new bytes.
    ASSERT_EQ (run ("var rising = true; for (var i = 1; i < seen.length; i++) rising = rising && seen[i][0] >= seen[i - 1][0];"), "");
    EXPECT_EQ (evaluate ("rising"), "true");
}

TEST (GlobalServers, EndTheirThreadByRequestWhileARequestWaits)
{
    // Declared outside the block, so the web server outlives the controller and still withholds
    // its answer while the controller shuts down.
    LoopbackServer web;
    web.setStalled (true);
    // Counted once the web server is up, so that its threads belong to the baseline and only those
    // started in the block must be gone at the end.
    const ThreadCount threads;

    {
        TestController controller;
        const ScriptInController script (controller, "Server.setBaseURL('" + web.getBaseText()
                                                         + "'); Server.callWithGET('a', {}, function(s, r) {});");
        controller.getService<GlobalServer>().setInitialised();
        // Makes sure the worker is in the middle of a request when the block ends; an idle worker
        // would not test the shutdown this is about.
        ASSERT_TRUE (pumpUntil ([&web] { return web.getRequests().size() == 1; }));
    }

    EXPECT_TRUE (threads.isBack());
}
} // namespace vexa::test

namespace vexa::test
{
TEST_F (ServerApi, IsOfflineWithoutAddressesToAsk)
{
    // The fixture's project names no address to check, so the answer is offline without a request,
    // and resending is refused for that reason.
    EXPECT_EQ (evaluate ("[Server.isOnline(), Server.resendLastCall()]"), "[false, false]");
    EXPECT_TRUE (web.getRequests().isEmpty());
    // The refused addresses have a dot right after the @, nothing before the @, and a dot at the
    // very end.
    EXPECT_EQ (evaluate ("[Server.isEmailAddress('a@b.c'), Server.isEmailAddress('a@.c'), Server.isEmailAddress('@b.c'), "
                         "Server.isEmailAddress('a@b.c.')]"),
               "[true, false, false, false]");
}

TEST (ServerOnlineChecks, AskTheProjectsAddressesInTurn)
{
    LoopbackServer web;
    web.serveText ("ping", "");
    juce::String gone;

    {
        LoopbackServer closed;
        gone = closed.getBaseText() + "ping";
    }

    auto project = makeTestProject();
    // The dead address comes first, so being online proves that a failed check moves on to the
    // next address.
    project.onlineCheckAddresses = { gone, web.getBaseText() + "ping" };
    TestController controller (project);
    ScriptInController script (controller, "const online = Server.isOnline(); var answers = [];");
    // The script asked while it was being compiled, before the queue was initialised, so the
    // online check does not wait for the queue.
    EXPECT_EQ (script.evaluate ("online"), "true");
    EXPECT_EQ (web.getRequests(), juce::StringArray ("/docs/ping"));

    // Online, the last call goes out again, to the same function.
    controller.getService<GlobalServer>().setInitialised();
    script.evaluate ("Server.setBaseURL('" + web.getBaseText() + "')");
    script.evaluate ("Server.callWithGET('ping', { n: 1 }, function(s, r) { answers.push(s); })");
    ASSERT_TRUE (pumpUntil ([&] { return script.evaluate ("answers.length") == "1"; }));
    EXPECT_EQ (script.evaluate ("Server.resendLastCall()"), "true");
    ASSERT_TRUE (pumpUntil ([&] { return script.evaluate ("answers.length") == "2"; }));
    // In order: the check at compile time, the call itself, the new check that resendLastCall()
    // makes, and the call again with its parameters.
    EXPECT_EQ (web.getRequests(), juce::StringArray ({ "/docs/ping", "/docs/ping?n=1", "/docs/ping", "/docs/ping?n=1" }));
}
} // namespace vexa::test

namespace vexa::test
{
TEST_F (ServerApi, RunsDownloadsOneAtATimeAndCleansTheFinishedOnes)
{
    web.serve ("one.bin", makeFile (50000));
    web.serve ("two.bin", makeFile (1000));
    web.holdAfter (1000);

    run ("var one = Server.downloadFile('one.bin', {}, dir.getChildFile('one.bin'), function() {});"
         "var two = Server.downloadFile('two.bin', {}, dir.getChildFile('two.bin'), function() {});"
         "var missing = Server.downloadFile('missing.bin', {}, dir.getChildFile('missing.bin'), function() {});");
    waitFor ("one.isRunning()");
    // The pending downloads include the running one, hence three while just two are waiting.
    EXPECT_EQ (evaluate ("[two.getStatusText(), Server.getPendingDownloads().length]"), "[Waiting, 3]");

    web.release();
    // "Completed" means ended and not succeeded: the missing file gets there too, and only
    // data.success tells it from the others.
    waitFor ("one.getStatusText() == 'Completed' && two.getStatusText() == 'Completed' && missing.getStatusText() == 'Completed'");
    EXPECT_EQ (evaluate ("[one.data.success, two.data.success, missing.data.success, missing.data.finished]"), "[true, true, false, true]");

    run ("Server.cleanFinishedDownloads();");
    waitFor ("Server.getPendingDownloads().length == 0");
}
} // namespace vexa::test

namespace vexa::test
{
TEST_F (ServerApi, TakeTheQueryOfADownloadAndFinishATargetThatIsWhole)
{
    web.serve ("file.zip", makeFile (3000));

    // The query of the sub URL stands for empty parameters; a piece without a value is left out.
    run ("var d = Server.downloadFile('file.zip?version=2&beta=', {}, dir.getChildFile('file.zip'), function() {});");
    waitFor ("d.getStatusText() == 'Completed'");
    EXPECT_EQ (web.getRequests(), juce::StringArray ("/docs/file.zip?version=2"));
    EXPECT_EQ (evaluate ("[d.data.success, d.getFullURL() == '" + web.getBaseText() + "file.zip', d.getNumBytesDownloaded()]"),
               "[true, true, 3000.0]");

    // Another download into the finished file only asks how long it is.
    run ("Server.cleanFinishedDownloads();");
    // The list has to be empty before the next download, so that a new object is made for the file
    // that is already on disk.
    waitFor ("Server.getPendingDownloads().length == 0");
    run ("var again = Server.downloadFile('file.zip', {}, dir.getChildFile('file.zip'), function() {});");
    waitFor ("again.getStatusText() == 'Completed'");
    EXPECT_EQ (evaluate ("[again.data.success, again.getProgress()]"), "[true, 1.0]");
    // One request for the first download and one for the second, which sends no range and leaves
    // the 3000 bytes as they are.
    EXPECT_EQ (web.getRequests().size(), 2);
    EXPECT_FALSE (web.getRequestDetails().back().headers.containsKey ("range"));
    EXPECT_EQ ((folder / "file.zip").getSize(), 3000);
}
} // namespace vexa::test

namespace vexa::test
{
TEST_F (ServerApi, SendsTheHeaderATextBodyAndTheSubURLAsGivenAndPassesAnErrorStatusOn)
{
    web.serveText ("api/login", "ok");

    // With the slash no longer enforced, the POST goes to "api/login" as written; the first POST
    // test shows the slash being added by default. A text in place of an object becomes the body
    // unchanged.
    run ("Server.setHttpHeader('X-Token: 9'); Server.setEnforceTrailingSlash(false);"
         "Server.callWithPOST('api/login', 'raw=body', function(s, r) { answers.push([s, r]); });"
         "Server.callWithGET('missing', {}, function(s, r) { answers.push(s); });");
    waitFor ("answers.length == 2");
    EXPECT_EQ (evaluate ("answers"), "[[200, ok], 404]");

    const auto requests = web.getRequestDetails();
    ASSERT_EQ (requests.size(), 2u);
    EXPECT_EQ (requests[0].method, "POST");
    EXPECT_EQ (requests[0].target, "/docs/api/login");
    EXPECT_EQ (requests[0].body, "raw=body");
    EXPECT_EQ (requests[0].headers["x-token"], "9");
}

TEST_F (ServerApi, ADownloadOfTheSameURLTakesOverTheCallbackAndALimitOfNoneStopsTheRunningOne)
{
    web.serve ("big.bin", makeFile (100000));
    web.serve ("small.bin", makeFile (1000));
    web.holdAfter (1000);

    // Two arrays tell which function was called: "first" belongs to the callback that gets
    // replaced, "second" to the one that replaces it.
    run ("var first = []; var second = [];"
         "var d = Server.downloadFile('big.bin', {}, dir.getChildFile('big.bin'), function() { first.push(1); });"
         "var e = Server.downloadFile('small.bin', {}, dir.getChildFile('small.bin'), function() {});");
    waitFor ("d.isRunning()");
    EXPECT_EQ (evaluate ("Server.downloadFile('big.bin', {}, dir.getChildFile('big.bin'), function() { second.push(1); }) == d"), "true");

    // No download may run: the running one is asked to stop, and the waiting one stays.
    run ("Server.setNumAllowedDownloads(0);");
    waitFor ("d.getStatusText() == 'Paused'");
    EXPECT_EQ (evaluate ("e.getStatusText()"), "Waiting");

    web.release();
    // Raising the limit lets downloads run again, but the paused one also needs its own resume().
    run ("Server.setNumAllowedDownloads(1); d.resume();");
    waitFor ("d.getStatusText() == 'Completed' && d.data.finished");
    waitFor ("second.length > 0");
    // Nothing may have reached the replaced callback at any time, including the stretch before the
    // pause.
    EXPECT_EQ (evaluate ("first.length"), "0");
}

TEST_F (ServerApi, DropsACallOfAnEarlierCompilationAndWillNotSendItAgain)
{
    for (const auto* path : { "a", "b", "c" })
        web.serveText (path, path);

    // Keeps "a" at the server and "b" in the queue while the script is compiled again, so that
    // both a sent and an unsent call outlive their compilation.
    web.setStalled (true);
    run ("Server.callWithGET('a', {}, function(s, r) {}); Server.callWithGET('b', {}, function(s, r) {});");
    ASSERT_TRUE (pumpUntil ([this] { return web.getRequests().size() == 1; }));

    auto& server = controller.getService<GlobalServer>();
    // Held across the compilation, so the refusal below is about the call's age; the null pointer
    // gets a different message.
    const auto last = server.getLastCall();
    ASSERT_NE (last, nullptr);

    compile ("var answers = [];");
    EXPECT_EQ (server.resendCallback (last), "Callback was from previous compilation");
    EXPECT_EQ (server.resendCallback (nullptr), "Callback was deleted");

    // The live call queued after the dead one is answered only once the dead one has been dealt with.
    run ("Server.callWithGET('c', {}, function(s, r) { answers.push(r); });");
    web.setStalled (false);
    waitFor ("answers.length == 1");
    // "b" never reached the server: it was dropped unsent when its turn came, while "a" had gone
    // out before the compilation.
    EXPECT_EQ (web.getRequests(), juce::StringArray ({ "/docs/a", "/docs/c" }));
}
} // namespace vexa::test

namespace vexa::test
{
TEST (ServerCalls, KeepTheBaseURLThatWasSetWhenTheyWereQueued)
{
    LoopbackServer web;
    web.serveText ("a", "found");
    TestController controller;
    ScriptInController script (controller, "var answers = [];");
    controller.getService<GlobalServer>().setInitialised();

    // Queued before there is a base URL, the call waits for the thread that the first one starts, and goes nowhere.
    script.evaluate ("Server.callWithGET('a', {}, function(s, r) { answers.push(s); })");
    script.evaluate ("Server.setBaseURL('" + web.getBaseText() + "')");
    script.evaluate ("Server.callWithGET('a', {}, function(s, r) { answers.push(s); })");
    ASSERT_TRUE (pumpUntil ([&] { return script.evaluate ("answers.length") == "2"; }));
    // If the URL were looked up on sending, the first call could succeed as well; status 0 and a
    // single logged request show that it kept its empty one.
    EXPECT_EQ (script.evaluate ("answers"), "[0, 200]");
    EXPECT_EQ (web.getRequests(), juce::StringArray ("/docs/a"));
}
} // namespace vexa::test
