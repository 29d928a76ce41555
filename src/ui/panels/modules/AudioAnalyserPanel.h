#pragma once

#include "ui/tiles/panels/PanelWithProcessorConnection.h"

namespace vexa
{
/** The "AudioAnalyser" panel: an analyser effect's signal as a goniometer, an oscilloscope or a spectrum. */
class AudioAnalyserPanel final : public PanelWithProcessorConnection
{
public:
    static constexpr auto typeId = "AudioAnalyser";

    /** Without colours of its own it shows grey on the look-and-feel's background. */
    explicit AudioAnalyserPanel (FloatingTile* parent);

    juce::Identifier getPanelTypeId() const override { return typeId; }
    juce::Identifier getProcessorTypeId() const override { return "Analyser"; }
    bool hasSubIndex() const override { return true; }

protected:
    std::unique_ptr<juce::Component> createContentComponent (int index) override;
    void fillModuleList (juce::StringArray& ids) override;
    void fillIndexList (juce::StringArray& names) override { names = { "Goniometer", "Oscilloscope", "Spectral Analyser" }; }
};
} // namespace vexa
