/*
 * Builds a plotter for the connected modulation and gives the modulation a pointer to it, through
 * which the values arrive. Colours travel in two steps: the constructor takes the plotter's
 * defaults as the panel's defaults, and the content is then given whatever the panel finds for
 * each colour.
 */
#include "ui/panels/modules/PlotterPanel.h"

#include "core/processors/modulators/TimeModulation.h"
#include "core/processors/synths/ModulatorSynthChain.h"

namespace vexa
{
PlotterPanel::PlotterPanel (FloatingTile* parent) : PanelWithProcessorConnection (parent)
{
    using Ids = vexa::Plotter::ColourIds;

    // The first pair is spelled out because the element type is deduced from it; the braced pairs
    // that follow can't supply one.
    for (const auto& [panelColour, plotterColour] : { std::pair (PanelColour::bgColour, Ids::backgroundColourId),
                                                      { PanelColour::itemColour1, Ids::pathTopColourId },
                                                      { PanelColour::itemColour2, Ids::pathBottomColourId },
                                                      { PanelColour::textColour, Ids::textColourId } })
        setDefaultPanelColour (panelColour, vexa::Plotter::getDefaultColour (plotterColour));
}

void PlotterPanel::fillModuleList (juce::StringArray& ids)
{
    if (auto* controller = getMainController())
        ids.addArray (ProcessorHelpers::getIdsOfType<TimeModulation> (controller->getMainSynthChain()));
}

std::unique_ptr<juce::Component> PlotterPanel::createContentComponent (int)
{
    auto plotter = std::make_unique<ModulationPlotter> (getMainController()->getGlobalUIUpdater());

    // A processor that is no modulation, or none at all, leaves an unfed plotter in the panel
    // instead of no content.
    if (auto* modulation = dynamic_cast<Modulation*> (getCurrentProcessor()))
    {
        // The modulation gets a bare pointer and no ownership; the disconnect callback that
        // ModulationPlotter keeps in onDestroy is there to end the link.
        modulation->setPlotter (plotter.get());
        plotter->setColour (vexa::Plotter::backgroundColourId, findPanelColour (PanelColour::bgColour));
        plotter->setColour (vexa::Plotter::pathTopColourId, findPanelColour (PanelColour::itemColour1));
        plotter->setColour (vexa::Plotter::pathBottomColourId, findPanelColour (PanelColour::itemColour2));
        plotter->setColour (0x10, findPanelColour (PanelColour::itemColour3));
        plotter->setColour (vexa::Plotter::textColourId, findPanelColour (PanelColour::textColour));
        plotter->setFont (getFont());
    }

    return plotter;
}
} // namespace vexa
