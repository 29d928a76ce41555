/*
 * Drives dialogs that run work beside the message thread, the window slot that holds one modal
 * component, the queue of progress-window jobs, the message component and the file chooser. The
 * tests stay on the message thread and let events through with test::pumpUntil(), while jobs on
 * other threads report through atomics. In the BackgroundDialog fixture OK starts run(), the
 * fixture's flags decide when run() may return, and jobFinished() or the dialog's deletion shows
 * how it ended. Dialogs may delete themselves, so the tests watch them through SafePointers
 * instead of owning them.
 */
#include "support/TemporaryFolder.h"
#include "ui/widgets/ComponentTree.h"
#include "ui/widgets/WidgetTesting.h"
#include "ui/widgets/dialogs/DialogWindowWithBackgroundThread.h"
#include "ui/widgets/dialogs/MessageWithIcon.h"
#include "ui/widgets/dialogs/ThreadWithQuasiModalProgressWindow.h"

#include <gtest/gtest-spi.h>

namespace vexa
{
namespace
{
struct Window : juce::Component, ModalBaseWindow
{
};

// The window owns the dialog from the constructor on, and the fixture merely watches it: the
// SafePointer turns null when the dialog is deleted, which many tests wait for.
struct BackgroundDialog : testing::Test
{
    struct Dialog final : DialogWindowWithBackgroundThread
    {
        explicit Dialog (BackgroundDialog& fixture) : DialogWindowWithBackgroundThread ("Extracting"), test (fixture)
        {
            addStatusAndButtons();
        }

        // The job uses members of this subclass, so it has to end here. By the time the base's
        // destructor runs, memberOfTheSubclass is already destroyed.
        ~Dialog() override { stopThread(); }

        void run() override
        {
            ++test.numRuns;
            setProgress (0.5);
            statusFunction ("Half way");

            // Ends when a test sets mayEnd or, while obeys is true, on an exit request. With obeys
            // false a cancelled job runs on. The synchronous test sets mayEnd beforehand, so the
            // body, which needs a current thread to wait on, is not entered there.
            while (! test.mayEnd && ! (test.obeys && threadShouldExit()))
                getCurrentThread()->wait (1);

            showStatusMessage ("Done");
            test.sawExitRequest = threadShouldExit();
            // Touches memory that the subclass owns as the job's last act, so a job that outlived
            // ~Dialog() would reach a destroyed vector.
            ++memberOfTheSubclass.at (0);
        }

        void jobFinished() override { ++test.numFinishes; }

        BackgroundDialog& test;
        std::vector<int> memberOfTheSubclass { 0 };
    };

    BackgroundDialog()
    {
        window->setSize (600, 400);
        dialog->setModalBaseWindowComponent (window.get());
    }

    // Calls the handler directly, so its effect is there on return. A click made with
    // triggerClick() is posted instead and needs the message loop to run.
    void press (const char* name) { dialog->buttonClicked (dialog->getButton (name)); }
    // Both statusFunction and showStatusMessage() end up in this text editor, so it tells how far
    // run() has come.
    juce::String getStatus() { return dialog->getTextEditorContents ("state"); }

    // Returns once run() has announced itself just before its loop, so whatever a test does next
    // meets a running job. A failed ASSERT here leaves this helper but not the calling test.
    void start()
    {
        dialog->getButton ("OK")->triggerClick();
        ASSERT_TRUE (test::pumpUntil ([this] { return getStatus() == "Half way"; }));
    }

    // Declared before the window so that they outlive it: destroying the window deletes the
    // dialog, whose job may still read mayEnd and obeys and write sawExitRequest until it has
    // stopped.
    std::atomic<int> numRuns { 0 }, numFinishes { 0 };
    std::atomic<bool> mayEnd { false }, obeys { true }, sawExitRequest { false };
    std::unique_ptr<Window> window = std::make_unique<Window>();
    juce::Component::SafePointer<Dialog> dialog { new Dialog (*this) };
};

TEST_F (BackgroundDialog, ShowsProgressAndCancels)
{
    test::showInWindow (*window);
    start();
    // A second OK while the job runs must not start another one; numRuns is expected to be 1 at
    // the end.
    press ("OK");

    juce::ProgressBar* bar = nullptr;

    for (auto* child : dialog->getChildren())
        bar = bar != nullptr ? bar : dynamic_cast<juce::ProgressBar*> (child);

    // Progress 0.5 lies between the two probes, so 45 percent across is filled and 55 percent is
    // not. The bar moves towards its value over several timer ticks, hence the pumping before the
    // first check.
    const auto isFilledAt = [&] (float x) { return test::getBrightness (test::paintToImage (*bar), bar->proportionOfWidth (x), 3) > 0x80; };
    ASSERT_TRUE (test::pumpUntil ([&] { return isFilledAt (0.45f); }));
    EXPECT_FALSE (isFilledAt (0.55f));
    EXPECT_TRUE (dialog->isShowing());
    test::takePicture (*window, "dialog");

    dialog->getButton ("Cancel")->triggerClick();
    ASSERT_TRUE (test::pumpUntil ([this] { return dialog == nullptr; }));
    EXPECT_TRUE (sawExitRequest);
    EXPECT_EQ (numRuns, 1);
    // A cancelled job is not a finished one: the dialog goes without a call of jobFinished().
    EXPECT_EQ (numFinishes, 0);
}

// A synchronous dialog runs its job on the press of OK, on the message thread, and closes once it is done.
TEST_F (BackgroundDialog, ASynchronousOneRunsItsJobAtThePressOfOKAndCloses)
{
    // Has to be set before the press, because run() then blocks the message thread and nothing
    // could set it afterwards.
    mayEnd = true;
    dialog->synchronous = true;
    press ("OK");

    EXPECT_EQ (dialog, nullptr);
    EXPECT_EQ (numRuns, 1);
    EXPECT_EQ (numFinishes, 1);
    EXPECT_FALSE (sawExitRequest);
}

TEST_F (BackgroundDialog, FinishesAndCanRunAgain)
{
    mayEnd = true;
    // Keeps the dialog after the first run, so its status can still be read and OK pressed again.
    // The second run switches this back on and expects the callback, a second jobFinished() and
    // the deletion.
    dialog->destroyWhenFinished = false;
    press ("OK");
    ASSERT_TRUE (test::pumpUntil ([this] { return numFinishes == 1; }));
    EXPECT_EQ (getStatus(), "Done");

    auto wasCalledBack = false;
    dialog->finishCallback = [&] { wasCalledBack = true; };
    dialog->destroyWhenFinished = true;
    press ("OK");
    ASSERT_TRUE (test::pumpUntil ([this] { return dialog == nullptr; }));
    EXPECT_TRUE (wasCalledBack);
    EXPECT_EQ (numFinishes, 2);
}

TEST_F (BackgroundDialog, ASlowJobKeepsItsDialogAlive)
{
    obeys = false;
    // Cancel waits no longer than 1 ms for a job that ignores the request. The dialog must then
    // hide but stay alive, because run() still uses it, and go once mayEnd lets run() return.
    dialog->setTimeoutMs (1);
    start();
    press ("Cancel");
    ASSERT_NE (dialog, nullptr);
    EXPECT_FALSE (dialog->isVisible());

    mayEnd = true;
    ASSERT_TRUE (test::pumpUntil ([this] { return dialog == nullptr; }));
    EXPECT_TRUE (sawExitRequest);
    EXPECT_EQ (numFinishes, 0);
}

TEST_F (BackgroundDialog, ClosingTheWindowStopsTheJobFirst)
{
    start();
    window.reset();
    // Read without pumping: the destruction of the window must itself have waited for run() to get
    // past its loop.
    EXPECT_TRUE (sawExitRequest);
    EXPECT_EQ (dialog, nullptr);
}

TEST_F (BackgroundDialog, DeletedFromOutsideItStopsTheJobBeforeItsSubclassGoes)
{
    // One that no window owns, as a parent or a list may hold it.
    dialog = new Dialog (*this);
    start();
    // The SafePointer now watches the second dialog, while the first stays with the window and
    // never starts a job. That is why numRuns is 1 below.
    delete dialog.getComponent();
    EXPECT_TRUE (sawExitRequest);
    EXPECT_EQ (numRuns, 1);
    EXPECT_EQ (numFinishes, 0);
}

TEST (ModalBaseWindow, ForgetsADialogThatIsDeletedFromElsewhere)
{
    Window window;

    // The first round leaves the slot empty after the deletion, so the second one fills a slot
    // that has forgotten its component. The second round then refills it straight away, for the
    // checks after the loop.
    for (const bool replaced : { false, true })
    {
        window.setModalComponent (std::make_unique<juce::Component>());
        delete window.getModalComponent();
        EXPECT_EQ (window.getModalComponent(), nullptr);

        // Neither a new one nor the window's end may delete it again.
        if (replaced)
            window.setModalComponent (std::make_unique<juce::Component>());
    }

    ASSERT_NE (window.getModalComponent(), nullptr);
    const juce::Component::SafePointer<juce::Component> last (window.getModalComponent());
    // Clearing deletes the component that the slot holds, and the window's destructor then meets
    // an empty slot.
    window.clearModalComponent();
    EXPECT_EQ (last, nullptr);
}

TEST (ModalBaseWindow, TakesAQuasiModalComponentFromInsideAndLetsItCloseItself)
{
    // Writes "~" when it is told of its end and its letter when it is destroyed, so "~a" in the
    // log proves both that each happened once and that the notice came first.
    struct Dialog : juce::Component, QuasiModalComponent
    {
        Dialog (std::string& calls, char name) : log (calls), letter (name) { setSize (100, 50); }
        ~Dialog() override { log += letter; }
        void aboutToBeDeleted() override { log += "~"; }

        std::string& log;
        char letter;
    };

    Window window;
    juce::Component inside;
    window.setSize (400, 300);
    window.addAndMakeVisible (inside);
    std::string log;

    auto* first = new Dialog (log, 'a');
    // The component given is a mere child, so the search climbs to the window around it, which
    // then becomes both owner and parent of the dialog.
    ASSERT_TRUE (first->setModalBaseWindowComponent (&inside));
    EXPECT_EQ (window.getModalComponent(), first);
    EXPECT_EQ (first->getParentComponent(), &window);
    // Centred in the window of 400 by 300: (400 - 100) / 2 = 150 and (300 - 50) / 2 = 125.
    EXPECT_EQ (first->getBounds(), juce::Rectangle (150, 125, 100, 50));
    EXPECT_TRUE (first->getWantsKeyboardFocus());

    // A second one takes the first one's place.
    auto* second = new Dialog (log, 'b');
    ASSERT_TRUE (second->setModalBaseWindowComponent (&inside));
    EXPECT_EQ (log, "~a");

    second->closeAndDelete();
    EXPECT_EQ (log, "~a~b");
    EXPECT_EQ (window.getModalComponent(), nullptr);

    // Without a window around it, a component is deleted at once.
    juce::Component alone;
    auto* third = new Dialog (log, 'c');
    // False means that nobody took the dialog over. It still belongs to the caller until
    // closeAndDelete().
    EXPECT_FALSE (third->setModalBaseWindowComponent (&alone));
    third->closeAndDelete();
    EXPECT_EQ (log, "~a~b~c");
}

TEST (BackgroundDialogWithoutItsStop, FailsAnAssertionWhenDeletedMidJob)
{
    struct Forgetful final : DialogWindowWithBackgroundThread
    {
        explicit Forgetful (std::atomic<bool>& hasStarted) : DialogWindowWithBackgroundThread ("Forgetful"), started (hasStarted) {}

        // Reaches only the base, which is still whole when the assertion fails.
        static void waitForExit (DialogWindowWithBackgroundThread& dialog, std::atomic<bool>& started)
        {
            started = true;

            while (! dialog.threadShouldExit())
                juce::Thread::sleep (1);
        }

        void run() override { waitForExit (*this, started); }
        void jobFinished() override {}

        std::atomic<bool>& started;
    };

    std::atomic<bool> started { false };
    auto* dialog = new Forgetful (started);
    dialog->runThread();
    // The deletion must meet a running job, so the test waits until run() has reached its loop.
    ASSERT_TRUE (test::pumpUntil ([&] { return started.load(); }));
    // Passes if the deletion reports exactly one non-fatal failure containing this text; the
    // failure itself does not count against the test.
    EXPECT_NONFATAL_FAILURE (delete dialog, "Assertion failure");
}

TEST_F (BackgroundDialog, ARowSharesWhatItsFixedColumnsLeave)
{
    DialogWindowWithBackgroundThread::AdditionalRow row (*dialog);
    row.setSize (300, 40);

    // A width of 0 means a share of the rest. With gaps of 10, 300 - 2 * 10 - 100 = 180 remains,
    // 90 for each flexible column, which puts the columns at 0, 100 and 210.
    for (const auto width : { 0, 100, 0 })
        row.addColumn (std::make_unique<juce::Component>(), "Title", width);

    EXPECT_EQ (row.getChildComponent (0)->getBounds(), juce::Rectangle (0, 0, 90, 40));
    EXPECT_EQ (row.getChildComponent (1)->getBounds(), juce::Rectangle (100, 0, 100, 40));
    EXPECT_EQ (row.getChildComponent (2)->getBounds(), juce::Rectangle (210, 0, 90, 40));
}

// The title goes in white on the column's top 16 pixels, short of the 18 at the right that an accessory may take.
TEST_F (BackgroundDialog, AColumnDrawsItsTitleAboveItsControlAndNothingWithout)
{
    DialogWindowWithBackgroundThread::AdditionalRow row (*dialog);
    row.setSize (210, 40);
    row.addColumn (std::make_unique<juce::Component>(), "WWWWWWWWWWWWWWWWWWWW", 100);
    row.addColumn (std::make_unique<juce::Component>(), {}, 100);

    const auto titled = test::paintToImage (*row.getChildComponent (0));
    // The title is far too long for its column, so it would run into the 18 pixels at the right if
    // it were not cut at 100 - 18 = 82. The wide tolerance of the checks for absence also catches
    // faint edges of letters.
    EXPECT_GT (test::countPixels (titled, { 0, 0, 82, 16 }, juce::Colours::white, 40), 20);
    EXPECT_EQ (test::countPixels (titled, { 82, 0, 18, 40 }, juce::Colours::white, 200), 0);
    EXPECT_EQ (test::countPixels (titled, { 0, 16, 100, 24 }, juce::Colours::white, 200), 0);

    const auto untitled = test::paintToImage (*row.getChildComponent (1));
    EXPECT_EQ (test::countPixels (untitled, untitled.getBounds(), juce::Colours::white, 200), 0);
}

TEST_F (BackgroundDialog, HandsAnyOtherButtonToItsSubclassByName)
{
    struct Picker final : DialogWindowWithBackgroundThread
    {
        Picker() : DialogWindowWithBackgroundThread ("Pick") { addStatusAndButtons(); }
        ~Picker() override { stopThread(); }

        void run() override { ++numRuns; }
        void jobFinished() override {}
        void otherButtonClicked (const juce::String& name) override { clicked.add (name); }

        juce::StringArray clicked;
        std::atomic<int> numRuns { 0 };
    };

    juce::Component::SafePointer<Picker> picker (new Picker());
    EXPECT_EQ (picker->findColour (juce::AlertWindow::backgroundColourId), juce::Colour (0xff222222));
    EXPECT_EQ (picker->findColour (juce::AlertWindow::textColourId), juce::Colours::white);

    DialogWindowWithBackgroundThread::AdditionalRow row (*picker);
    auto button = std::make_unique<juce::TextButton> ("Browse");
    // Taken before the row becomes the button's owner, because the unique_ptr is empty afterwards.
    auto& browse = *button;
    row.addColumn (std::move (button));

    browse.triggerClick();
    ASSERT_TRUE (test::pumpUntil ([&] { return picker->clicked.size() == 1; }));
    EXPECT_EQ (picker->clicked[0], "Browse");
    EXPECT_EQ (picker->numRuns, 0);
    EXPECT_NE (picker, nullptr);
    // This dialog was not given to any window, so the test has to delete it.
    delete picker.getComponent();
}

TEST (ProgressWindowQueue, RunsJobsInTurnUntilCancelled)
{
    struct Job final : ThreadWithQuasiModalProgressWindow
    {
        Job (std::atomic<int>& sharedLog, int jobDigit) : ThreadWithQuasiModalProgressWindow ("Job"), log (sharedLog), digit (jobDigit) {}

        void run() override
        {
            // Appends the digit, so the number tells the order: jobs 1 and 2 leave 12, and a third
            // would make it 123. Reading and writing are two separate steps, which is enough
            // because the jobs run one after another.
            log = log * 10 + digit;

            // Job 2 alone waits for an exit request, which holds the queue there until the test
            // cancels it.
            while (digit == 2 && ! threadShouldExit())
                wait (1);
        }

        std::atomic<int>& log;
        const int digit;
    };

    std::atomic<int> log { 0 };
    Job::Overlay overlay;
    Job::Holder holder;
    holder.setOverlay (&overlay);

    for (const auto digit : { 1, 2, 3 })
        holder.addJob (std::make_unique<Job> (log, digit));

    ASSERT_TRUE (test::pumpUntil ([&] { return log == 12; }));
    ASSERT_TRUE (overlay.isVisible());

    dynamic_cast<juce::AlertWindow&> (*overlay.getChildren().getLast()).triggerButtonClick ("Cancel");
    ASSERT_TRUE (test::pumpUntil ([&] { return ! overlay.isVisible(); }));
    EXPECT_EQ (log, 12);
}

// The holder tells its listeners of each job, and the overlay's bar shows how many of the queued jobs have finished.
TEST (ProgressWindowQueue, TellsItsListenersAndShowsTheProgressOfAllJobsBelowTheWindow)
{
    struct Job final : ThreadWithQuasiModalProgressWindow
    {
        Job (std::atomic<int>& allowedJobs, int jobNumber)
            : ThreadWithQuasiModalProgressWindow ("Job"), allowed (allowedJobs), number (jobNumber)
        {
        }

        void run() override
        {
            // Job n runs until the test has raised allowed to n, so the test lets the jobs end one
            // by one and can look at the overlay in between.
            while (allowed < number && ! threadShouldExit())
                wait (1);
        }

        std::atomic<int>& allowed;
        const int number;
    };

    struct Counter final : Job::Holder::Listener
    {
        void jobQueued() override { log += "q"; }
        void jobFinished() override { log += "f"; }
        void allJobsFinished() override { log += "a"; }

        juce::String log;
    };

    std::atomic<int> allowed { 0 };
    Counter counter;
    // The bar's value is read through its accessibility handler, which a component has only on the screen.
    juce::Component window;
    window.setSize (800, 600);
    Job::Overlay overlay;
    window.addChildComponent (overlay);
    overlay.setBounds (window.getLocalBounds());
    test::showInWindow (window);

    Job::Holder holder;
    holder.addHolderListener (&counter);
    holder.setOverlay (&overlay);

    for (const auto number : { 1, 2, 3 })
        holder.addJob (std::make_unique<Job> (allowed, number));

    // Job 1 cannot end while allowed is 0, so nothing but the three additions can be in the log
    // yet.
    EXPECT_EQ (counter.log, "qqq");

    // The overlay keeps its bar as the first child and the running job's window as the last. With
    // no window there the cast gives null, which the loop below waits out.
    const auto shownWindow = [&] { return dynamic_cast<juce::AlertWindow*> (overlay.getChildren().getLast()); };
    auto* bar = dynamic_cast<juce::ProgressBar*> (overlay.getChildren().getFirst());
    ASSERT_NE (bar, nullptr);
    ASSERT_NE (bar->getAccessibilityHandler(), nullptr);
    const auto totalProgress = [&] { return bar->getAccessibilityHandler()->getValueInterface()->getCurrentValue(); };

    for (const auto number : { 1, 2, 3 })
    {
        ASSERT_TRUE (test::pumpUntil ([&] { return overlay.isVisible() && shownWindow() != nullptr; }));
        // Counts the finished jobs out of three: 0, then 1/3, then 2/3 while the last one runs.
        EXPECT_DOUBLE_EQ (totalProgress(), (number - 1) / 3.0);

        const auto windowArea = shownWindow()->getBounds();
        EXPECT_EQ (windowArea.getCentre(), overlay.getLocalBounds().getCentre());
        EXPECT_EQ (bar->getBounds(), juce::Rectangle (windowArea.getX(), windowArea.getBottom() + 20, windowArea.getWidth(), 24));

        // Kept for comparison with the next window; it is not dereferenced once the job may have
        // ended.
        auto* running = shownWindow();
        allowed = number;
        ASSERT_TRUE (test::pumpUntil ([&] { return shownWindow() != running || ! overlay.isVisible(); }));
    }

    // Three jobs but two "f": the end of the last one is told by allJobsFinished() alone.
    EXPECT_EQ (counter.log, "qqqffa");
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_DOUBLE_EQ (totalProgress(), 0.0);
}

// Cancel ends the queue at once: a job that ends on its own meanwhile is not reported as finished before it.
TEST (ProgressWindowQueue, CancelEndsTheQueueAtOnce)
{
    struct Job final : ThreadWithQuasiModalProgressWindow
    {
        explicit Job (std::atomic<int>& runs) : ThreadWithQuasiModalProgressWindow ("Job"), started (runs) {}

        void run() override
        {
            ++started;

            while (! threadShouldExit())
                wait (1);
        }

        std::atomic<int>& started;
    };

    struct Counter final : Job::Holder::Listener
    {
        void jobFinished() override { log += "f"; }
        void allJobsFinished() override { log += "a"; }

        juce::String log;
    };

    std::atomic<int> started { 0 };
    Counter counter;
    Job::Overlay overlay;
    Job::Holder holder;
    holder.addHolderListener (&counter);
    holder.setOverlay (&overlay);
    holder.addJob (std::make_unique<Job> (started));
    holder.addJob (std::make_unique<Job> (started));
    ASSERT_TRUE (test::pumpUntil ([&] { return started == 1 && overlay.isVisible(); }));

    // Watched through a SafePointer because the window outlives the click on its own button and is
    // deleted later from the message loop.
    const juce::Component::SafePointer window (dynamic_cast<juce::AlertWindow*> (overlay.getChildren().getLast()));
    ASSERT_NE (window, nullptr);
    juce::TextButton* cancel = nullptr;

    for (auto* child : window->getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == "Cancel")
            cancel = button;

    ASSERT_NE (cancel, nullptr);
    // Gives the button a known size, so that the click at (10, 10) lands on it.
    cancel->setSize (80, 24);
    test::Mouse (*cancel).click ({ 10, 10 });

    // Checked without pumping, so the queue must have ended within the click. The cancelled job
    // adds no "f".
    EXPECT_EQ (counter.log, "a");
    EXPECT_FALSE (overlay.isVisible());

    // The window goes once the click is over, and the queued job never starts.
    ASSERT_TRUE (test::pumpUntil ([&] { return window == nullptr; }));
    EXPECT_EQ (counter.log, "a");
    EXPECT_EQ (started, 1);
}

// The window shows what the job said before it started, without waiting for the first look at its status.
TEST (ProgressWindowQueue, AJobShowsItsStatusAsItStarts)
{
    struct Job final : ThreadWithQuasiModalProgressWindow
    {
        Job() : ThreadWithQuasiModalProgressWindow ("Job") { setStatusMessage ("Reading the samples"); }

        void run() override
        {
            while (! threadShouldExit())
                wait (1);
        }
    };

    Job::Overlay overlay;
    Job::Holder holder;
    holder.setOverlay (&overlay);

    auto job = std::make_unique<Job>();
    // The job moves to the holder on the next line, so its window is looked up while the test
    // still has it.
    auto& window = job->getAlertWindow();
    holder.addJob (std::move (job));

    ASSERT_TRUE (test::pumpUntil ([&] { return overlay.isVisible(); }));
    EXPECT_EQ (window.getDescription(), "Job. Reading the samples");
    // run() waits for an exit request, so the job has to be cancelled before the test ends.
    holder.cancelAllJobs();
}

TEST (MessageWithIcon, DrawsEachIconOnceForEveryDialog)
{
    MessageWithIcon::LookAndFeelMethods methods, others;

    for (const auto kind : { Prompts::Severity::Info, Prompts::Severity::Warning, Prompts::Severity::Question, Prompts::Severity::Error })
    {
        const auto icon = methods.createIconImage (kind);
        ASSERT_TRUE (icon.isValid());
        EXPECT_EQ (icon.getBounds(), juce::Rectangle (0, 0, 74, 82));
        // Equality of juce::Image compares the shared pixel data, not the colours, so two separate
        // instances must hand out the very same picture.
        EXPECT_EQ (others.createIconImage (kind), icon) << "the same pixels, not a copy";
    }

    EXPECT_NE (methods.createIconImage (Prompts::Severity::Info), methods.createIconImage (Prompts::Severity::Error));
}

TEST (MessageWithIcon, WrapsALongMessage)
{
    AlertWindowLookAndFeel laf;
    MessageWithIcon brief (Prompts::Severity::Warning, laf, "The preset exists already.");
    const MessageWithIcon lengthy (Prompts::Severity::Info, laf, juce::String::repeatedString ("word ", 400));

    // Icon width, text width and a margin of 30. The long message stops at a text width of 600 and
    // grows in height instead, whereas the short one is as high as the icon.
    EXPECT_EQ (brief.getWidth(), 74 + fonts::bold().getStringWidth ("The preset exists already.") + 30);
    EXPECT_EQ (brief.getHeight(), 82);
    EXPECT_EQ (lengthy.getWidth(), 74 + 600);
    EXPECT_GT (lengthy.getHeight(), 200);
    test::takePicture (brief, "message");
}

TEST (WindowPrompts, AnswerWithTheFileThatTheChooserOfEachKindGivesAndWithNothingWhenItIsCancelled)
{
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "the system's own chooser would open, which no test can answer";

    using Kind = Prompts::FileRequest::Kind;
    const test::TemporaryFolder folder;
    ASSERT_TRUE ((folder / "kick.wav").create().wasOk() && (folder / "sounds").createDirectory().wasOk());

    // A null typed leaves the name that the request put into the browser, while an empty one
    // clears it, which makes the start folder itself the answer.
    struct Case
    {
        Kind kind;
        juce::File start;
        const char *typed, *button;
        std::optional<juce::File> answer;
    };

    // Each confirmation is taken only where the kind fits: a new name only in a save, a folder only where one is chosen.
    const Case cases[] = { { Kind::Open, folder.get(), "kick.wav", "Open", folder / "kick.wav" },
                           { Kind::Save, folder / "new.wav", nullptr, "Save", folder / "new.wav" },
                           { Kind::Folder, folder / "sounds", "", "Open", folder / "sounds" },
                           { Kind::Open, folder.get(), "kick.wav", "Cancel", std::nullopt } };

    WindowPrompts prompts;

    for (const auto& [kind, start, typed, button, expected] : cases)
    {
        SCOPED_TRACE (juce::String ((int) kind) + " " + button);
        // The outer optional tells whether the callback came, the inner one whether it brought a
        // file. After Cancel the outer one is filled and holds an empty one.
        std::optional<std::optional<juce::File>> answer;
        prompts.chooseFile ({ kind, "Pick a sound", "*.wav", start }, [&answer] (std::optional<juce::File> file) { answer = file; });

        juce::Component* dialog = nullptr;
        ASSERT_TRUE (test::pumpUntil ([&] { return (dialog = juce::Component::getCurrentlyModalComponent()) != nullptr; }));
        ASSERT_NE (dynamic_cast<juce::FileChooserDialogBox*> (dialog), nullptr);
        EXPECT_EQ (dialog->getName(), "Pick a sound");

        auto* browser = findDescendant<juce::FileBrowserComponent> (*dialog);
        ASSERT_NE (browser, nullptr);
        EXPECT_EQ (browser->isSaveMode(), kind == Kind::Save);

        if (typed != nullptr)
            browser->setFileName (typed);

        // The comma clicks the matching button and then yields true, which ends the search. The
        // click is posted, so the answer has to be waited for.
        ASSERT_TRUE (searchComponentTree<juce::TextButton> (
            *dialog, [&] (juce::TextButton& b) { return b.getButtonText() == button && (b.triggerClick(), true); }));
        ASSERT_TRUE (test::pumpUntil ([&] { return answer.has_value(); }));
        EXPECT_EQ (*answer, expected);
        // The old dialog has to be gone before the next round, which would otherwise take it for
        // its own.
        EXPECT_TRUE (test::pumpUntil ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; }));
    }
}
} // namespace
} // namespace vexa
