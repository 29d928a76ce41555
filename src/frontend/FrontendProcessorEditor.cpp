/*
 * Builds the plug-in's window as a stack in one container: the interface at the bottom, then the
 * log bar, the message overlay and the progress overlay. The container keeps the interface's
 * unscaled size and is scaled by a transform, so its children are laid out without regard to the
 * scale factor. The plug-in, its prompts and the settings hold pointers to the window or its parts
 * while it is open, and the destructor takes them back.
 */
#include "frontend/FrontendProcessorEditor.h"

#include "core/controller/settings/AudioProcessorDriver.h"
#include "core/services/presets/UserPresetFiles.h"
#include "frontend/FrontendProcessor.h"
#include "scripting/content/ProcessorWithScriptingContent.h"
#include "ui/controls/GlobalLookAndFeel.h"
#include "ui/tiles/FloatingTile.h"

namespace vexa
{
namespace
{
constexpr float minScaleFactor = 0.25f, maxScaleFactor = 4.0f, smallScreenScaleFactor = 0.85f;
constexpr int roomForTitleBar = 40;

juce::Rectangle<int> getInterfaceBounds (const MainController& controller)
{
    const auto* script = dynamic_cast<ProcessorWithScriptingContent*> (findInterfaceScriptProcessor (controller));

    // Without an interface there is still the overlay's message to show.
    if (script == nullptr)
        return { 600, 300 };

    // A script that sets no size still gets a window of at least one pixel each way.
    const auto& content = *script->getScriptingContent();
    return { std::max (1, content.getContentWidth()), std::max (1, content.getContentHeight()) };
}
} // namespace

FrontendProcessorEditor::FrontendProcessorEditor (FrontendProcessor& owner)
    : AudioProcessorEditor (owner),
      plugin (owner),
      controller (owner.getMainController()),
      rootTile (std::make_unique<FloatingTile> (&controller, nullptr)),
      debugLoggerComponent (controller.getDebugLogger()),
      progressOverlay (createAlertWindowLookAndFeel (controller))
{
    auto& settings = controller.getSettingManager();
    const auto area = getInterfaceBounds (controller);

    setOpaque (true);
    container.setBounds (area);
    addAndMakeVisible (container);

    container.addAndMakeVisible (*rootTile);
    rootTile->setContent (juce::JSON::parse (R"({ "Type": "InterfacePanel" })"));
    rootTile->setBounds (area);

    container.addChildComponent (debugLoggerComponent);
    // The bar covers the bottom edge: for an interface 300 high it runs from y 260 to 300.
    debugLoggerComponent.setBounds (area.withTop (area.getBottom() - DebugLoggerComponent::barHeight));

    if (controller.isUsingDefaultOverlay())
    {
        deactiveOverlay = std::make_unique<DeactiveOverlay> (controller);
        container.addChildComponent (*deactiveOverlay);
        deactiveOverlay->setBounds (area);
        deactiveOverlay->refreshVisibility();
    }

    container.addChildComponent (progressOverlay);
    progressOverlay.setBounds (area);
    plugin.setOverlay (&progressOverlay);
    plugin.getPrompts().setWindow (this);

    settings.addScaleFactorListener (this);
    // Gives the window its first size, which is worked out from the container and so needs the
    // bounds set above.
    scaleFactorChanged (chooseScaleFactor());

    if (settings.useOpenGL)
        setEnableOpenGL (*this);
}

FrontendProcessorEditor::~FrontendProcessorEditor()
{
    plugin.editorBeingDeleted (this);
    detachOpenGl();
    clearModalComponent();
    controller.getSettingManager().removeScaleFactorListener (this);
    // The plug-in lives on after its window, so it must not keep pointers to the editor or the
    // progress overlay.
    plugin.getPrompts().setWindow (nullptr);
    plugin.setOverlay (nullptr);
}

Prompts& FrontendProcessorEditor::getPrompts() { return plugin.getPrompts(); }

float FrontendProcessorEditor::chooseScaleFactor() const
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();

    // An interface 740 high needs 780 with the title bar. On an unscaled primary display with 768
    // usable pixels it opens at 0.85 whatever the global setting is, which is about 629 high.
    if (display != nullptr && display->scale == 1.0 && display->userArea.getHeight() < container.getHeight() + roomForTitleBar)
        return smallScreenScaleFactor;

    return (float) controller.getSettingManager().getGlobalScaleFactor();
}

void FrontendProcessorEditor::scaleFactorChanged (float factor)
{
    factor = std::clamp (factor, minScaleFactor, maxScaleFactor);
    container.setTransform (juce::AffineTransform::scale (factor));
    // Only the editor takes on the scaled size: a container of 600 by 300 at 1.5 stays as it is in
    // a window of 900 by 450.
    setSize (juce::roundToInt ((float) container.getWidth() * factor), juce::roundToInt ((float) container.getHeight() * factor));
}
} // namespace vexa
