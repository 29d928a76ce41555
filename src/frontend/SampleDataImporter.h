#pragma once

#include "compression/wavoc/WavocArchiver.h"
#include "ui/widgets/dialogs/DialogWindowWithBackgroundThread.h"

namespace vexa
{
class MainController;

/** The dialog that installs a downloaded sample archive, and makes the chosen folder the product's sample location. */
class SampleDataImporter final : public DialogWindowWithBackgroundThread, private wavoc::WavocArchiver::Listener
{
public:
    /** The function is called after a successful installation. */
    SampleDataImporter (MainController&, std::function<void()> onInstalled);
    ~SampleDataImporter() override;

    bool canStartJob() override;
    void run() override;
    void jobFinished() override;

    juce::FilenameComponent archiveChooser, folderChooser;

private:
    void logStatus (const juce::String&) override;
    void logVerbose (const juce::String&) override {}
    void logError (const juce::String&) override;

    MainController& controller;
    const std::function<void()> onInstalled;

    // The job's own while it runs.
    wavoc::WavocArchiver::ExtractionOptions options;
    juce::String error, logText;
};
} // namespace vexa
