#include "ui/widgets/dialogs/ThreadWithQuasiModalProgressWindow.h"

namespace vexa
{
using Job = ThreadWithQuasiModalProgressWindow;

Job::ThreadWithQuasiModalProgressWindow (const juce::String& title) : Thread (title), window (title, {}, juce::MessageBoxIconType::NoIcon)
{
    window.addProgressBarComponent (shownProgress);
    window.addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    for (auto* child : window.getChildren())
    {
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
        {
            button->onClick = [this]
            {
                signalThreadShouldExit();

                if (holder != nullptr)
                    holder->cancelFrom (*this);
            };
        }
    }
}

void Job::launch()
{
    startThread();
    startTimer (100);
    showStatus();
}

void Job::setStatusMessage (const juce::String& text)
{
    const juce::ScopedLock guard (messageLock);
    message = text;
}

void Job::timerCallback()
{
    if (! isThreadRunning())
    {
        stopTimer();
        // A job that was asked to stop did not complete, and says so.
        return threadComplete (threadShouldExit());
    }

    showStatus();
}

void Job::showStatus()
{
    shownProgress = progress;
    const juce::ScopedLock guard (messageLock);
    window.setMessage (message);
}

void Job::threadComplete (bool)
{
    if (holder != nullptr)
        holder->finishFirstJob();
}

void Job::Holder::addJob (std::unique_ptr<Job> job)
{
    job->holder = this;
    jobs.add (std::move (job));
    holderListeners.call ([] (Listener& l) { l.jobQueued(); });
    triggerAsyncUpdate();
}

void Job::Holder::cancelAllJobs()
{
    if (jobs.isEmpty())
        return;

    jobs.getFirst()->stopThread (-1);
    jobs.removeRange (1, jobs.size());
    finishFirstJob();
}

void Job::Holder::cancelFrom (Job& running)
{
    if (jobs.getFirst() != &running)
        return;

    // The job goes at once, so that one ending meanwhile is not reported as finished first. Its window is deleted once
    // the click on its Cancel button is over.
    std::shared_ptr<Job> job (jobs.removeAndReturn (jobs.indexOf (&running)));
    job->holder = nullptr;
    job->stopTimer();
    job->stopThread (-1);
    jobs.clear();
    numFinished = 0;
    updateOverlay();
    holderListeners.call ([] (Listener& l) { l.allJobsFinished(); });
    juce::MessageManager::callAsync ([job] {});
}

void Job::Holder::setOverlay (Overlay* newOverlay)
{
    overlay = newOverlay;
    updateOverlay();
}

void Job::Holder::handleAsyncUpdate()
{
    updateOverlay();

    if (auto* job = jobs.getFirst(); job != nullptr && ! job->isTimerRunning())
        job->launch();
}

void Job::Holder::finishFirstJob()
{
    jobs.remove (0);
    numFinished = jobs.isEmpty() ? 0 : numFinished + 1;
    updateOverlay();

    if (jobs.isEmpty())
        return holderListeners.call ([] (Listener& l) { l.allJobsFinished(); });

    holderListeners.call ([] (Listener& l) { l.jobFinished(); });
    triggerAsyncUpdate();
}

void Job::Holder::updateOverlay()
{
    // The share of the jobs seen so far that have finished: a count of the jobs fixed when the first began would show the
    // bar full while a job queued since is still to come.
    if (overlay != nullptr)
        overlay->show (jobs.isEmpty() ? nullptr : &jobs.getFirst()->window, (double) numFinished / std::max (1, numFinished + jobs.size()));
}

Job::Overlay::Overlay (std::unique_ptr<juce::LookAndFeel> look)
    : laf (look != nullptr ? std::move (look) : std::make_unique<AlertWindowLookAndFeel>())
{
    setLookAndFeel (laf.get());
    addAndMakeVisible (totalProgressBar);
}

void Job::Overlay::show (juce::AlertWindow* newWindow, double progressOfAllJobs)
{
    if (window != newWindow)
        removeChildComponent (window);

    window = newWindow;
    totalProgress = progressOfAllJobs;

    if (newWindow != nullptr)
    {
        addChildComponent (newWindow);
        newWindow->sendLookAndFeelChange();
        newWindow->setVisible (true);
    }

    setVisible (newWindow != nullptr);
    toFront (false);
    resized();
}

void Job::Overlay::resized()
{
    if (window == nullptr)
        return;

    window->centreWithSize (window->getWidth(), window->getHeight());
    totalProgressBar.setBounds (window->getX(), window->getBottom() + 20, window->getWidth(), 24);
}
} // namespace vexa
