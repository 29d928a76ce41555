#include "modules/effects/RouteEffect.h"

namespace vexa
{
RouteEffect::RouteEffect (MainController* controller, const juce::String& initialId) : MasterEffectProcessor (controller, initialId)
{
    // Any number of sends, where a master effect keeps a stereo pair: under the pair's rules a third send would take the
    // place of another, and taking out the last sends would leave a channel sent onto itself, so that none could be cleared.
    getMatrix().setNumAllowedConnections (MatrixData::maxNumChannels);
    finaliseModChains();
}

void RouteEffect::renderWholeBuffer (juce::AudioSampleBuffer& buffer)
{
    auto& matrix = getMatrix();
    const auto numChannels = std::min (buffer.getNumChannels(), MatrixData::maxNumChannels);
    const auto numSamples = buffer.getNumSamples();

    const auto measure = [&] (bool isSource)
    {
        if (! matrix.isMeteringActive())
            return;

        std::array<float, MatrixData::maxNumChannels> peaks {};

        for (int c = 0; c < numChannels; ++c)
        {
            const auto isRouted = (isSource ? matrix.getSendForSourceChannel (c) : c) >= 0;
            peaks[(size_t) c] = isRouted && ! buffer.hasBeenCleared() ? buffer.getMagnitude (c, 0, numSamples) : 0.0f;
        }

        matrix.setGainValues (peaks, isSource);
    };

    measure (true);

    // By the sends, and none to the channel itself: the main connections of a default matrix, 0 to 0 and 1 to 1, would
    // each add a channel onto itself and double it.
    for (int source = 0; source < std::min (numChannels, matrix.getNumSourceChannels()); ++source)
        if (const auto destination = matrix.getSendForSourceChannel (source);
            destination != source && juce::isPositiveAndBelow (destination, std::min (numChannels, matrix.getNumDestinationChannels())))
            buffer.addFrom (destination, 0, buffer, source, 0, numSamples);

    measure (false);
}
} // namespace vexa
