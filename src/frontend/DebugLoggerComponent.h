#pragma once

#include "core/services/log/DebugLogger.h"
#include "ui/style/look_and_feel/AlertWindowLookAndFeel.h"

namespace vexa
{
/** The bar that lies over the interface while the debug log is written. It shows and hides itself. */
class DebugLoggerComponent final : public juce::Component, private DebugLogger::Listener
{
public:
    static constexpr int barHeight = 40;

    explicit DebugLoggerComponent (DebugLogger&);
    ~DebugLoggerComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void logStarted() override;
    void logEnded() override { setVisible (false); }
    void errorsLogged() override;

    DebugLogger& logger;
    bool hasErrors = false;

    AlertWindowLookAndFeel barLookAndFeel;
    juce::ComboBox warningLevel;
    juce::TextButton folderButton { "Open log folder" }, stopButton { "Stop & show file" };
};
} // namespace vexa
