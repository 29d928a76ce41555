#pragma once

#include "base/containers/WeakListenerList.h"
#include "ui/style/look_and_feel/AlertWindowLookAndFeel.h"

namespace vexa
{
/** A job with a window for its progress. A holder runs such jobs one after another, and its overlay shows the running one. */
class ThreadWithQuasiModalProgressWindow : public juce::Thread, private juce::Timer
{
public:
    /** Covers a plug-in's window while a job runs. */
    class Overlay final : public juce::Component
    {
    public:
        /** The job windows take its look: the one given, else an AlertWindowLookAndFeel. */
        explicit Overlay (std::unique_ptr<juce::LookAndFeel> = {});
        ~Overlay() override { setLookAndFeel (nullptr); }

        /** Null hides the overlay. */
        void show (juce::AlertWindow*, double progressOfAllJobs);
        void resized() override;

    private:
        const std::unique_ptr<juce::LookAndFeel> laf;
        SafePointer<juce::AlertWindow> window;
        double totalProgress = 0.0;
        juce::ProgressBar totalProgressBar { totalProgress };
    };

    /** Message thread. */
    class Holder : private juce::AsyncUpdater
    {
    public:
        class Listener
        {
        public:
            virtual ~Listener() = default;

            virtual void jobQueued() {}

            /** Not called for the last job. */
            virtual void jobFinished() {}
            virtual void allJobsFinished() {}

        private:
            JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
        };

        ~Holder() override { cancelAllJobs(); }

        void addJob (std::unique_ptr<ThreadWithQuasiModalProgressWindow>);

        /** Waits for the running job to stop. */
        void cancelAllJobs();

        void setOverlay (Overlay*);
        void addHolderListener (Listener* listener) { holderListeners.add (listener); }
        void removeHolderListener (Listener* listener) { holderListeners.remove (listener); }

    private:
        friend class ThreadWithQuasiModalProgressWindow;

        void handleAsyncUpdate() override;
        void finishFirstJob();
        void cancelFrom (ThreadWithQuasiModalProgressWindow& running);
        void updateOverlay();

        juce::OwnedArray<ThreadWithQuasiModalProgressWindow> jobs;
        juce::Component::SafePointer<Overlay> overlay;
        WeakListenerList<Listener> holderListeners;
        int numFinished = 0;
    };

    explicit ThreadWithQuasiModalProgressWindow (const juce::String& title);
    ~ThreadWithQuasiModalProgressWindow() override { stopThread (-1); }

    /** Starts a job that has no holder. */
    void launch();

    // For the job.
    void setProgress (double value) noexcept { progress = value; }
    void setStatusMessage (const juce::String&);

    /** On the message thread, once run() has returned. An override calls this last, as the holder deletes the job. */
    virtual void threadComplete (bool wasCancelled);

    juce::AlertWindow& getAlertWindow() noexcept { return window; }

private:
    void timerCallback() override;

    /** Copies what the job said into the window. */
    void showStatus();

    std::atomic<double> progress { 0.0 };
    double shownProgress = 0.0;
    juce::AlertWindow window;
    juce::CriticalSection messageLock;
    juce::String message;
    Holder* holder = nullptr;
};
} // namespace vexa
