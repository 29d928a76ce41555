#include "frontend/SampleDataImporter.h"

#include "base/files/SafeFiles.h"
#include "core/controller/MainController.h"
#include "core/controller/files/FrontendHandler.h"
#include "core/services/PresetHandler.h"
#include "ui/controls/GlobalLookAndFeel.h"

namespace vexa
{
namespace
{
constexpr auto overwriteBox = "Overwrite";
}

SampleDataImporter::SampleDataImporter (MainController& mainController, std::function<void()> whenInstalled)
    : DialogWindowWithBackgroundThread ("Install Samples", createAlertWindowLookAndFeel (mainController)),
      archiveChooser ("Sample archive", {}, true, false, false, "*.vr1", {}, "Choose the .vr1 file"),
      folderChooser ("Sample folder", mainController.getFrontendHandler().getSampleLocation(), true, true, true, {}, {}, "Choose a folder"),
      controller (mainController),
      onInstalled (std::move (whenInstalled))
{
    for (auto* chooser : { &archiveChooser, &folderChooser })
    {
        chooser->setSize (400, 24);
        addCustomComponent (chooser);
    }

    // In the order of the modes.
    addComboBox (overwriteBox, { "Overwrite older samples", "Keep existing samples", "Overwrite all samples" });
    addStatusAndButtons();
}

SampleDataImporter::~SampleDataImporter()
{
    stopThread();

    // The window goes on laying these out until its own end.
    while (getNumCustomComponents() > 0)
        removeCustomComponent (0);
}

bool SampleDataImporter::canStartJob()
{
    options.source = archiveChooser.getCurrentFileText().isNotEmpty() ? archiveChooser.getCurrentFile() : juce::File();
    options.targetFolder = folderChooser.getCurrentFileText().isNotEmpty() ? folderChooser.getCurrentFile() : juce::File();
    options.overwriteMode = static_cast<wavoc::WavocArchiver::OverwriteMode> (getComboBoxComponent (overwriteBox)->getSelectedItemIndex());
    options.totalProgress = &getProgressCounter();

    const auto isComplete = options.source.existsAsFile() && options.targetFolder != juce::File();

    if (! isComplete)
        showStatusMessage ("Choose the archive, and a folder for the samples");

    return isComplete;
}

void SampleDataImporter::run()
{
    if (! wavoc::WavocArchiver (this, [this] { return threadShouldExit(); }).extractSampleData (options) && error.isEmpty())
        error = "The installation did not finish";
}

void SampleDataImporter::logStatus (const juce::String& text)
{
    logText << text << "\n";
    showStatusMessage (text);
}

void SampleDataImporter::logError (const juce::String& text)
{
    error = text;
    logStatus (text);
}

void SampleDataImporter::jobFinished()
{
    if (error.isEmpty())
        error = controller.getFrontendHandler().setSampleLocation (options.targetFolder).getErrorMessage();

    if (error.isEmpty())
    {
        PresetHandler::showMessageWindow (controller, "Samples successfully exported", "All samples were exported without errors");
        return onInstalled();
    }

    const auto logFile = juce::File::getSpecialLocation (juce::File::userDesktopDirectory).getChildFile ("WAVOCLog.txt");

    if (const auto written = replaceFileWithText (logFile, logText.removeCharacters ("\r")); written.failed())
        error << "\n" << written.getErrorMessage();

    PresetHandler::showMessageWindow (controller, "Export Error", error, PresetHandler::IconType::Error);
}
} // namespace vexa
