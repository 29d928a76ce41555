/*
 * Takes blocks from the host to the chain and keeps the settings they are rendered with. The setup
 * functions store the host's values and derive the processing rate, size and oversampling factor,
 * which the render functions then read. Atomics carry single values between threads; the buffers
 * and the oversampler are exchanged under the audio lock, and outgoing MIDI has a lock of its own.
 */
#pragma once

#include "base/events/EventIdHandler.h"
#include "core/controller/MainController.h"

#include <juce_dsp/juce_dsp.h>

namespace vexa
{
/** The controller's audio path: the buffer specifications, and each block's way through the master chain. */
class MainController::BlockRenderer
{
public:
    explicit BlockRenderer (MainController&);

    void setBufferSpecifications (double sampleRate, int samplesPerBlock);
    void setMaximumBufferSize (int);
    bool setMinimumSampleRate (double);
    void resizeMultiChannelBuffer (int numChannels);

    void renderBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&, int chunkOffset);
    void sendToMidiOut (const VexaEvent&) noexcept;

private:
    friend class MainController;
    using Oversampler = juce::dsp::Oversampling<float>;
    class ScopedPause;

    int getWantedOversamplingFactor() const noexcept;
    void refreshOversampling();
    bool isOversamplerStale() const noexcept;
    std::unique_ptr<Oversampler> createOversampler (int factor, int numChannels) const;

    bool canRender (int numSamples, bool isOffline) const noexcept;
    void renderLocked (juce::AudioBuffer<float>&, juce::MidiBuffer&, int chunkOffset, bool isOffline);
    void collectEvents (const juce::MidiBuffer&, bool isOffline);
    void renderMultiChannel (juce::AudioBuffer<float>&);
    void renderChain (juce::AudioBuffer<float>&);
    void updateCpuUsage (juce::int64 startTicks) noexcept;
    void advanceUptime (int numSamples) noexcept;
    void writeMidiOutput (juce::MidiBuffer&, int numSamples);

    MainController& controller;

    // A negative processing rate or size means that nothing has been prepared yet.
    std::atomic<double> hostSampleRate { 0.0 }, minimumSampleRate { 0.0 }, processingSampleRate { -1.0 }, uptime { 0.0 };
    std::atomic<int> hostBufferSize { 0 }, maximumBufferSize { 512 }, processingBufferSize { -1 }, currentBufferSize { 0 };
    // The first two describe the current oversampler and the third the chain's buffer. A mismatch
    // between them is what makes the oversampler stale.
    std::atomic<int> oversamplingFactor { 1 }, numOversampledChannels { 0 }, numChainChannels { 2 }, numPauses { 0 };
    std::atomic<float> cpuUsage { 0.0f };
    std::atomic<bool> allNotesOffPending { false }, restartPending { false }, midiInputFlag { false };
    std::atomic<juce::Thread::ThreadID> renderingThread { nullptr };

    // Under the audio lock.
    VexaEventBuffer masterEvents;
    // Works on the events declared above it, which therefore have to be constructed first.
    EventIdHandler eventIdHandler { masterEvents };
    juce::AudioBuffer<float> multiChannelBuffer;
    // Null while the factor is 1.
    std::unique_ptr<Oversampler> oversampler;

    // Separate from the audio lock, so that queuing an event doesn't have to wait for a whole
    // block.
    SpinLock midiOutputLock;
    VexaEventBuffer midiOutput;
};
} // namespace vexa
