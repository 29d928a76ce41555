/*
 * Shows a bar with the log's controls while the debug log is written. The logger drives it as a
 * listener: the start and end of a log show and hide the bar, and errors turn it red until the
 * next start. The controls act straight on the logger.
 */
#include "frontend/DebugLoggerComponent.h"

#include "base/platform/Platform.h"
#include "ui/style/Fonts.h"

namespace vexa
{
DebugLoggerComponent::DebugLoggerComponent (DebugLogger& source) : logger (source)
{
    setLookAndFeel (&barLookAndFeel);

    // Ids start at 1, as a ComboBox keeps 0 for no selection, but levels are indices from 0: "All
    // warnings" has id 3 and level 2.
    warningLevel.addItemList ({ "Few warnings", "More warnings", "All warnings" }, 1);
    warningLevel.setSelectedItemIndex (logger.getWarningLevel(), juce::dontSendNotification);

    warningLevel.onChange = [this]
    {
        const auto level = warningLevel.getSelectedItemIndex();
        logger.logMessage ("New Warning level selected: " + juce::String (level));
        logger.setWarningLevel (level);
    };

    folderButton.onClick = [] { DebugLogger::showLogFolder(); };

    stopButton.onClick = [this]
    {
        logger.stopLogging();
        platform::revealFile (logger.getLogFile());
    };

    addAndMakeVisible (warningLevel);
    addAndMakeVisible (folderButton);
    addAndMakeVisible (stopButton);

    // Takes up a log that was already running when the bar was made.
    setVisible (logger.isLogging());
    logger.addListener (this);
}

DebugLoggerComponent::~DebugLoggerComponent()
{
    logger.removeListener (this);
    // The look and feel is a member and is destroyed before the Component base, which must not
    // still refer to it.
    setLookAndFeel (nullptr);
}

void DebugLoggerComponent::logStarted()
{
    hasErrors = false;
    setVisible (true);
}

void DebugLoggerComponent::errorsLogged()
{
    hasErrors = true;
    repaint();
}

void DebugLoggerComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (hasErrors ? 0xee802020 : 0xee202020));
    g.setColour (juce::Colours::white);
    g.setFont (fonts::bold());
    g.drawText (hasErrors ? "Debug log: errors were recorded" : "Debug log: recording",
                getLocalBounds().withRight (warningLevel.getX()).reduced (10, 0), juce::Justification::centredLeft);
}

void DebugLoggerComponent::resized()
{
    auto area = getLocalBounds().reduced (4);

    for (auto* control : std::initializer_list<juce::Component*> { &stopButton, &folderButton, &warningLevel })
        control->setBounds (area.removeFromRight (140).reduced (4));
}
} // namespace vexa
