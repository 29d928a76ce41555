/*
 * Checks what a script learns about threads and locks through the Threads object, and when a
 * function given to killVoicesAndCall runs. Each test compiles a small script, brings the
 * controller into a state such as rendering or exporting, and reads the script's variables back as
 * text. Where a call lands on another thread, the test pumps messages until its effect shows.
 */
#include "scripting/processors/ScriptFixture.h"
#include "support/MessageLoop.h"

namespace vexa::test
{
using Threads = ScriptFixture;

TEST_F (Threads, NamesTheThreadsAndTheirIds)
{
    compile ("");
    // The expected id 0 and the name beside it refer to the calling thread, so it has to be
    // registered as the message thread first.
    controller.getKillStateHandler().setCurrentThreadAsMessageThread();

    // An answer of 6 is Threads.Free, given for a lock that no thread holds. The 7 lies outside
    // the listed ids and gives false, not an error.
    expectAfterRunning ({ { "[Threads.getCurrentThread(), Threads.getCurrentThreadName()]", "[0, Message Thread]" },
                          { "[Threads.toString(3), Threads.toString(42), Threads.toString(-1), Threads.toString(Threads.Loading)]",
                            "[Iterator Thread (never used), Unknown Thread, Unknown Thread, Sample Thread]" },
                          { "[Threads.Audio, Threads.Scripting, Threads.Loading, Threads.UI, Threads.Unknown, Threads.Free]",
                            "[4, 1, 2, 0, 5, 6]" },
                          { "Threads.isLockedByCurrentThread(7)", "false" },
                          // The fixture runs the script with the script lock held, so the message thread holds it.
                          { "[Threads.isLockedByCurrentThread(Threads.Scripting), Threads.isLocked(Threads.Scripting)]", "[true, true]" },
                          { "[Threads.getLockerThread(Threads.Scripting), Threads.getLockerThread(Threads.Audio)]", "[0, 6]" },
                          { "Threads.isLocked(Threads.Audio)", "false" },
                          { "[Threads.isAudioRunning(), Threads.isCurrentlyExporting()]", "[false, false]" } });
}

TEST_F (Threads, TellsTheScriptingThreadByName)
{
    compile ("var name = '';");
    controller.render (64);
    script->enqueueCallback (
        [this]
        {
            run ("name = Threads.getCurrentThreadName();");
            return juce::Result::ok();
        },
        ScriptHost::Priority::High);

    ASSERT_TRUE (pumpUntil ([this] { return evaluate ("name") != ""; }));
    EXPECT_EQ (evaluate ("name"), "Scripting Thread");
}

TEST_F (Threads, RunsAFunctionLaterWithTheAudioSuspended)
{
    compile ("var calls = 0; var wasRunning = true; var where = [];");
    controller.render (64);
    ASSERT_TRUE (controller.getKillStateHandler().isAudioRunning());

    std::atomic<bool> stop { false };
    std::thread audio (
        [&]
        {
            while (! stop)
                controller.render (64);
        });

    // The false result means the function was deferred: audio is running, so it is called later
    // from the sample thread with the script lock held.
    EXPECT_EQ (evaluate ("Threads.killVoicesAndCall(function() { calls++; wasRunning = Threads.isAudioRunning();"
                         " where = [Threads.getCurrentThreadName(), Threads.isLockedByCurrentThread(Threads.Scripting)]; })"),
               "false");
    ASSERT_TRUE (pumpUntil ([this] { return evaluate ("calls") == "1"; }));
    // The render loop ends only on this flag, so it must be set before the join.
    stop = true;
    audio.join();

    EXPECT_EQ (evaluate ("wasRunning"), "false");
    EXPECT_EQ (evaluate ("where"), "[Sample Thread, true]");
}

TEST_F (Threads, RunsAFunctionAtOnceBeforeAudioHasStartedAndTellsAnExport)
{
    compile ("var calls = 0;");
    // No block has been rendered yet, so the function runs inside the call, which returns true,
    // and the count is 1 without any pumping.
    EXPECT_EQ (evaluate ("Threads.killVoicesAndCall(function() { calls++; })"), "true");
    EXPECT_EQ (evaluate ("calls"), "1");

    auto& handler = controller.getKillStateHandler();
    handler.setOfflineRenderThread (juce::Thread::getCurrentThreadId());
    EXPECT_EQ (evaluate ("Threads.isCurrentlyExporting()"), "true");
    handler.setOfflineRenderThread (nullptr);
    EXPECT_EQ (evaluate ("Threads.isCurrentlyExporting()"), "false");
}
} // namespace vexa::test
