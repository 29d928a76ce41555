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

struct BackgroundDialog : testing::Test
{
    struct Dialog final : DialogWindowWithBackgroundThread
    {
        explicit Dialog (BackgroundDialog& fixture) : DialogWindowWithBackgroundThread ("Extracting"), test (fixture)
        {
            addStatusAndButtons();
        }

        ~Dialog() override { stopThread(); }

        void run() override
        {
            ++test.numRuns;
            setProgress (0.5);
            statusFunction ("Half way");

            while (! test.mayEnd && ! (test.obeys && threadShouldExit()))
                getCurrentThread()->wait (1);

            showStatusMessage ("Done");
            test.sawExitRequest = threadShouldExit();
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

    void press (const char* name) { dialog->buttonClicked (dialog->getButton (name)); }
    juce::String getStatus() { return dialog->getTextEditorContents ("state"); }

    void start()
    {
        dialog->getButton ("OK")->triggerClick();
        ASSERT_TRUE (test::pumpUntil ([this] { return getStatus() == "Half way"; }));
    }

    std::atomic<int> numRuns { 0 }, numFinishes { 0 };
    std::atomic<bool> mayEnd { false }, obeys { true }, sawExitRequest { false };
    std::unique_ptr<Window> window = std::make_unique<Window>();
    juce::Component::SafePointer<Dialog> dialog { new Dialog (*this) };
};

TEST_F (BackgroundDialog, ShowsProgressAndCancels)
{
    test::showInWindow (*window);
    start();
    press ("OK");

    juce::ProgressBar* bar = nullptr;

    for (auto* child : dialog->getChildren())
        bar = bar != nullptr ? bar : dynamic_cast<juce::ProgressBar*> (child);

    const auto isFilledAt = [&] (float x) { return test::getBrightness (test::paintToImage (*bar), bar->proportionOfWidth (x), 3) > 0x80; };
    ASSERT_TRUE (test::pumpUntil ([&] { return isFilledAt (0.45f); }));
    EXPECT_FALSE (isFilledAt (0.55f));
    EXPECT_TRUE (dialog->isShowing());
    test::takePicture (*window, "dialog");

    dialog->getButton ("Cancel")->triggerClick();
    ASSERT_TRUE (test::pumpUntil ([this] { return dialog == nullptr; }));
    EXPECT_TRUE (sawExitRequest);
    EXPECT_EQ (numRuns, 1);
    EXPECT_EQ (numFinishes, 0);
}

TEST_F (BackgroundDialog, FinishesAndCanRunAgain)
{
    mayEnd = true;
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
    EXPECT_TRUE (sawExitRequest);
    EXPECT_EQ (dialog, nullptr);
}

TEST_F (BackgroundDialog, DeletedFromOutsideItStopsTheJobBeforeItsSubclassGoes)
{
    // One that no window owns, as a parent or a list may hold it.
    dialog = new Dialog (*this);
    start();
    delete dialog.getComponent();
    EXPECT_TRUE (sawExitRequest);
    EXPECT_EQ (numRuns, 1);
    EXPECT_EQ (numFinishes, 0);
}

TEST (ModalBaseWindow, ForgetsADialogThatIsDeletedFromElsewhere)
{
    Window window;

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
    window.clearModalComponent();
    EXPECT_EQ (last, nullptr);
}

TEST (ModalBaseWindow, TakesAQuasiModalComponentFromInsideAndLetsItCloseItself)
{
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
    ASSERT_TRUE (first->setModalBaseWindowComponent (&inside));
    EXPECT_EQ (window.getModalComponent(), first);
    EXPECT_EQ (first->getParentComponent(), &window);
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
    ASSERT_TRUE (test::pumpUntil ([&] { return started.load(); }));
    EXPECT_NONFATAL_FAILURE (delete dialog, "Assertion failure");
}

TEST_F (BackgroundDialog, ARowSharesWhatItsFixedColumnsLeave)
{
    DialogWindowWithBackgroundThread::AdditionalRow row (*dialog);
    row.setSize (300, 40);

    for (const auto width : { 0, 100, 0 })
        row.addColumn (std::make_unique<juce::Component>(), "Title", width);

    EXPECT_EQ (row.getChildComponent (1)->getBounds(), juce::Rectangle (100, 0, 100, 40));
    EXPECT_EQ (row.getChildComponent (2)->getBounds(), juce::Rectangle (210, 0, 90, 40));
}

TEST (ProgressWindowQueue, RunsJobsInTurnUntilCancelled)
{
    struct Job final : ThreadWithQuasiModalProgressWindow
    {
        Job (std::atomic<int>& sharedLog, int jobDigit) : ThreadWithQuasiModalProgressWindow ("Job"), log (sharedLog), digit (jobDigit) {}

        void run() override
        {
            log = log * 10 + digit;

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
    auto& window = job->getAlertWindow();
    holder.addJob (std::move (job));

    ASSERT_TRUE (test::pumpUntil ([&] { return overlay.isVisible(); }));
    EXPECT_EQ (window.getDescription(), "Job. Reading the samples");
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
        EXPECT_EQ (others.createIconImage (kind), icon) << "the same pixels, not a copy";
    }

    EXPECT_NE (methods.createIconImage (Prompts::Severity::Info), methods.createIconImage (Prompts::Severity::Error));
}

TEST (MessageWithIcon, WrapsALongMessage)
{
    AlertWindowLookAndFeel laf;
    MessageWithIcon brief (Prompts::Severity::Warning, laf, "The preset exists already.");
    const MessageWithIcon lengthy (Prompts::Severity::Info, laf, juce::String::repeatedString ("word ", 400));

    EXPECT_EQ (brief.getWidth(), 74 + fonts::bold().getStringWidth ("The preset exists already.") + 30);
    EXPECT_EQ (brief.getHeight(), 82);
    EXPECT_EQ (lengthy.getWidth(), 74 + 600);
    EXPECT_GT (lengthy.getHeight(), 200);
    test::takePicture (brief, "message");
}
} // namespace
} // namespace vexa
