#pragma once

#include "base/async/PooledUIUpdater.h"
#include "scripting/objects/ScriptBackgroundTask.h"
#include "ui/style/look_and_feel/BlackTextButtonLookAndFeel.h"
#include "ui/widgets/controls/ComponentForDebugInformation.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace vexa
{
class MarkdownRenderer;
}

namespace vexa::ScriptingObjects
{
/** One task in the debugger: a bar of its progress, its name, whether it works and its status, and a button that asks
    it to stop. Message thread; repaints on every tick of the updater.
*/
class ScriptBackgroundTask::TaskViewer final : public juce::Component, public ComponentForDebugInformation, public PooledUIUpdater::SimpleTimer
{
public:
    TaskViewer (ScriptBackgroundTask&, const juce::String& codeExpression, ApiProviderBase::Holder*, PooledUIUpdater*);
    ~TaskViewer() override;

    void timerCallback() override { repaint(); }
    void paint (juce::Graphics&) override;
    void resized() override;

    /** What the text below the bar says: the task's name, whether its thread works, and its status. Empty without a task. */
    juce::String getDescription();

    juce::TextButton& getCancelButton() noexcept { return cancelButton; }

private:
    BlackTextButtonLookAndFeel look;
    juce::TextButton cancelButton { "Cancel" };
    std::unique_ptr<MarkdownRenderer> renderer;
    juce::String renderedText;
};
} // namespace vexa::ScriptingObjects
