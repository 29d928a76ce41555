/*
 * Shows a filter effect's response curve in a panel tile and keeps it current by polling. The
 * panel lists the processors of the matching type, then wraps the chosen one in a graph that takes
 * the panel's colours. That graph holds one band and reads the effect's coefficients into it every
 * 50 ms, so nothing has to notify it of a change. It refers to the processor weakly and stops
 * updating once that is gone.
 */
#include "ui/panels/modules/FilterDisplayPanel.h"

#include "core/processors/effects/FilterEffect.h"
#include "core/processors/synths/ModulatorSynthChain.h"
#include "ui/widgets/displays/FilterGraph.h"

namespace vexa
{
namespace
{
/** One band, read from the effect's current coefficients. */
class FilterEffectGraph final : public FilterGraph, private juce::Timer
{
public:
    explicit FilterEffectGraph (Processor& filter) : processor (&filter)
    {
        // The band has to exist before the callback writes to index 0. The direct call gives the
        // curve its shape before the timer first fires.
        addButterworthBand (0);
        timerCallback();
        startTimer (50);
    }

private:
    void timerCallback() override
    {
        auto* effect = dynamic_cast<FilterEffect*> (processor.get());

        // Also null once the processor is deleted, in which case the last curve stays.
        if (effect == nullptr)
            return;

        const auto sampleRate = processor->getSampleRate() > 0.0 ? processor->getSampleRate() : 44100.0;
        setCoefficients (0, sampleRate, { effect->getCurrentCoefficients(), 1 });
    }

    juce::WeakReference<Processor> processor;
};
} // namespace

FilterDisplayPanel::FilterDisplayPanel (FloatingTile* parent) : PanelWithProcessorConnection (parent)
{
    const FilterGraph defaults;

    for (const auto& [panelColour, graphColour] : { std::pair (PanelColour::bgColour, FilterGraph::backgroundColourId),
                                                    { PanelColour::itemColour1, FilterGraph::lineColourId },
                                                    { PanelColour::itemColour2, FilterGraph::fillColourId },
                                                    { PanelColour::textColour, FilterGraph::textColourId } })
        setDefaultPanelColour (panelColour, defaults.findColour (graphColour));
}

void FilterDisplayPanel::fillModuleList (juce::StringArray& ids)
{
    // Asking for the base class yields ids of all kinds of processor, so the type id narrows them
    // down.
    if (auto* controller = getMainController())
        for (const auto& id : ProcessorHelpers::getIdsOfType<Processor> (controller->getMainSynthChain()))
            if (auto* p = ProcessorHelpers::findProcessorWithId (controller->getMainSynthChain(), id); p != nullptr && p->getType() == getProcessorTypeId())
                ids.add (id);
}

std::unique_ptr<juce::Component> FilterDisplayPanel::createContentComponent (int)
{
    auto* processor = getCurrentProcessor();

    // A null processor fails this cast as well, so the dereference below is covered.
    if (dynamic_cast<FilterEffect*> (processor) == nullptr)
        return nullptr;

    auto graph = std::make_unique<FilterEffectGraph> (*processor);
    graph->setColour (FilterGraph::backgroundColourId, findPanelColour (PanelColour::bgColour));
    graph->setColour (FilterGraph::lineColourId, findPanelColour (PanelColour::itemColour1));
    graph->setColour (FilterGraph::fillColourId, findPanelColour (PanelColour::itemColour2));
    graph->setColour (FilterGraph::textColourId, findPanelColour (PanelColour::textColour));
    return graph;
}
} // namespace vexa
