#include "ui/panels/modules/AudioAnalyserPanel.h"

#include "core/processors/synths/ModulatorSynthChain.h"
#include "data/ExternalDataHolder.h"
#include "modules/effects/AnalyserEffect.h"
#include "ui/widgets/displays/AnalyserDisplays.h"

namespace vexa
{
namespace
{
/** One view of an analyser effect's display buffer, repainted every 30 ms. */
template <typename Base>
class AnalyserView : public Base, public juce::Component, private juce::Timer
{
public:
    AnalyserView (Processor& analyser, std::array<juce::Colour, 3> panelColours) : effect (&analyser), colours (panelColours)
    {
        if (auto* holder = dynamic_cast<plyx::ExternalDataHolder*> (&analyser))
            this->setEditedObject (holder->getComplexBaseType (plyx::ExternalData::DataType::DisplayBuffer, 0));

        setOpaque (colours[0].isOpaque());
        startTimer (30);
    }

    juce::Colour getColourFor (int colourId) override
    {
        switch (colourId)
        {
            case RingBufferComponentBase::backgroundColour: return colours[0];
            case RingBufferComponentBase::fillColour: return colours[1];
            default: return colours[2];
        }
    }

    void paint (juce::Graphics& g) override
    {
        // The goniometer draws only its axes and dots.
        if constexpr (std::is_same_v<Base, GoniometerBase>)
        {
            this->getMethods().drawAnalyserBackground (g, *this, getLocalBounds().toFloat());
            this->drawGonioMeter (g);
        }
        else if constexpr (std::is_same_v<Base, FFTDisplayBase>)
            this->drawSpectrum (g);
        else
            this->drawWaveform (g);
    }

protected:
    juce::WeakReference<Processor> effect;

private:
    void timerCallback() override { repaint(); }

    const std::array<juce::Colour, 3> colours;
};

/** The spectrum needs the effect's rate, which only the view knows. */
class SpectrumView final : public AnalyserView<FFTDisplayBase>
{
public:
    using AnalyserView::AnalyserView;

    double getSampleRate() const override { return effect != nullptr && effect->getSampleRate() > 0.0 ? effect->getSampleRate() : 44100.0; }
};
} // namespace

AudioAnalyserPanel::AudioAnalyserPanel (FloatingTile* parent) : PanelWithProcessorConnection (parent)
{
    setDefaultPanelColour (PanelColour::bgColour, getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    setDefaultPanelColour (PanelColour::itemColour1, juce::Colour (0xff555555));
    setDefaultPanelColour (PanelColour::itemColour2, juce::Colour (0xff555555));
}

void AudioAnalyserPanel::fillModuleList (juce::StringArray& ids)
{
    if (auto* controller = getMainController())
        ids.addArray (ProcessorHelpers::getIdsOfType<AnalyserEffect> (controller->getMainSynthChain()));
}

std::unique_ptr<juce::Component> AudioAnalyserPanel::createContentComponent (int index)
{
    auto* analyser = dynamic_cast<AnalyserEffect*> (getCurrentProcessor());

    if (analyser == nullptr)
        return nullptr;

    // A view draws with the buffer's property object, and a spectrum can't be drawn from any other kind: each view gives the
    // effect the preview type of its own kind. A new effect's type is none of them, and its views would draw nothing; so the
    // effect saves the kind that was shown last, which gives its views the same kind when it is restored.
    constexpr std::array previewTypes { AnalyserEffect::GoniometerPreview, AnalyserEffect::OscilloscopePreview,
                                        AnalyserEffect::SpectrumPreview };

    if (juce::isPositiveAndBelow (index, (int) previewTypes.size())
        && (int) analyser->getAttribute (AnalyserEffect::PreviewType) != previewTypes[(size_t) index])
        analyser->setAttribute (AnalyserEffect::PreviewType, (float) previewTypes[(size_t) index], juce::sendNotificationAsync);

    const std::array colours { findPanelColour (PanelColour::bgColour), findPanelColour (PanelColour::itemColour1),
                               findPanelColour (PanelColour::itemColour2) };

    switch (index)
    {
        case 0: return std::make_unique<AnalyserView<GoniometerBase>> (*analyser, colours);
        case 1: return std::make_unique<AnalyserView<OscilloscopeBase>> (*analyser, colours);
        case 2: return std::make_unique<SpectrumView> (*analyser, colours);
        default: return nullptr;
    }
}
} // namespace vexa
