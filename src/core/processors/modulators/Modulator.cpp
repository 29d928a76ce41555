/*
 * Sets up a modulator's mode and broadcasters, and stores its colour, intensity and polarity.
 * Subclasses call the save and load pairs from their own export and restore.
 */
#include "core/processors/modulators/Modulator.h"

#include "core/controller/MainController.h"

namespace vexa
{
Modulator::Modulator (MainController* controller, const juce::String& initialId, int numVoices, Mode initialMode)
    : Processor (controller, initialId, numVoices)
{
    initialiseMode (initialMode);
    modeBroadcaster.enableLockFreeUpdate (controller->getGlobalUIUpdater());
    intensityBroadcaster.enableLockFreeUpdate (controller->getGlobalUIUpdater());
}

void Modulator::setColour (juce::Colour newColour)
{
    colour = newColour;

    for (int i = 0; i < getNumChildProcessors(); ++i)
        if (auto* child = dynamic_cast<Modulator*> (getChildProcessor (i)))
            child->setColour (colour.withMultipliedAlpha (0.8f));
}

void Modulator::saveIntensity (juce::ValueTree& tree) const { tree.setProperty ("Intensity", getIntensity(), nullptr); }
void Modulator::loadIntensity (const juce::ValueTree& tree) { setIntensity (tree.getProperty ("Intensity", 1.0f)); }

void Modulator::saveBipolar (juce::ValueTree& tree) const
{
    // Gain mode has no use for a polarity, so none is written, and loadBipolar() skips it
    // likewise.
    if (getMode() != Mode::GainMode)
        tree.setProperty ("Bipolar", isBipolar(), nullptr);
}

void Modulator::loadBipolar (const juce::ValueTree& tree)
{
    if (getMode() != Mode::GainMode)
        setIsBipolar (tree.getProperty ("Bipolar", getMode() != Mode::AuxMode));
}
} // namespace vexa
