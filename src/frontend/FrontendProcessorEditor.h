#pragma once

#include "base/platform/RepaintPump.h"
#include "core/controller/settings/GlobalSettingManager.h"
#include "frontend/DeactiveOverlay.h"
#include "frontend/DebugLoggerComponent.h"
#include "ui/widgets/dialogs/ModalBaseWindow.h"
#include "ui/widgets/dialogs/ThreadWithQuasiModalProgressWindow.h"
#include "ui/widgets/dialogs/WindowPrompts.h"
#include "ui/widgets/layout/GlContextHolder.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace vexa
{
class FloatingTile;
class FrontendProcessor;

/** The plug-in's window: the scripted interface at the user's scale factor, under the overlays. */
class FrontendProcessorEditor final : public juce::AudioProcessorEditor,
                                      public ModalBaseWindow,
                                      public TopLevelWindowWithOptionalOpenGL,
                                      public WindowPrompts::Holder,
                                      private GlobalSettingManager::ScaleFactorListener
{
public:
    explicit FrontendProcessorEditor (FrontendProcessor&);
    ~FrontendProcessorEditor() override;

    Prompts& getPrompts() override;
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

private:
    void scaleFactorChanged (float) override;
    float chooseScaleFactor() const;

    FrontendProcessor& plugin;
    MainController& controller;

    /** Everything in it is in the interface's own pixels. */
    juce::Component container;
    const std::unique_ptr<FloatingTile> rootTile;
    std::unique_ptr<DeactiveOverlay> deactiveOverlay;
    DebugLoggerComponent debugLoggerComponent;
    ThreadWithQuasiModalProgressWindow::Overlay progressOverlay;
    platform::RepaintPump repaintPump { *this };
};
} // namespace vexa
