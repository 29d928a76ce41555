#pragma once

#include "core/processors/modulators/Modulation.h"
#include "ui/tiles/panels/PanelWithProcessorConnection.h"
#include "ui/widgets/displays/Plotter.h"

namespace vexa
{
/** A plotter that a modulation feeds: it takes the modulation's mode and value texts when it is connected. */
class ModulationPlotter final : public Plotter, public Modulation::Plotter
{
public:
    using vexa::Plotter::Plotter;

    void connected (Modulation::Mode mode, Modulation::ValueTextConverter converter, std::function<void()> disconnect) override
    {
        setMode (mode == ModulationMode::PitchMode ? Mode::Pitch : mode == ModulationMode::PanMode ? Mode::Pan : Mode::Gain);
        setValueToText (std::move (converter));
        onDestroy = [disconnect] (vexa::Plotter*) { disconnect(); };
    }

    void addValues (std::span<const float> values) override { vexa::Plotter::addValues (values.data(), 0, (int) values.size()); }
};

/** The "Plotter" panel: the output of a time-variant modulator, scrolling. */
class PlotterPanel final : public PanelWithProcessorConnection
{
public:
    static constexpr auto typeId = "Plotter";

    /** Without colours of its own it has those of the plotter, which would otherwise take colours that are all transparent. */
    explicit PlotterPanel (FloatingTile* parent);

    juce::Identifier getPanelTypeId() const override { return typeId; }
    juce::Identifier getProcessorTypeId() const override { return "LFO"; }

protected:
    std::unique_ptr<juce::Component> createContentComponent (int index) override;
    void fillModuleList (juce::StringArray& ids) override;
};
} // namespace vexa
