#include "modules/hardcoded/HardcodedTimeVariantModulator.h"

namespace vexa
{
HardcodedTimeVariantModulator::HardcodedTimeVariantModulator (MainController* controller, const juce::String& initialId, Mode initialMode)
    : HardcodedModule (nullptr, controller, initialId, initialMode)
{
}

void HardcodedTimeVariantModulator::handleVexaEvent (const VexaEvent& event)
{
    if (const NetworkAccess hosted (*this); hosted)
        hosted->handleVexaEvent (event);
}

void HardcodedTimeVariantModulator::calculateBlock (int startSample, int numSamples)
{
    const NetworkAccess hosted (*this);

    // A network of more channels than the one of the values would be handed channels that aren't there.
    const auto isRunning = hosted && hosted->canProcess (1);

    // The memory is shared with the other modulators, so it has to be written in either case.
    const std::array channels { getCalculatedValues() + startSample };
    std::fill_n (channels[0], numSamples, isRunning ? 0.0f : getNeutralValue());

    if (isRunning)
        hosted->process ({ channels, numSamples });

    pushPlotterValues (getCalculatedValues(), startSample, numSamples);
}

float HardcodedTimeVariantModulator::getNeutralValue() const noexcept
{
    if (getMode() == Mode::GainMode || getMode() == Mode::AuxMode)
        return 1.0f;

    return isBipolar() ? 0.5f : 0.0f;
}
} // namespace vexa
