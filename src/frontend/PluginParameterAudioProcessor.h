#pragma once

#include "core/controller/HostLink.h"
#include "core/controller/MainController.h"
#include "dsp/DelayLine.h"
#include "frontend/StateRestorer.h"
#include "frontend/SuspendUpdater.h"

#include <array>

namespace vexa
{
/** A controller as a host sees it: a stereo effect that takes blocks of any length. While bypassed, it delays its input by the
    latency that it reports, so the host's compensation stays in time.
*/
class PluginParameterAudioProcessor : public juce::AudioProcessor, private HostLink
{
public:
    explicit PluginParameterAudioProcessor (const ProjectInfo&);
    ~PluginParameterAudioProcessor() override;

    MainController& getMainController() noexcept { return controller; }
    StateRestorer& getStateRestorer() noexcept { return restorer; }

    /** Processing counts as suspended while the host has suspended it, or has played no block for a while (as
        HostActivity tells, which an offline render never pauses); the interface's timers sleep meanwhile. */
    bool isProcessingSuspended() noexcept { return isSuspended() || restorer.getHostActivity().isPaused(); }
    const SuspendUpdater& getSuspendUpdater() const noexcept { return *suspendUpdater; }

    /** Hands the value to every parameter that stands for that control. Any thread. */
    void sendControlValueToHost (const juce::Identifier& controlId, float value);

    const juce::String getName() const override { return controller.getProjectInfo().productName; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isBusesLayoutSupported (const BusesLayout&) const override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override {}
    void setNonRealtime (bool) noexcept override;

    void reset() override { controller.restartWithNextBlock(); }

    using AudioProcessor::processBlock, AudioProcessor::processBlockBypassed;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;

protected:
    /** Before the controller, so that the tickets of its changes outlive whatever the controller lends them to. */
    StateRestorer restorer;
    MainController controller;

private:
    juce::AudioProcessor* getAudioProcessor() override { return this; }
    void setScriptedPluginParameter (const juce::Identifier& id, float value) override { sendControlValueToHost (id, value); }

    void processInChunks (juce::AudioBuffer<float>&);

    juce::MidiBuffer chunkMidi;
    std::unique_ptr<SuspendUpdater> suspendUpdater;

    std::array<DelayLine, 2> bypassDelays { DelayLine (32768), DelayLine (32768) };
    bool wasBypassed = false;
};
} // namespace vexa
