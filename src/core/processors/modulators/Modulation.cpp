/*
 * Holds the settings of a modulation and hands its rendered values to a plotter. Setters store
 * into atomics and then broadcast, so the audio thread reads a new value without waiting for
 * listeners. The plotter pointer is the one member guarded by a lock, which the rendering side
 * only tries to take.
 */
#include "core/processors/modulators/Modulation.h"

#include "core/processors/modulators/ModulatorChain.h"

namespace vexa
{
void Modulation::initialiseMode (Mode initialMode)
{
    mode = initialMode;
    // Stored directly, because setIntensity() would make wasIntensitySet() true for a mere
    // default.
    intensity = initialMode == Mode::PitchMode ? 0.0f : 1.0f;
    bipolar = initialMode == Mode::PitchMode || initialMode == Mode::PanMode;

    modeBroadcaster.sendMessage (juce::dontSendNotification, initialMode);
    intensityBroadcaster.sendMessage (juce::dontSendNotification, intensity);
}

void Modulation::setMode (Mode newMode, juce::NotificationType notification)
{
    mode = newMode;
    modeBroadcaster.sendMessage (notification, newMode);
}

void Modulation::setIntensity (float newIntensity)
{
    // Scripts and stored states may give what is not a number, which would spread into every sample modulated.
    if (std::isnan (newIntensity))
        return;

    intensity = newIntensity;
    intensityWasSet = true;
    intensityBroadcaster.sendMessage (juce::sendNotificationAsync, newIntensity);
}

// A pitch intensity of 0.5 octaves shows as 6 semitones, and a pan of 0.5 as 50 percent.
// setIntensityFromSlider() divides by the same factor.
float Modulation::getDisplayFactor() const noexcept { return mode == Mode::PitchMode ? 12.0f : mode == Mode::PanMode ? 100.0f : 1.0f; }

void Modulation::applyModeCombination (Mode combination, float& accumulator, float value) noexcept
{
    // Pitch is multiplied too: octaves add up, but the factors made from them multiply.
    accumulator = combination == Mode::PanMode ? accumulator + value : accumulator * value;
}

void Modulation::setPlotter (Plotter* newPlotter)
{
    auto* processor = getProcessor();

    if (newPlotter != nullptr)
    {
        auto* chain = dynamic_cast<ModulatorChain*> (processor);

        if (chain == nullptr)
            chain = dynamic_cast<ModulatorChain*> (processor->getParentProcessor());

        const auto disconnect = [this, newPlotter, owner = juce::WeakReference<Processor> (processor)]
        {
            // The comparison keeps a late disconnect from removing another plotter that has since
            // taken this one's place.
            if (owner != nullptr && plotter == newPlotter)
                setPlotter (nullptr);
        };

        newPlotter->connected (mode, chain != nullptr ? chain->getTableValueConverter() : nullptr, disconnect);
    }

    const std::scoped_lock guard (plotterLock);
    plotter = newPlotter;
}

void Modulation::pushPlotterValues (const float* values, int startSample, int numSamples)
{
    // If setPlotter() holds the lock, these values are dropped rather than keeping the audio
    // thread waiting. As addValues() runs under the lock, a plotter gets no more values once
    // setPlotter (nullptr) has returned.
    const std::unique_lock guard (plotterLock, std::try_to_lock);

    if (guard.owns_lock() && plotter != nullptr && isPlotted())
        plotter->addValues ({ values + startSample, (size_t) numSamples });
}
} // namespace vexa
