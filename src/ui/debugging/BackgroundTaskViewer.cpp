/*
 * Shows one background task live: a progress bar on top, Markdown text below it and a cancel
 * button at the bottom. Painting fetches the task again through the debug-information base, so a
 * frame draws the task's current state or, without a task, just the background. Layout and
 * painting both work from the component's size and clamp at zero, so a very small view stays
 * valid.
 */
#include "ui/debugging/BackgroundTaskViewer.h"

#include "ui/markdown/MarkdownRenderer.h"

namespace vexa::ScriptingObjects
{
namespace
{
constexpr int stripHeight = 24;
constexpr int buttonHeight = 24;
const juce::Colour barColour { 0xffdddddd };
} // namespace

ScriptBackgroundTask::TaskViewer::TaskViewer (ScriptBackgroundTask& task, const juce::String& codeExpression,
                                              ApiProviderBase::Holder* holder, PooledUIUpdater* updater)
    : ComponentForDebugInformation (task, codeExpression, holder), SimpleTimer (updater)
{
    setName ("Task Viewer");
    // The button only refers to the look, so the destructor must detach it before the members go.
    cancelButton.setLookAndFeel (&look);
    addAndMakeVisible (cancelButton);

    // Only asks: the work stops when it next polls, and the view never waits for it.
    cancelButton.onClick = [this]
    {
        // The task is looked up at the click, because the one last painted may be gone by now.
        refreshDebugObject();

        if (auto* shown = getObject<ScriptBackgroundTask>())
            shown->sendAbortSignal (false);
    };

    setSize (500, 200);
}

ScriptBackgroundTask::TaskViewer::~TaskViewer()
{
    cancelButton.setLookAndFeel (nullptr);
}

juce::String ScriptBackgroundTask::TaskViewer::getDescription()
{
    refreshDebugObject();
    auto* task = getObject<ScriptBackgroundTask>();

    if (task == nullptr)
        return {};

    return "**Name: ** " + task->getTaskName() + "  \n" + "**Active: ** " + (task->isWorking() ? "Yes" : "No") + "  \n"
           + task->getStatusMessage();
}

void ScriptBackgroundTask::TaskViewer::resized()
{
    const auto height = std::min (getHeight(), buttonHeight);
    cancelButton.setBounds (0, getHeight() - height, getWidth(), height);
}

void ScriptBackgroundTask::TaskViewer::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha (0.2f));

    // This call also refreshes the debug object, so it must come before the lookup below.
    const auto text = getDescription();
    auto* task = getObject<ScriptBackgroundTask>();

    if (task == nullptr)
        return;

    const auto strip = std::min (getHeight(), stripHeight);
    const juce::Rectangle<float> outline (4.0f, 4.0f, (float) std::max (0, getWidth() - 8), (float) std::max (0, strip - 8));
    g.setColour (barColour);
    g.drawRoundedRectangle (outline, outline.getHeight() * 0.5f, 2.0f);

    const auto innerWidth = (float) std::max (0, getWidth() - 16);
    // Progress outside 0 to 1 would draw past the outline. At a width of 500 and a progress of
    // 0.5, the bar is 242 of 484 pixels wide.
    const auto progress = juce::jlimit (0.0, 1.0, task->getProgress());
    const juce::Rectangle<float> bar (8.0f, 8.0f, innerWidth * (float) progress, (float) std::max (0, strip - 16));
    g.fillRoundedRectangle (bar, bar.getHeight() * 0.5f);

    // The text is parsed again only when it changes, not on every tick.
    if (renderer == nullptr)
    {
        renderer = std::make_unique<MarkdownRenderer> (text);
        auto style = renderer->getStyleData();
        style.fontSize = 14.0f;
        style.textColour = juce::Colours::white;
        renderer->setStyleData (style);
    }
    else if (text != renderedText)
    {
        renderer->setNewText (text);
    }

    renderedText = text;

    // At 500 by 200, the strip and the button leave 152 pixels of height; the gap and margins then
    // leave 480 by 122 for text.
    auto area = getLocalBounds().withTrimmedTop (strip).withTrimmedBottom (cancelButton.getHeight());
    area.removeFromTop (std::min (10, area.getHeight()));
    area = area.reduced (10);

    if (! area.isEmpty())
    {
        renderer->draw (g, area.toFloat());
    }
}
} // namespace vexa::ScriptingObjects
