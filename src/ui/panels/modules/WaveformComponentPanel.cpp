/*
 * Shows a waveform display for the processor chosen in the panel. The module list offers wavetable
 * synthesisers, but the content needs only the processor's WaveformBroadcaster side, from which it
 * creates a display in the panel's colours.
 */
#include "ui/panels/modules/WaveformComponentPanel.h"

#include "core/processors/synths/ModulatorSynthChain.h"
#include "modules/synths/WavetableSynth.h"
#include "ui/widgets/displays/WaveformComponent.h"

namespace vexa
{
WaveformComponentPanel::WaveformComponentPanel (FloatingTile* parent) : PanelWithProcessorConnection (parent)
{
    setDefaultPanelColour (PanelColour::bgColour, juce::Colours::transparentBlack);
    setDefaultPanelColour (PanelColour::itemColour1, juce::Colours::white);
    setDefaultPanelColour (PanelColour::itemColour2, juce::Colours::white.withAlpha ((juce::uint8) 0x80));
}

void WaveformComponentPanel::fillModuleList (juce::StringArray& ids)
{
    if (auto* controller = getMainController())
        ids.addArray (ProcessorHelpers::getIdsOfType<WavetableSynth> (controller->getMainSynthChain()));
}

std::unique_ptr<juce::Component> WaveformComponentPanel::createContentComponent (int index)
{
    auto* broadcaster = dynamic_cast<WaveformBroadcaster*> (getCurrentProcessor());

    // A processor that broadcasts no waveform, or none at all, gives the panel no content.
    if (broadcaster == nullptr)
        return nullptr;

    // A negative index, as with no choice made, becomes 0.
    auto waveform = std::make_unique<WaveformComponent> (broadcaster, std::max (0, index));
    waveform->setColour (RingBufferComponentBase::backgroundColour, findPanelColour (PanelColour::bgColour));
    waveform->setColour (RingBufferComponentBase::fillColour, findPanelColour (PanelColour::itemColour1));
    waveform->setColour (RingBufferComponentBase::lineColour, findPanelColour (PanelColour::itemColour2));
    // The default background is transparent, so the display counts as opaque only once the panel
    // has a solid colour; otherwise what lies behind must be painted too.
    waveform->setOpaque (findPanelColour (PanelColour::bgColour).isOpaque());
    waveform->repaint();
    return waveform;
}
} // namespace vexa
