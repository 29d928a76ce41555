#pragma once

#include "ui/tiles/panels/PanelWithProcessorConnection.h"

namespace vexa
{
/** The "FilterDisplay" panel: the response of a polyphonic filter, following its current setting. */
class FilterDisplayPanel final : public PanelWithProcessorConnection
{
public:
    static constexpr auto typeId = "FilterDisplay";

    /** Without colours of its own it has those of the graph, whose labels would otherwise take the transparent text colour. */
    explicit FilterDisplayPanel (FloatingTile* parent);

    juce::Identifier getPanelTypeId() const override { return typeId; }
    juce::Identifier getProcessorTypeId() const override { return "PolyphonicFilter"; }

protected:
    std::unique_ptr<juce::Component> createContentComponent (int index) override;
    void fillModuleList (juce::StringArray& ids) override;
};
} // namespace vexa
