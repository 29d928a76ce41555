#pragma once

#include "core/controller/LockFreeDispatcher.h"
#include "ui/style/look_and_feel/BlackTextButtonLookAndFeel.h"
#include "ui/tiles/FloatingTileContent.h"

namespace vexa
{
class ScriptContentComponent;

/** The panel that shows the plug-in's scripted interface. It looks for that again after every load of a preset. */
class InterfaceContentPanel final : public FloatingTileContent,
                                    public juce::Component,
                                    private MainController::LockFreeDispatcher::PresetLoadListener
{
public:
    static constexpr auto typeId = "InterfacePanel";

    explicit InterfaceContentPanel (FloatingTile* parent);
    ~InterfaceContentPanel() override;

    juce::Identifier getPanelTypeId() const override { return typeId; }

    /** Null while no script has an interface. */
    ScriptContentComponent* getContentComponent() const noexcept { return content.get(); }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void connectToScript();
    void presetLoadStateChanged (bool) override { connectToScript(); }

    MainController& controller;
    BlackTextButtonLookAndFeel buttonLookAndFeel;
    juce::TextButton refreshButton { "Refresh" };
    std::unique_ptr<ScriptContentComponent> content;
};

/** Lets the controller's floating tiles make that panel. */
void registerInterfacePanel (MainController&);
} // namespace vexa
