#pragma once

#include "ui/widgets/dialogs/ModalBaseWindow.h"

#include <mutex>

namespace vexa
{
/** A dialog that runs a long job on a thread of its own. OK starts the job, and Cancel stops it and closes the dialog.

    The dialog is made with `new`, and deletes itself. A job is never killed: one that is slow to stop keeps its dialog alive
    until it ends.

    The job runs the subclass's run(), so it must end before any part of the subclass is destroyed: every subclass calls
    stopThread() first thing in its destructor. The base destructor comes too late for that, and asserts that it was done.
*/
class DialogWindowWithBackgroundThread : public juce::AlertWindow,
                                         public QuasiModalComponent,
                                         public juce::Button::Listener,
                                         private juce::AsyncUpdater
{
public:
    /** Extra controls side by side, for addCustomComponent(). Its buttons report to the dialog. */
    class AdditionalRow final : public juce::Component
    {
    public:
        explicit AdditionalRow (DialogWindowWithBackgroundThread&);
        ~AdditionalRow() override;

        /** Columns without a width share what is left. The accessory, such as a help button, goes beside the title. */
        void addColumn (std::unique_ptr<juce::Component> control, const juce::String& title = {}, int width = 0,
                        std::unique_ptr<juce::Component> accessory = {});

        void resized() override;

    private:
        struct Column;

        DialogWindowWithBackgroundThread& dialog;
        juce::OwnedArray<Column> columns;
    };

    /** Without a look-and-feel it takes an AlertWindowLookAndFeel. */
    explicit DialogWindowWithBackgroundThread (const juce::String& title, std::unique_ptr<juce::LookAndFeel> = {});
    ~DialogWindowWithBackgroundThread() override;

    /** The job, on its own thread. It polls threadShouldExit(). */
    virtual void run() = 0;

    /** On the message thread, after a job that was not cancelled. */
    virtual void jobFinished() = 0;

    virtual void otherButtonClicked (const juce::String& /*name*/) {}
    virtual bool canStartJob() { return true; }

    /** Call this after adding the subclass's own controls. */
    void addStatusAndButtons (bool withOkButton = true);
    juce::Button* getButton (const juce::String& name) const;

    // For the job. None of these waits for the message thread.
    void showStatusMessage (const juce::String&);
    void setProgress (double value) noexcept { progress = value; }
    std::atomic<double>& getProgressCounter() noexcept { return progress; }
    bool threadShouldExit() const noexcept { return thread != nullptr && thread->threadShouldExit(); }

    void runThread();

    /** Asks the job to end, and waits until it has. */
    void stopThread();

    /** Asks the job to end, and leaves the dialog open. */
    void signalCancel();

    /** Runs the job here and now, and closes the dialog. */
    void runSynchronous();

    juce::Thread* getCurrentThread() const noexcept { return thread.get(); }

    /** How long Cancel waits for the job before it lets the window carry on. */
    void setTimeoutMs (int milliseconds) noexcept { timeoutMs = milliseconds; }

    void buttonClicked (juce::Button*) override;
    void aboutToBeDeleted() override { stopThread(); }

    /** Shows a message, for code that is handed a function. One put in its place sees every message, on the message thread. */
    std::function<void (const juce::String&)> statusFunction;

    /** Called after jobFinished(). */
    std::function<void()> finishCallback;
    bool destroyWhenFinished = true;

    /** OK runs the job on the message thread, through runSynchronous(). */
    bool synchronous = false;

private:
    class LoadingThread;
    class ProgressFollower;

    void handleAsyncUpdate() override;
    void deliverStatusMessages();
    void cancelAndClose();

    const std::unique_ptr<juce::LookAndFeel> ownLookAndFeel;
    std::atomic<double> progress { 0.0 };
    const std::unique_ptr<ProgressFollower> progressFollower;

    std::mutex statusLock;
    juce::StringArray pendingMessages;

    int timeoutMs = 6000;
    bool isNotifyingStatus = false, closeWhenStopped = false;
    std::atomic<bool> jobHasEnded { false };
    std::unique_ptr<juce::Thread> thread;
};
} // namespace vexa
