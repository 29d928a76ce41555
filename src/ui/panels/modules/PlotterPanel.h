#pragma once

#include "ui/tiles/panels/PanelWithProcessorConnection.h"

namespace vexa
{
/** The "Plotter" panel: the output of a time-variant modulator, scrolling. */
class PlotterPanel final : public PanelWithProcessorConnection
{
public:
    static constexpr auto typeId = "Plotter";

    explicit PlotterPanel (FloatingTile* parent) : PanelWithProcessorConnection (parent) {}

    juce::Identifier getPanelTypeId() const override { return typeId; }
    juce::Identifier getProcessorTypeId() const override { return "LFO"; }

protected:
    std::unique_ptr<juce::Component> createContentComponent (int index) override;
    void fillModuleList (juce::StringArray& ids) override;
};
} // namespace vexa
