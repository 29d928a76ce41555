/*
 * Keeps a panel filled with the view of the plug-in's scripted interface, or with a message while
 * there is none. All ways of getting a view go through connectToScript(), which the constructor,
 * the button and each preset notification call. It does nothing while a view exists, so the view
 * has to be reset before another script can be shown. The end of this file also offers the panel
 * type and the dragging of files to the controller's services.
 */
#include "scripting/rendering/InterfaceContentPanel.h"

#include "core/services/presets/UserPresetFiles.h"
#include "pools/expansions/Expansion.h"
#include "scripting/content/ContentSeams.h"
#include "scripting/content/ProcessorWithScriptingContent.h"
#include "scripting/rendering/ScriptContentComponent.h"
#include "ui/tiles/PanelRegistry.h"

namespace vexa
{
InterfaceContentPanel::InterfaceContentPanel (FloatingTile* parent) : FloatingTileContent (parent), controller (*getMainController())
{
    if (! connectToScript())
    {
        refreshButton = std::make_unique<juce::TextButton> ("Refresh");
        addAndMakeVisible (*refreshButton);
        // The look and feel is declared before the button in the class, so it is destroyed after
        // it, as JUCE requires.
        refreshButton->setLookAndFeel (&buttonLookAndFeel);
        refreshButton->setColour (juce::TextButton::textColourOnId, juce::Colours::white);
        refreshButton->setColour (juce::TextButton::textColourOffId, juce::Colours::white);
        refreshButton->onClick = [this]
        {
            // connectToScript() merely hides the button, so the button survives its own click.
            // resized() then gives the new view its bounds, or centres the button again.
            connectToScript();
            resized();
        };
    }

    controller.getLockFreeDispatcher().addPresetLoadListener (this);
}

InterfaceContentPanel::~InterfaceContentPanel()
{
    controller.getLockFreeDispatcher().removePresetLoadListener (this);

    if (auto* processor = connectedProcessor.get())
        processor->removeDeleteListener (this);
}

bool InterfaceContentPanel::connectToScript()
{
    if (content != nullptr)
        return true;

    auto* processor = findInterfaceScriptProcessor (controller);
    auto* script = dynamic_cast<ProcessorWithScriptingContent*> (processor);

    if (script == nullptr)
        return false;

    // A preset load drops the view but leaves connectedProcessor set, so the earlier processor may
    // still be alive here with this panel among its listeners.
    if (auto* previous = connectedProcessor.get(); previous != nullptr && previous != processor)
        previous->removeDeleteListener (this);

    if (FullInstrumentExpansion::isFullExpansionMode (&controller))
        processor->addDeleteListener (this);

    content = std::make_unique<ScriptContentComponent> (*script);
    addAndMakeVisible (*content);
    connectedProcessor = processor;

    if (refreshButton != nullptr)
        refreshButton->setVisible (false);

    repaint();
    return true;
}

void InterfaceContentPanel::presetLoadStateChanged (bool)
{
    // The flag is ignored, so each notification rebuilds the view. Without this reset
    // connectToScript() would return early and keep the view of the old script.
    content.reset();

    if (! connectToScript() && refreshButton != nullptr)
        refreshButton->setVisible (true);

    resized();
    repaint();
}

void InterfaceContentPanel::processorDeleted (Processor*)
{
    // Outside full-expansion mode the view stays until the next preset notification or the panel's
    // end.
    if (! FullInstrumentExpansion::isFullExpansionMode (&controller))
        return;

    content.reset();
    connectedProcessor = nullptr;

    if (refreshButton != nullptr)
        refreshButton->setVisible (true);

    resized();
    repaint();
}

void InterfaceContentPanel::resized()
{
    // The view takes the whole panel; the button keeps its size of 200 x 30 in the middle.
    if (content != nullptr)
        content->setBounds (getLocalBounds());
    else if (refreshButton != nullptr)
        refreshButton->centreWithSize (200, 30);
}

void InterfaceContentPanel::paint (juce::Graphics& g)
{
    // The view covers the panel, so the message is needed only without one.
    if (content != nullptr)
        return;

    g.setFont (juce::Font (14.0f));
    g.setColour (juce::Colours::white);
    g.drawText ("No interface found", getLocalBounds().removeFromTop (40), juce::Justification::centred);
}

// The false keeps the receiving program from moving the files, and the null source lets JUCE take
// the component under the mouse.
void dragFilesOutOfTheWindow (const juce::StringArray& paths, std::function<void()> whenFinished)
{
    // The button may have been released since the script asked.
    if (juce::Desktop::getInstance().getDraggingMouseSource (0) != nullptr)
        juce::DragAndDropContainer::performExternalDragDropOfFiles (paths, false, nullptr, std::move (whenFinished));
}

void registerInterfacePanel (MainController& controller)
{
    controller.getService<PanelRegistry>().add<InterfaceContentPanel> (InterfaceContentPanel::typeId);
    controller.getService<ContentFactories>().dragFilesOut = dragFilesOutOfTheWindow;
}
} // namespace vexa
