#pragma once

#include "ui/tiles/panels/PanelWithProcessorConnection.h"

namespace vexa
{
/** The "Waveform" panel: the table that a wavetable synthesiser plays, as its waveform display draws it. */
class WaveformComponentPanel final : public PanelWithProcessorConnection
{
public:
    static constexpr auto typeId = "Waveform";

    explicit WaveformComponentPanel (FloatingTile* parent);

    juce::Identifier getPanelTypeId() const override { return typeId; }
    juce::Identifier getProcessorTypeId() const override { return "WavetableSynth"; }

protected:
    std::unique_ptr<juce::Component> createContentComponent (int index) override;
    void fillModuleList (juce::StringArray& ids) override;
};
} // namespace vexa
