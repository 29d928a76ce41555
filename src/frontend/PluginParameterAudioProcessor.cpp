#include "frontend/PluginParameterAudioProcessor.h"

#include "core/controller/SampleManager.h"
#include "frontend/ScriptedControlAudioParameter.h"

namespace vexa
{
namespace
{
// Networks take a block size of one to mean frame processing, which not every node can do.
constexpr int minPreparedBlockSize = 16;
constexpr size_t midiCapacityBytes = 4096;
} // namespace

PluginParameterAudioProcessor::PluginParameterAudioProcessor (const ProjectInfo& project)
    : AudioProcessor (
        BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo()).withOutput ("Output", juce::AudioChannelSet::stereo())),
      controller (project)
{
    chunkMidi.ensureSize (midiCapacityBytes);
    controller.setHost (this);
    suspendUpdater = std::make_unique<SuspendUpdater> (controller, [this] { return isProcessingSuspended(); });

    for (auto& line : bypassDelays)
        line.setFadeTimeSamples (0);
}

PluginParameterAudioProcessor::~PluginParameterAudioProcessor()
{
    suspendUpdater = nullptr;
    controller.shutDown();
    controller.setHost (nullptr);
}

void PluginParameterAudioProcessor::sendControlValueToHost (const juce::Identifier& controlId, float value)
{
    for (auto* parameter : getParameters())
        if (auto* scripted = dynamic_cast<ScriptedControlAudioParameter*> (parameter); scripted && scripted->getControlId() == controlId)
            scripted->queueValueForHost (value);
}

bool PluginParameterAudioProcessor::isBusesLayoutSupported (const BusesLayout& layout) const
{
    const auto stereo = juce::AudioChannelSet::stereo();
    return layout.getMainInputChannelSet() == stereo && layout.getMainOutputChannelSet() == stereo;
}

void PluginParameterAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // A restore that the host asked for is in force from the first sample.
    restorer.prepare (sampleRate, std::max (samplesPerBlock, minPreparedBlockSize));
    controller.setBufferSpecifications (sampleRate, std::max (samplesPerBlock, minPreparedBlockSize));

    for (auto& line : bypassDelays)
        line.prepare (sampleRate);

    reset();
}

void PluginParameterAudioProcessor::setNonRealtime (bool isNowNonRealtime) noexcept
{
    AudioProcessor::setNonRealtime (isNowNonRealtime);
    controller.getSampleManager().setNonRealtime (isNowNonRealtime);

    // Offline, a gap between blocks is no pause: a restore is heard at its time however long the host takes between them.
    restorer.getHostActivity().setOffline (isNowNonRealtime);
}

void PluginParameterAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    midi.clear();
    wasBypassed = false;

    if (isSuspended() || controller.getMaximumChunkSize() < 1)
        return buffer.clear();

    processInChunks (buffer);
}

void PluginParameterAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Or the tail from before the bypass would be heard after it.
    reset();

    for (int channel = getMainBusNumInputChannels(); channel < buffer.getNumChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());

    // A bypass that begins starts from silence, not from what the lines held at the end of the last one.
    if (! std::exchange (wasBypassed, true))
        for (auto& line : bypassDelays)
            line.clear();

    if (const auto latency = getLatencySamples(); latency > 0)
    {
        for (int channel = 0; channel < std::min (buffer.getNumChannels(), (int) bypassDelays.size()); ++channel)
        {
            auto& line = bypassDelays[(size_t) channel];
            line.setDelayTimeSamples (latency);
            line.processBlock ({ buffer.getWritePointer (channel), (size_t) buffer.getNumSamples() });
        }
    }
}

void PluginParameterAudioProcessor::processInChunks (juce::AudioBuffer<float>& buffer)
{
    const auto chunkSize = controller.getMaximumChunkSize();

    for (int offset = 0; offset < buffer.getNumSamples(); offset += chunkSize)
    {
        const auto length = std::min (chunkSize, buffer.getNumSamples() - offset);
        juce::AudioBuffer<float> chunk (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), offset, length);

        chunkMidi.clear();
        restorer.beginBlock();
        {
            const ChangeStamp::Playing playing (restorer.getStamp());
            const HostActivity::Playing pace (restorer.getHostActivity());
            controller.renderBlock (chunk, chunkMidi, offset);
        }
        restorer.endBlock (length);
    }
}
} // namespace vexa
