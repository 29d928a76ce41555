/*
 * Connects the sampler panels of a layout to one chosen sampler. A change of this panel's content
 * goes out to the panels under the root tile whose processor type is the sampler's, while a preset
 * load notification looks up a sampler in the main synth chain and sets it as this panel's own
 * content. The panel is registered for those notifications from its constructor to its destructor.
 */
#include "ui/panels/modules/GlobalConnectorPanel.h"

#include "core/processors/ScopedTreeLock.h"
#include "core/processors/synths/ModulatorSynthChain.h"
#include "modules/sampler/ModulatorSampler.h"

namespace vexa
{
GlobalConnectorPanel::GlobalConnectorPanel (FloatingTile* parent) : PanelWithProcessorConnection (parent)
{
    getMainController()->getLockFreeDispatcher().addPresetLoadListener (this);
}

GlobalConnectorPanel::~GlobalConnectorPanel()
{
    if (auto* controller = getMainController())
        controller->getLockFreeDispatcher().removePresetLoadListener (this);
}

bool GlobalConnectorPanel::followsWorkspace (const juce::Identifier& processorType) const
{
    // The base is asked about "Skip", the id this panel reports as its own, so its conditions
    // still count; only then is the arriving type compared with the sampler's.
    return PanelWithProcessorConnection::followsWorkspace ("Skip") && processorType == juce::Identifier (ModulatorSampler::typeId);
}

void GlobalConnectorPanel::fillModuleList (juce::StringArray& ids) { addModuleIdsOfType<ModulatorSampler> (ids); }

void GlobalConnectorPanel::contentChanged()
{
    auto* tile = getParentTile();

    if (tile == nullptr)
        return;

    // Another connector reports "Skip" and is passed over, so two of them can't set each other in
    // turn. A panel with index -1 gets 0.
    for (auto* panel : tile->getRootFloatingTile()->collectPanelsOfType<PanelWithProcessorConnection>())
        if (panel != this && panel->getProcessorTypeId() == juce::Identifier (ModulatorSampler::typeId))
            panel->setContentWithUndo (getCurrentProcessor(), std::max (0, panel->getCurrentIndex()));
}

void GlobalConnectorPanel::presetLoadStateChanged (bool)
{
    auto* controller = getMainController();

    if (controller == nullptr)
        return;

    // The first sampler of the tree, found while the tree can't change.
    ModulatorSampler* first = nullptr;
    {
        const ScopedTreeLock lock (*controller->getMainSynthChain());
        first = ProcessorHelpers::getFirstProcessorWithType<ModulatorSampler> (controller->getMainSynthChain());
    }

    // The tree lock is released by now, so the content change runs without holding it.
    if (first != nullptr)
        setContentWithUndo (first, getCurrentIndex());
}
} // namespace vexa
