/*
 * Draws the spectrogram images of an FFT object, or a short notice while its spectrum is disabled.
 * Every paint refreshes the debug object and fetches it again, and draws nothing when there is
 * none.
 */
#include "ui/debugging/FFTDebugComponent.h"

#include "ui/style/Fonts.h"

namespace vexa::ScriptingObjects
{
namespace
{
constexpr int resizerSize = 15;
}

ScriptFFT::FFTDebugComponent::FFTDebugComponent (ScriptFFT& fft, const juce::String& codeExpression,
                                                 ApiProviderBase::Holder* holder, PooledUIUpdater* updater)
    : ComponentForDebugInformation (fft, codeExpression, holder), SimpleTimer (updater)
{
    setName ("FFT Display");
    addAndMakeVisible (resizer);
    setSize (500, 500);
}

void ScriptFFT::FFTDebugComponent::resized()
{
    // Shrinks the corner with a component smaller than 15 pixels, so that it never reaches outside
    // the bounds.
    const auto side = std::min ({ resizerSize, getWidth(), getHeight() });
    resizer.setBounds (getWidth() - side, getHeight() - side, side, side);
}

void ScriptFFT::FFTDebugComponent::paint (juce::Graphics& g)
{
    refreshDebugObject();
    auto* fft = getObject<ScriptFFT>();

    if (fft == nullptr)
        return;

    const auto fill = juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit);

    if (fft->isSpectrumEnabled())
    {
        auto area = getLocalBounds().toFloat();

        // The images are copies that share their pixels, so the object may make new ones while these are drawn.
        if (fft->isInverseEnabled())
        {
            // The upper half is taken off in both branches, so the output keeps its place in the
            // lower half even before there is an input image. At a height of 500 each gets 250.
            if (const auto input = fft->getInputImage(); input.isValid())
                g.drawImage (input, area.removeFromTop (area.getHeight() * 0.5f), fill);
            else
                area.removeFromTop (area.getHeight() * 0.5f);

            if (const auto output = fft->getOutputImage(); output.isValid())
                g.drawImage (output, area, fill);
        }
        else if (const auto input = fft->getInputImage(); input.isValid())
        {
            g.drawImage (input, area, fill);
        }

        // Reached without a valid image as well: the area then stays empty, as the notice below is
        // only for a disabled spectrum.
        return;
    }

    g.setColour (juce::Colours::white.withAlpha (0.7f));
    g.setFont (fonts::regular (14.0f));
    g.drawText ("Spectrum is disabled", getLocalBounds(), juce::Justification::centred, true);
}
} // namespace vexa::ScriptingObjects
