/*
 * Runs a neural network on each sample, addressing a separate model for each channel of each
 * voice. connectToRuntimeTarget() chooses the network and then calls prepare(), which clones an
 * instance from it and gives each voice the index of its first model. process() and processFrame()
 * add the channel to that index, and do nothing unless isReady() finds the expected number of
 * models.
 */
#include "nodes/library/math/Neural.h"

#include "nodes/runtime/properties/PropertyIds.h"

namespace nodalis::math
{
template <int NumVoices>
neural<NumVoices>::neural() : polyphonic_base ("neural"), flags_base ("neural", { PropertyIds::IsFixRuntimeTarget })
{
}

template <int NumVoices>
neural<NumVoices>::~neural() = default;

template <int NumVoices>
void neural<NumVoices>::connectToRuntimeTarget (bool connect, const vexa::runtime_target::connection& c)
{
    if (c.sourceType() != neuralType)
        return;

    if (connect)
    {
        // Offering the connected source again ends here, before the prepare below, so the running
        // instance and its state are kept.
        if (c.sourceHash() == connected.sourceHash() || c.sourceHash() != wantedHash)
            return;

        if (connected.source != nullptr && connected.disconnect != nullptr)
            connected.disconnect (connected.source, this);

        // Cleared before the new source is asked, so that a refused connect leaves no link to the
        // old one.
        connected = {};

        if (c.connect == nullptr || c.connect (c.source, this))
            connected = c;
    }
    else
    {
        // A disconnect offers the source that is connected, so it is matched by that and not by the wanted index.
        if (c.source != connected.source)
            return;

        if (c.disconnect == nullptr || c.disconnect (c.source, this))
            connected = {};
    }

    // Uses the last conditions that prepare() accepted, so a network arriving later gets its
    // instance without waiting for the next prepare.
    prepare (lastSpecs);
}

template <int NumVoices>
int neural<NumVoices>::getNumModelsNeeded() const noexcept
{
    const auto* network = static_cast<vexa::NeuralNetwork*> (connected.source);
    // For stereo this is 2 a voice, or 1 with a shared model. isReady() still expects 2 a voice,
    // so the shared case does not run on stereo.
    const auto perVoice = network != nullptr && network->singleModel != 0 ? 1 : lastSpecs.numChannels;
    return perVoice * NumVoices;
}

template <int NumVoices>
void neural<NumVoices>::prepare (const PrepareSpecs& specs)
{
    if (specs.numChannels <= 0 || specs.sampleRate <= 0.0 || specs.blockSize <= 0)
        return;

    // Stored before the clone, because getNumModelsNeeded() reads the channel count from it.
    lastSpecs = specs;

    // Without a network the instance it has stays.
    if (auto* network = static_cast<vexa::NeuralNetwork*> (connected.source))
        instance = network->clone (getNumModelsNeeded());

    // Each voice starts at its own models: voice v at v times the channel count. Without a handler, a loop visits all.
    firstModel.prepare ({});

    // In stereo the voices start at models 0, 2, 4 and so on.
    for (int voice = 0; auto& first : firstModel)
        first = (voice++) * specs.numChannels;

    // Only after the loop do the real specs go in, so that firstModel.get() finds the index of the
    // current voice.
    firstModel.prepare (specs);
    reset();
}

template <int NumVoices>
void neural<NumVoices>::reset() noexcept
{
    if (instance == nullptr)
        return;

    for (auto& first : firstModel)
        for (int c = 0; c < lastSpecs.numChannels; ++c)
            instance->reset (first + c);
}

template <int NumVoices>
bool neural<NumVoices>::isReady (int numChannels) const noexcept
{
    return instance != nullptr && instance->getNumModels() == numChannels * NumVoices;
}

template <int NumVoices>
void neural<NumVoices>::process (const ProcessDataDyn& block) noexcept
{
    if (! isReady (lastSpecs.numChannels))
        return;

    const auto first = firstModel.get();

    // In stereo, voice 1 uses model 2 for the left channel and 3 for the right. Each channel runs
    // in time order, as a model may carry state between samples.
    for (int c = 0; c < block.getNumChannels(); ++c)
        for (auto& sample : block[c])
            instance->processSample (first + c, sample);
}

template <int NumVoices>
void neural<NumVoices>::processFrame (Frame frame) noexcept
{
    if (! isReady (lastSpecs.numChannels))
        return;

    const auto first = firstModel.get();

    for (size_t c = 0; c < frame.size(); ++c)
        instance->processSample (first + (int) c, frame[c]);
}

template class neural<1>;
template class neural<numPolyphonicVoices>;
} // namespace nodalis::math
