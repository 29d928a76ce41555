/*
 * Renders audio blocks through the master chain and sets the rate, block size and oversampling it
 * runs at. A block enters at renderBlock(), which applies the kill state, tries the audio lock and
 * falls back to silence if the lock or the checks in canRender() fail. Under the lock the events
 * are gathered, the transport advances, the chain renders and the outgoing MIDI is written.
 * Reconfiguration turns blocks away with a pause counter, swaps its new objects in under the audio
 * lock and then prepares the chain. A changed minimum rate or channel count leads back to it
 * through a deferred job.
 */
#include "core/controller/BlockRenderer.h"

#include "base/platform/DeviceSimulator.h"
#include "core/controller/CodeHandler.h"
#include "core/controller/CustomKeyboardState.h"
#include "core/controller/HostLink.h"
#include "core/controller/PluginBypassHandler.h"
#include "core/controller/PreviewPlayer.h"
#include "core/controller/SampleManager.h"
#include "core/controller/settings/AudioProcessorDriver.h"
#include "core/processors/ScopedTreeLock.h"
#include "core/processors/synths/ModulatorSynthChain.h"
#include "core/services/log/DebugLogger.h"

namespace vexa
{
namespace
{
using KillState = MainController::KillStateHandler::State;

// A power of two, so that a ratio clamped to it can't be rounded up beyond it in
// getWantedOversamplingFactor().
constexpr int maxOversamplingFactor = 8;
constexpr int maxMobileBufferSize = 1024;
// Applied once per rendered block: a peak takes about 69 blocks to fall to half.
constexpr float cpuPeakDecay = 0.99f;
} // namespace

/** Turns blocks away for a scope. Unlike the audio lock, it leaves the modules free to take the other locks in order. */
class MainController::BlockRenderer::ScopedPause
{
public:
    explicit ScopedPause (BlockRenderer& owner) : renderer (owner)
    {
        // canRender() reads the counter under this same lock. Once the constructor is through, no
        // block is still running on the old state, and later ones are refused until the pause
        // ends.
        const juce::ScopedLock waitForRunningBlock (renderer.controller.getLock());
        // A counter and not a flag, so that overlapping pauses end with the last of them.
        ++renderer.numPauses;
    }

    ~ScopedPause() { --renderer.numPauses; }

private:
    BlockRenderer& renderer;

    JUCE_DECLARE_NON_COPYABLE (ScopedPause)
};

MainController::BlockRenderer::BlockRenderer (MainController& owner) : controller (owner) {}

//==============================================================================
void MainController::BlockRenderer::setBufferSpecifications (double sampleRate, int samplesPerBlock)
{
    auto* chain = controller.getMainSynthChain();

    // The negated comparison turns NaN away too. The deferred and repeated calls pass the stored
    // host values, which are 0 until the host has given its own.
    if (! (sampleRate > 0.0) || samplesPerBlock < 1 || chain == nullptr)
        return;

    // Lasts to the end of the function, so that no block meets a new oversampler with an old
    // multi-channel buffer, or a chain that is still being prepared.
    const ScopedPause pause (*this);
    // Stored first, because the factor below is derived from the host rate and the oversampler is
    // sized by the host buffer size.
    hostSampleRate = sampleRate;
    hostBufferSize = samplesPerBlock;

    const auto factor = getWantedOversamplingFactor();
    const auto numChannels = chain->getMatrix().getNumSourceChannels();
    const auto newRate = sampleRate * factor;
    // With a minimum rate of 96000, a host at 48000 and 1024 samples and the limit at 512, the
    // factor is 2, the rate 96000 and the size 512 * 2 = 1024. canRender() then accepts up to 1024
    // / 2 = 512 host samples.
    auto newSize = std::min (samplesPerBlock, maximumBufferSize.load()) * factor;

    // The cap applies to the oversampled size: at factor 4 it leaves 1024 / 4 = 256 host samples
    // for a block.
    if (DeviceSimulator::isMobilePlugin())
        newSize = std::min (newSize, maxMobileBufferSize);

    // Compared here, while the members still hold the previous values.
    const auto hasChanged = newRate != processingSampleRate || newSize != processingBufferSize;
    // Built before the audio lock is taken, because it allocates and sets up filters.
    auto replacement = createOversampler (factor, std::max (2, numChannels));

    {
        const LockHelpers::ScopedTypeLock lock (&controller, LockHelpers::Type::AudioLock);
        // The old oversampler ends up in the local variable, and is freed after the audio lock has
        // been released.
        oversampler.swap (replacement);
        oversamplingFactor = factor;
        numOversampledChannels = std::max (2, numChannels);
        processingSampleRate = newRate;
        processingBufferSize = newSize;
        controller.getInternalClock().prepareToPlay (newRate);
    }

    // Needs the processing size that was stored above. Factor and channel count now agree with the
    // oversampler, so the refresh at its end finds nothing stale and posts no further job, unless
    // the minimum rate has changed in the meantime.
    resizeMultiChannelBuffer (numChannels);
    chain->getMatrix().setNumDestinationChannels (2);
    controller.getSpecBroadcaster().sendMessage (juce::sendNotificationAsync, newRate, newSize);
    chain->prepareToPlay (newRate, newSize);

    {
        const ScopedTreeLock lock (&controller, true);
        chain->setIsOnAir (true);
    }

    if (hasChanged)
    {
        const auto text = "New Buffer Specifications: Samplerate: " + juce::String (newRate) + ", Buffersize: " + juce::String (newSize);
        controller.getConsoleHandler().writeToConsole (text, CodeHandler::Level::Information, chain);
    }
}

void MainController::BlockRenderer::setMaximumBufferSize (int size)
{
    size = std::clamp (size, 16, 512);

    // Before the host has given its specifications this call returns early, and the new limit
    // takes effect with the first valid ones.
    if (maximumBufferSize.exchange (size) != size)
        setBufferSpecifications (hostSampleRate, hostBufferSize);
}

// Returns whether the new minimum calls for another factor. The rebuild itself is a deferred job.
bool MainController::BlockRenderer::setMinimumSampleRate (double sampleRate)
{
    // Values below 1, and NaN, become 1, which leaves the factor at 1 for ordinary host rates.
    minimumSampleRate = sampleRate >= 1.0 ? std::min (sampleRate, 384000.0) : 1.0;
    // The size is tested first: while it is negative the host rate may still be 0, and must not be
    // divided by. The answer is worked out before the refresh, whose job changes the factor it is
    // compared with.
    const auto changes = processingBufferSize >= 0 && getWantedOversamplingFactor() != oversamplingFactor;
    refreshOversampling();
    return changes;
}

void MainController::BlockRenderer::resizeMultiChannelBuffer (int numChannels)
{
    // Nothing is lost by leaving here: setBufferSpecifications() calls this again with the channel
    // count of the matrix.
    if (processingBufferSize < 0)
        return;

    // Allocated outside the audio lock. The swap leaves the old buffer in this variable, so that
    // it is freed outside the lock as well.
    juce::AudioBuffer<float> replacement (numChannels, processingBufferSize);

    {
        const LockHelpers::ScopedTypeLock lock (&controller, LockHelpers::Type::AudioLock);
        std::swap (multiChannelBuffer, replacement);
        numChainChannels = numChannels;
    }

    // An oversampler in use is built for a fixed number of channels, so another count can make it
    // stale.
    refreshOversampling();
}

// A minimum of 144000 with a host at 48000 gives a ratio of 3, which is rounded up to the factor
// 4. A ratio below 1 gives 1, so a host that is fast enough isn't oversampled.
int MainController::BlockRenderer::getWantedOversamplingFactor() const noexcept
{
    const auto ratio = std::clamp (minimumSampleRate / hostSampleRate, 1.0, (double) maxOversamplingFactor);
    return juce::nextPowerOfTwo ((int) ratio);
}

bool MainController::BlockRenderer::isOversamplerStale() const noexcept
{
    // At factor 1 there is no oversampler, and the channel count doesn't matter. The lower bound
    // of 2 has to match the one used when the oversampler is created, or a mono chain would look
    // stale for ever.
    const auto hasWrongChannels = oversamplingFactor > 1 && numOversampledChannels != std::max (2, numChainChannels.load());
    return hasWrongChannels || getWantedOversamplingFactor() != oversamplingFactor;
}

void MainController::BlockRenderer::refreshOversampling()
{
    if (processingBufferSize < 0 || ! isOversamplerStale())
        return;

    // The job reads the host values when it runs, so it also takes in a change made after it was
    // posted.
    const auto rebuild = [this] (Processor*)
    {
        // The next block that renders starts with an all-notes-off, which ends the notes held
        // across the rebuild.
        allNotesOffPending = true;
        setBufferSpecifications (hostSampleRate, hostBufferSize);
        return SafeFunctionCall::Status::OK;
    };

    controller.getKillStateHandler().deferToThread (controller.getMainSynthChain(), rebuild, TargetThread::SampleLoadingThread);
}

auto MainController::BlockRenderer::createOversampler (int factor, int numChannels) const -> std::unique_ptr<Oversampler>
{
    // renderChain() takes null as the sign to render without oversampling.
    if (factor == 1)
        return nullptr;

    // Each stage doubles the rate, so the number of stages is the exponent: factor 8 has three
    // trailing zero bits and needs three stages.
    const auto numStages = (size_t) std::countr_zero ((unsigned) factor);
    auto created = std::make_unique<Oversampler> ((size_t) numChannels, numStages, Oversampler::filterHalfBandPolyphaseIIR);
    // In samples at the host's rate, since that is what goes into processSamplesUp().
    created->initProcessing ((size_t) hostBufferSize.load());
    return created;
}

//==============================================================================
void MainController::BlockRenderer::renderBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, int chunkOffset)
{
    const auto numSamples = buffer.getNumSamples();
    auto& killState = controller.getKillStateHandler();
    const auto isOffline = killState.isOfflineRenderThread();

    controller.getPluginBypassHandler().blockArrived (juce::Time::getMillisecondCounter());

    // An empty block must not use up a fade.
    if (numSamples == 0)
    {
        midi.clear();
        return;
    }

    const DebugLogger::ScopedPerformanceCheck timing (controller.getMainSynthChain(), LogLocation::MainRenderCallback);
    const juce::ScopedNoDenormals noDenormals;

    if (auto* logger = DebugLogger::findActive (controller))
    {
        logger->checkAudioSettings (hostSampleRate, numSamples);
        logger->checkAudioLock (controller.getLock());
    }

    // An offline render is the very reason why the host's audio is suspended.
    switch (isOffline ? KillState::Running : killState.handleKillState())
    {
        case KillState::FadingOut: buffer.applyGainRamp (0, numSamples, 1.0f, 0.0f); break;
        case KillState::FadingIn: buffer.applyGainRamp (0, numSamples, 0.0f, 1.0f); break;
        case KillState::Suspended: buffer.clear(); return;
        default: break;
    }

    // The listeners hear of a new size before the block is rendered with it, and of an unchanged
    // one not at all.
    if (currentBufferSize.exchange (numSamples) != numSamples)
        controller.getBlockSizeBroadcaster().sendMessage (juce::sendNotificationSync, numSamples);

    // The lock is tried and not waited for, so a reconfiguration that holds it costs a silent
    // block instead of a stalled audio thread. canRender() is evaluated after the lock has been
    // won.
    if (const juce::ScopedTryLock lock (controller.getLock()); lock.isLocked() && canRender (numSamples, isOffline))
    {
        renderLocked (buffer, midi, chunkOffset, isOffline);
    }
    else
    {
        cpuUsage = 0.0f;
        buffer.clear();
        midi.clear();
    }

    // A block that was turned away for the lock or the checks counts as well, so the uptime keeps
    // pace with the host.
    advanceUptime (numSamples);
}

bool MainController::BlockRenderer::canRender (int numSamples, bool isOffline) const noexcept
{
    // The state is read again under the lock, because a thread that has given up waiting sets it too.
    const auto isSuspended = ! isOffline && controller.getKillStateHandler().getState() == KillState::Suspended;
    // The block is in host samples and the processing size in oversampled ones, hence the
    // division. Before the first preparation the size is -1, which refuses the block whatever its
    // length.
    return ! isSuspended && numPauses == 0 && ! controller.isShuttingDown() && numSamples <= processingBufferSize / oversamplingFactor;
}

void MainController::BlockRenderer::renderLocked (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, int chunkOffset, bool isOffline)
{
    const auto numSamples = buffer.getNumSamples();
    const auto startTicks = juce::Time::getHighResolutionTicks();
    // The previous value is put back at the end, and not null, so that a render inside another one
    // leaves the outer thread's mark in place.
    const auto outerThread = renderingThread.exchange (juce::Thread::getCurrentThreadId());

    // Here, where the block holds the audio lock: the modules are told under it, and at the start of the block, before
    // the lock was tried, the audio thread would wait there for a reconfiguration to end.
    controller.getSampleManager().handleNonRealtimeState();
    collectEvents (midi, isOffline);

    // Taken and cleared in one step, and under the lock: a request made while blocks are refused
    // waits for the first one that renders.
    if (restartPending.exchange (false))
        controller.getMainSynthChain()->resetAllVoices();

    // The sample count is the oversampled one, in line with the rate for which the internal clock
    // was prepared.
    controller.advanceTransport ({ .playHead = controller.getHost().getHostPlayHead(),
                                   .numSamples = numSamples * oversamplingFactor,
                                   .chunkOffset = chunkOffset,
                                   .hostSampleRate = hostSampleRate,
                                   .bpmOverride = controller.getSettingManager().globalBPM,
                                   .isOffline = isOffline });

    if (multiChannelBuffer.getNumChannels() > 2)
        renderMultiChannel (buffer);
    else
        renderChain (buffer);

    // Mixed in after the chain and at the host's rate, so it passes through neither the effects
    // nor the oversampler.
    if (! isOffline)
        controller.getPreviewPlayer().addToOutput (buffer, hostSampleRate);

    updateCpuUsage (startTicks);
    // Has to follow collectEvents(), because it empties the buffer that brought the input in order
    // to reuse it for the output.
    writeMidiOutput (midi, numSamples);
    renderingThread = outerThread;
}

void MainController::BlockRenderer::collectEvents (const juce::MidiBuffer& midi, bool isOffline)
{
    masterEvents.clear();

    // Added first and at time 0, so that it doesn't cut off the notes that arrive with this block.
    if (allNotesOffPending.exchange (false))
        masterEvents.addEvent (VexaEvent (VexaEvent::Type::AllNotesOff, 0, 0));

    // An effect takes no MIDI from its host.
    if (isOffline)
    {
        for (const auto metadata : midi)
        {
            VexaEvent event (metadata.getMessage());
            event.setTimestamp (metadata.samplePosition);

            if (! event.isEmpty())
                masterEvents.addEvent (event);
        }
    }

    // What the on-screen keyboards play, and what scripts inject as if played there, starts the block.
    controller.getKeyboardState().takePendingMessages ([this] (const juce::MidiMessage& message) {
        if (const VexaEvent event (message); ! event.isEmpty())
            masterEvents.addEvent (event);
    });

    if (masterEvents.isEmpty())
        return;

    midiInputFlag = true;
    eventIdHandler.assignEventIds();
    // The chain counts in oversampled samples: at factor 2, an event at host sample 100 belongs at
    // 200.
    masterEvents.multiplyTimestamps (oversamplingFactor);
}

void MainController::BlockRenderer::renderMultiChannel (juce::AudioBuffer<float>& buffer)
{
    const auto numSamples = buffer.getNumSamples();
    // Refers to the member's memory, so nothing is allocated here. The member is long enough
    // because canRender() has limited the block to the processing size divided by the factor.
    juce::AudioBuffer<float> channels (multiChannelBuffer.getArrayOfWritePointers(), multiChannelBuffer.getNumChannels(), numSamples);
    const auto numShared = std::min (buffer.getNumChannels(), channels.getNumChannels());

    channels.clear();

    for (int i = 0; i < numShared; ++i)
        channels.copyFrom (i, 0, buffer, i, 0, numSamples);

    renderChain (channels);
    // The input has been copied, and the loop below adds: source channels that are routed to the
    // same target are summed.
    buffer.clear();

    for (int i = 0; i < numShared; ++i)
    {
        const auto target = controller.getMainSynthChain()->getMatrix().getConnectionForSourceChannel (i);

        // A negative target, or one beyond the host's channels, is left out of the mix.
        if (juce::isPositiveAndBelow (target, buffer.getNumChannels()))
            buffer.addFrom (target, 0, channels, i, 0, numSamples);
    }
}

void MainController::BlockRenderer::renderChain (juce::AudioBuffer<float>& buffer)
{
    auto& chain = *controller.getMainSynthChain();
    // The oversampler can't take more channels than it was built for.
    const auto numChannels = std::min (buffer.getNumChannels(), numOversampledChannels.load());

    if (oversampler == nullptr || numChannels == 0)
    {
        chain.renderBlockWithModulators (buffer, masterEvents);
        return;
    }

    auto block = juce::dsp::AudioBlock<float> (buffer).getSubsetChannelBlock (0, (size_t) numChannels);
    const auto upsampled = oversampler->processSamplesUp (block);
    std::array<float*, RoutableProcessor::MatrixData::maxNumChannels> pointers {};

    for (size_t i = 0; i < (size_t) numChannels; ++i)
        pointers[i] = upsampled.getChannelPointer (i);

    // Wraps the oversampler's own memory. The chain renders in place there, and that is where
    // processSamplesDown() picks the result up.
    juce::AudioBuffer<float> wrapped (pointers.data(), numChannels, (int) upsampled.getNumSamples());
    chain.renderBlockWithModulators (wrapped, masterEvents);
    oversampler->processSamplesDown (block);
}

void MainController::BlockRenderer::updateCpuUsage (juce::int64 startTicks) noexcept
{
    const auto seconds = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - startTicks);
    // The time spent as a share of the host's buffer period: 512 samples at 48000 Hz last 10.67
    // ms, so 2.67 ms of work gives about 25 percent.
    const auto usage = (float) (100.0 * seconds * hostSampleRate / hostBufferSize);
    // A higher value shows at once, while a lower one lets the peak sink slowly, from 50 to 49.5
    // in one block.
    cpuUsage = usage > cpuUsage ? usage : cpuUsage * cpuPeakDecay;
}

void MainController::BlockRenderer::advanceUptime (int numSamples) noexcept
{
    // The rate is negative until the first preparation, before which the host rate could be 0. The
    // uptime is in seconds.
    if (processingSampleRate > 0.0)
        uptime = uptime + numSamples / hostSampleRate;
}

//==============================================================================
void MainController::BlockRenderer::sendToMidiOut (const VexaEvent& event) noexcept
{
    const std::scoped_lock guard (midiOutputLock);
    midiOutput.addEvent (event);
}

void MainController::BlockRenderer::writeMidiOutput (juce::MidiBuffer& midi, int numSamples)
{
    midi.clear();
    // If another thread is just adding an event, the output stays queued for the next block, and
    // the audio thread doesn't spin.
    std::unique_lock guard (midiOutputLock, std::try_to_lock);

    if (! guard || midiOutput.isEmpty())
        return;

    VexaEventBuffer due;
    midiOutput.moveEventsBelow (due, numSamples);
    // What is left moves closer by one block: in a block of 512 samples an event at 700 waits, and
    // is then due at 188.
    midiOutput.subtractFromTimeStamps (numSamples);
    // The conversion below may allocate, and senders shouldn't spin during that.
    guard.unlock();

    for (const auto& event : due)
        if (! event.isIgnored())
            midi.addEvent (event.toMidiMessage(), event.getTimestamp());
}
} // namespace vexa
