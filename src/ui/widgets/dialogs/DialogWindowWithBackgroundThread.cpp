/*
 * Runs a subclass's job on a worker thread behind an alert window and brings its results back to
 * the message thread. OK leads through canStartJob() to runThread(); when run() returns, the
 * worker raises jobHasEnded and triggers an async update, in which handleAsyncUpdate() joins the
 * thread, calls the finishing hooks and closes the dialog. Status texts come back by the same
 * update through a locked queue, while progress is an atomic that a timer copies for the bar.
 */
#include "ui/widgets/dialogs/DialogWindowWithBackgroundThread.h"

#include "base/async/DelayedFunctionCaller.h"
#include "ui/style/look_and_feel/GlobalVexaLookAndFeel.h"
#include "ui/widgets/ComponentTree.h"

namespace vexa
{
using Dialog = DialogWindowWithBackgroundThread;

class Dialog::LoadingThread final : public juce::Thread
{
public:
    explicit LoadingThread (Dialog& owner) : Thread (owner.getName()), dialog (owner) {}

    void run() override
    {
        dialog.run();
        // Raised before the update is triggered: the other way round, the handler could run first,
        // see false and get no further call for this job.
        dialog.jobHasEnded = true;
        dialog.triggerAsyncUpdate();
    }

private:
    Dialog& dialog;
};

/** JUCE's progress bar reads a plain double, which the job must not write. */
class Dialog::ProgressFollower final : public juce::Timer
{
public:
    explicit ProgressFollower (const std::atomic<double>& followed) : source (followed) {}
    void timerCallback() override { shown = source; }

    double shown = 0.0;

private:
    const std::atomic<double>& source;
};

Dialog::DialogWindowWithBackgroundThread (const juce::String& title, std::unique_ptr<juce::LookAndFeel> laf)
    : AlertWindow (title, {}, juce::MessageBoxIconType::NoIcon),
      ownLookAndFeel (laf != nullptr ? std::move (laf) : std::make_unique<AlertWindowLookAndFeel>()),
      progressFollower (std::make_unique<ProgressFollower> (progress))
{
    setLookAndFeel (ownLookAndFeel.get());
    setColour (backgroundColourId, juce::Colour (0xff222222));
    setColour (textColourId, juce::Colours::white);

    // deliverStatusMessages() hands every message to this function too, so without the
    // isNotifyingStatus test this default would queue and deliver the same text without end. The
    // flag is read on the message thread alone, where it is also written.
    statusFunction = [dialog = SafePointer (this)] (const juce::String& message)
    {
        if (auto* self = dialog.getComponent();
            self != nullptr && ! (juce::MessageManager::existsAndIsCurrentThread() && self->isNotifyingStatus))
            self->showStatusMessage (message);
    };

    new DelayedFunctionCaller (
        [dialog = SafePointer (this)]
        {
            if (dialog != nullptr)
                unfocusAllComponents();
        },
        200);
}

Dialog::~DialogWindowWithBackgroundThread()
{
    // A job still here may be inside the subclass's run(), whose members are gone by now: the subclass's destructor
    // must have stopped it. Stopping it here at least keeps it off the rest of the dialog.
    jassert (thread == nullptr);
    stopThread();
    // The look-and-feel is a member, destroyed before the AlertWindow base, which must not be left
    // pointing at it.
    setLookAndFeel (nullptr);
}

void Dialog::addStatusAndButtons (bool withOkButton)
{
    addTextEditor ("state", {}, "Status");
    getTextEditor ("state")->setReadOnly (true);
    addProgressBarComponent (progressFollower->shown);
    // Every 30 ms the atomic is copied into the double that the bar holds by reference.
    progressFollower->startTimer (30);

    if (withOkButton)
        addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));

    addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    for (auto* button : { getButton ("OK"), getButton ("Cancel") })
    {
        if (button != nullptr)
        {
            // An alert window hides itself at any click.
            button->onClick = nullptr;
            button->addListener (this);
        }
    }

    // Reaches only the controls present now, which is why the subclass adds its own first.
    callRecursive (*this,
                   [] (juce::Component& component)
                   {
                       GlobalVexaLookAndFeel::setDefaultColours (component);
                       return false;
                   });
}

// Looks at direct children alone, so a button in an AdditionalRow is not found. Returns null if no
// name matches, as for OK in a dialog made without it.
juce::Button* Dialog::getButton (const juce::String& name) const
{
    for (auto* child : getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getName() == name)
            return button;

    return nullptr;
}

void Dialog::showStatusMessage (const juce::String& message)
{
    // Messages sent after a cancel are dropped. Without a thread this test is false, so messages
    // still pass when no job runs.
    if (threadShouldExit())
        return;

    {
        const std::scoped_lock guard (statusLock);
        pendingMessages.add (message);
    }

    if (juce::MessageManager::existsAndIsCurrentThread())
        deliverStatusMessages();
    else
        triggerAsyncUpdate();
}

void Dialog::deliverStatusMessages()
{
    // The queue is emptied under the lock, but the messages go out after it is released: a
    // statusFunction that calls showStatusMessage() would otherwise deadlock on the mutex.
    const auto messages = [this]
    {
        const std::scoped_lock guard (statusLock);
        return std::exchange (pendingMessages, {});
    }();

    // One update may carry several messages. After "Loading" and "Parsing" the editor shows
    // "Parsing", while statusFunction gets both in order.
    if (auto* editor = getTextEditor ("state"); editor != nullptr && ! messages.isEmpty())
        editor->setText (messages.strings.getLast(), false);

    const juce::ScopedValueSetter notifying (isNotifyingStatus, true);

    for (const auto& message : messages)
        if (statusFunction)
            statusFunction (message);
}

void Dialog::runThread()
{
    // Waits out any earlier job and clears jobHasEnded, so that the old job's end is not taken for
    // the new one's.
    stopThread();
    thread = std::make_unique<LoadingThread> (*this);
    thread->startThread();
}

void Dialog::stopThread()
{
    // With -1 the wait has no limit. JUCE kills a thread that outlasts a finite one.
    if (thread != nullptr)
        thread->stopThread (-1);

    thread.reset();
    // Cleared once the thread is gone, as a running one could still set it.
    jobHasEnded = false;
}

void Dialog::signalCancel()
{
    if (thread != nullptr)
    {
        thread->signalThreadShouldExit();
        // Wakes a job that sleeps in Thread::wait(), so that it sees the exit flag at once.
        thread->notify();
    }
}

void Dialog::cancelAndClose()
{
    signalCancel();

    // Blocks the message thread for up to timeoutMs, 6 seconds by default.
    if (thread == nullptr || thread->waitForThreadToExit (timeoutMs))
        return closeAndDelete();

    // The job still uses this object, so the dialog is only hidden. When run() returns,
    // handleAsyncUpdate() finds this flag and deletes the dialog without calling jobFinished().
    closeWhenStopped = true;
    setVisible (false);
}

void Dialog::runSynchronous()
{
    run();
    jobFinished();
    closeAndDelete();
}

void Dialog::buttonClicked (juce::Button* button)
{
    // Buttons are told apart by name, including those of an AdditionalRow. OK does nothing while a
    // thread exists, so a second click cannot restart a running job.
    if (button->getName() == "Cancel")
        cancelAndClose();
    else if (button->getName() != "OK")
        otherButtonClicked (button->getName());
    else if (synchronous)
    {
        if (canStartJob())
            runSynchronous();
    }
    else if (thread == nullptr && canStartJob())
        runThread();
}

void Dialog::handleAsyncUpdate()
{
    // Read first, so that the job's last messages are among those delivered.
    const bool hasEnded = jobHasEnded;
    deliverStatusMessages();

    if (! hasEnded)
        return;

    // Read before stopThread(), which drops the thread; after that threadShouldExit() is false
    // even for a cancelled job.
    const auto wasCancelled = threadShouldExit();
    stopThread();

    if (closeWhenStopped)
        return closeAndDelete();

    // The job was ended by signalCancel(): the dialog stays open, and with the thread gone OK can
    // start another.
    if (wasCancelled)
        return;

    // Either hook may close the dialog, or show another in its place.
    const SafePointer alive (this);
    // Copied, because jobFinished() may delete the dialog and the member with it.
    const auto callback = finishCallback;
    jobFinished();

    if (callback)
        callback();

    if (alive != nullptr && destroyWhenFinished)
        closeAndDelete();
}

struct Dialog::AdditionalRow::Column final : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        g.setColour (juce::Colours::white);
        g.setFont (fonts::bold());
        g.drawText (getName(), getLocalBounds().removeFromTop (16).withTrimmedRight (std::min (getWidth(), 18)),
                    juce::Justification::centredLeft);
    }

    void resized() override
    {
        auto area = getLocalBounds();
        // With neither title nor accessory the strip has no height, and the control fills the
        // column.
        auto titleArea = area.removeFromTop (getName().isNotEmpty() || accessory != nullptr ? 16 : 0);
        control->setBounds (area);

        if (accessory != nullptr)
            accessory->setBounds (titleArea.removeFromRight (16));
    }

    std::unique_ptr<juce::Component> accessory, control;
    int fixedWidth = 0;
};

Dialog::AdditionalRow::AdditionalRow (Dialog& owner) : dialog (owner) {}
Dialog::AdditionalRow::~AdditionalRow() = default;

// The control must not be null, as Column::resized() uses it unchecked. The accessory may be.
void Dialog::AdditionalRow::addColumn (std::unique_ptr<juce::Component> control, const juce::String& title, int width,
                                       std::unique_ptr<juce::Component> accessory)
{
    if (auto* button = dynamic_cast<juce::Button*> (control.get()))
        button->addListener (&dialog);

    auto* column = columns.add (std::make_unique<Column>());
    column->setName (title);
    // Zero marks a column that shares the free width, and a negative width counts as zero.
    column->fixedWidth = std::max (0, width);
    column->control = std::move (control);
    column->accessory = std::move (accessory);
    column->addAndMakeVisible (column->control.get());
    column->addAndMakeVisible (column->accessory.get());

    addAndMakeVisible (column);
    resized();
}

void Dialog::AdditionalRow::resized()
{
    constexpr int gap = 10;
    // The extra gap offsets the one counted after the last column. At width 410 with one column of
    // 100 and two flexible ones, 420 - 110 - 10 - 10 leaves 290, so each gets 145 and the last
    // ends at 410.
    int freeWidth = getWidth() + gap, numFlexible = 0, x = 0;

    for (const auto* column : columns)
    {
        freeWidth -= column->fixedWidth + gap;
        numFlexible += column->fixedWidth == 0 ? 1 : 0;
    }

    for (auto* column : columns)
    {
        // The division is reached only for a flexible column, so numFlexible is at least 1 there.
        column->setBounds (x, 0, column->fixedWidth > 0 ? column->fixedWidth : freeWidth / numFlexible, getHeight());
        x = column->getRight() + gap;
    }
}
} // namespace vexa
