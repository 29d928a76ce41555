#pragma once

#include "core/controller/LockFreeDispatcher.h"
#include "core/processors/Processor.h"
#include "ui/style/look_and_feel/BlackTextButtonLookAndFeel.h"
#include "ui/tiles/FloatingTileContent.h"

namespace vexa
{
class ScriptContentComponent;

/** The panel that shows the plug-in's scripted interface. It looks for that again after every load of a preset, and
    offers a "Refresh" button when it found none on opening. In full-expansion mode it lets the interface go with its
    script processor.
*/
class InterfaceContentPanel final : public FloatingTileContent,
                                    public juce::Component,
                                    private Processor::DeleteListener,
                                    private MainController::LockFreeDispatcher::PresetLoadListener
{
public:
    static constexpr auto typeId = "InterfacePanel";

    explicit InterfaceContentPanel (FloatingTile* parent);
    ~InterfaceContentPanel() override;

    juce::Identifier getPanelTypeId() const override { return typeId; }

    /** Null while no script has an interface. */
    ScriptContentComponent* getContentComponent() const noexcept { return content.get(); }

    /** Shows the interface of the script processor that defines the plug-in's, unless one is shown already. True when
        one is shown afterwards.
    */
    bool connectToScript();

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void presetLoadStateChanged (bool) override;
    void processorDeleted (Processor*) override;
    void updateChildEditorList (bool) override {}

    MainController& controller;
    BlackTextButtonLookAndFeel buttonLookAndFeel;
    std::unique_ptr<juce::TextButton> refreshButton; ///< made only when nothing was found on opening
    juce::WeakReference<Processor> connectedProcessor;
    std::unique_ptr<ScriptContentComponent> content;
};

/** Offers copies of the files to other programs through the system's drag, while the mouse drags them out of the
    window, and calls the function, if there is one, once the drop or the release has ended it. Message thread. The drag
    needs the button that began it: once that is up, nothing starts and nothing is called. */
void dragFilesOutOfTheWindow (const juce::StringArray& paths, std::function<void()> whenFinished);

/** Lets the controller's floating tiles make that panel, and the panels of the interface drag files out of it. */
void registerInterfacePanel (MainController&);
} // namespace vexa
