/*
 * Times one effect graph in two forms, interpreted from a stored XML tree and compiled as
 * ScriptFx1, at block sizes of 64, 128 and 512. BothForms sets up the two from one list of values
 * and one audio slot, and measureTenSeconds sends the same noise through either. The benchmark
 * does this with and without an impulse response and reports interpreted time over compiled time,
 * so a ratio above 1 means that the compiled form is faster. The plug-in has to exist first, since
 * the holders are built on its controller.
 */
#include "LongestImpulse.h"
#include "frontend/FrontendProcessor.h"
#include "nodes/graph/NetworkHolder.h"
#include "nodes/runtime/OpaqueNode.h"
#include "project/Halvane.h"
#include "project/ScriptFx1.h"
#include "support/Signals.h"
#include "support/TemporaryFolder.h"

#include <benchmark/benchmark.h>

namespace vexa::test
{
namespace
{
constexpr double rate = 44100.0;
constexpr std::array values { 0.31f, 0.59f, 1.0f, 0.73f, 0.11f, 1.0f, 0.0f };

struct Surroundings
{
    TemporaryHome home;
    juce::ScopedJuceInitialiser_GUI messageThread;
};

template <typename Function>
double measureSeconds (Function&& function)
{
    const auto start = juce::Time::getHighResolutionTicks();
    function();
    return juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start);
}

/** The interpreted graph of the stored tree and the compiled class, with the same values and the same response. */
struct BothForms
{
    BothForms (MainController& controller, const juce::AudioBuffer<float>& impulse, int blockSize) : holder (&controller)
    {
        // An empty buffer leaves the slot unloaded, which makes the case without a response.
        if (impulse.getNumSamples() > 0)
            holder.audioFile->loadFromEmbeddedData (impulse, rate);

        const auto file = juce::File (HALVANE_DATA_FOLDER).getChildFile ("script_fx1.xml");
        juce::ValueTree state ("State"), list ("Networks");
        list.addChild (juce::ValueTree::fromXml (file.loadFileAsString()), -1, nullptr);
        state.addChild (list, -1, nullptr);
        holder.restoreNetworks (holder, state);

        network = holder.getActiveNetwork();
        compiled.create<project::ScriptFx1>();

        for (int index = 0; const auto value : values)
        {
            network->getCurrentParameterHandler()->setParameter (index, value);
            // index moves on only in the second call, so both forms get each value at the same
            // position.
            compiled.getParameters()[index++].callback (value);
        }

        network->setNumChannels (2);
        network->prepareToPlay (rate, blockSize);
        // The compiled form reads the slot of the same holder, so one load above serves both; it
        // is attached before prepare().
        compiled.setExternalData (holder.getData (plyx::ExternalData::DataType::AudioFile, 0), 0);
        compiled.prepare ({ .sampleRate = rate, .blockSize = blockSize, .numChannels = 2 });
    }

    NetworkHolderEffect holder;
    nodalis::DspNetwork* network = nullptr;
    nodalis::OpaqueNode compiled;
};

/** Ten seconds of audio through one form, in blocks of the given size. */
template <typename Render>
double measureTenSeconds (int blockSize, Render&& render)
{
    const auto input = makeNoise (2, blockSize, 1, 0.5f);
    auto block = input;

    return measureSeconds (
        [&]
        {
            // Whole blocks only: 441000 / 512 gives 861, slightly under ten seconds, and equally
            // so for both forms.
            for (int i = 0; i < (int) (10.0 * rate) / blockSize; ++i)
            {
                // Rendering overwrites the block, so each pass starts from the input again. The
                // copy is part of the time of either form.
                block.makeCopyOf (input, true);
                render (block);
            }
        });
}

void interpretedAgainstCompiledNetwork (benchmark::State& state)
{
    const Surroundings surroundings;
    const auto plugin = std::make_unique<FrontendProcessor> (project::describeProduct());
    auto& controller = plugin->getMainController();
    const auto blockSize = (int) state.range (0);

    // Without a response the convolution does nearly nothing, so what is left is the graph's own cost.
    BothForms withResponse (controller, *loadLongestImpulse (controller), blockSize), withoutResponse (controller, {}, blockSize);
    std::array<double, 4> seconds {};

    for (auto _ : state)
    {
        // The order fixes what the ratios below read: interpreted and compiled with the response
        // in 0 and 1, then the same pair without it in 2 and 3.
        for (size_t i = 0; auto* forms : { &withResponse, &withoutResponse })
        {
            seconds[i++] += measureTenSeconds (blockSize, [forms] (auto& block) { forms->network->process (block); });
            seconds[i++] += measureTenSeconds (blockSize,
                                               [forms, blockSize] (auto& block) {
                                                   forms->compiled.process ({ { block.getArrayOfWritePointers(), 2 }, blockSize });
                                               });
        }
    }

    state.counters["ratio"] = seconds[0] / seconds[1];
    state.counters["ratio without response"] = seconds[2] / seconds[3];
}

// A fixed count, as a single iteration already renders about forty seconds of audio.
BENCHMARK (interpretedAgainstCompiledNetwork)->Arg (64)->Arg (128)->Arg (512)->Iterations (3);
} // namespace
} // namespace vexa::test
