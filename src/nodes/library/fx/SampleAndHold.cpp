/*
 * Repeats a captured frame for a number of samples, with the held values, the countdown and the
 * counter kept per voice. A voice captures when its countdown is 0 and otherwise writes out what
 * it holds. process fills a block at once if the hold outlasts it, and otherwise goes through the
 * voice frame by frame.
 */
#include "nodes/library/fx/SampleAndHold.h"

namespace nodalis::fx
{
template <int NumVoices>
void sampleandhold<NumVoices>::setCounter (double samples) noexcept
{
    // The nearest whole number, a half going to the even one.
    const auto counter = std::isnan (samples) ? 1 : (int) std::nearbyint (juce::jlimit (1.0, 44100.0, samples));

    // A hold under way keeps its length; the new counter applies from the next capture.
    for (auto& voice : voices)
        voice.counter = counter;
}

template <int NumVoices>
void sampleandhold<NumVoices>::reset() noexcept
{
    for (auto& voice : voices)
    {
        voice.held.fill (0.0f);
        voice.countdown = 0;
    }
}

template <int NumVoices>
void sampleandhold<NumVoices>::Voice::processFrame (Frame frame) noexcept
{
    const auto numChannels = std::min (frame.size(), held.size());

    if (countdown > 0)
    {
        std::copy_n (held.begin(), numChannels, frame.begin());
        --countdown;
    }
    else
    {
        // The captured frame itself goes out as it came. With a counter of 3, frame 1 is captured,
        // frames 2 to 4 repeat it and frame 5 is captured.
        std::copy_n (frame.begin(), numChannels, held.begin());
        countdown = counter;
    }
}

template <int NumVoices>
void sampleandhold<NumVoices>::process (const ProcessDataDyn& block) noexcept
{
    auto& voice = voices.get();
    const auto numChannels = std::min (block.getNumChannels(), maxNumChannels);

    // With 100 left and a block of 64, the block is filled and 36 remain.
    if (voice.countdown > block.numSamples)
    {
        for (int c = 0; c < numChannels; ++c)
            juce::FloatVectorOperations::fill (block.channels[(size_t) c], voice.held[(size_t) c], block.numSamples);

        voice.countdown -= block.numSamples;
        return;
    }

    // The countdown does not move for a block that passes here.
    if (numChannels != 1 && numChannels != 2)
        return;

    for (int i = 0; i < block.numSamples; ++i)
    {
        std::array<float, 2> frame {};

        for (int c = 0; c < numChannels; ++c)
            frame[(size_t) c] = block.channels[(size_t) c][i];

        voice.processFrame ({ frame.data(), (size_t) numChannels });

        for (int c = 0; c < numChannels; ++c)
            block.channels[(size_t) c][i] = frame[(size_t) c];
    }
}

template <int NumVoices>
void sampleandhold<NumVoices>::processFrame (Frame frame) noexcept
{
    voices.get().processFrame (frame);
}

template class sampleandhold<1>;
template class sampleandhold<numPolyphonicVoices>;
} // namespace nodalis::fx
