#include "core/services/AudioRendererBase.h"

#include "core/controller/HostLink.h"
#include "core/controller/SampleManager.h"
#include "core/processors/synths/ModulatorSynthChain.h"

namespace vexa
{
namespace
{
constexpr int suspensionCheckMs = 400, maxSuspensionWaits = 5;

/** Lets the calling thread render while the host's audio is suspended, and tells the modules that it is not in real time.
    Both are put back on every way out, an abandoned render's too, which would else leave the plug-in out of real time. */
class ScopedOfflineMode
{
public:
    explicit ScopedOfflineMode (MainController& owner) : controller (owner), wasNonRealtime (owner.getSampleManager().isNonRealtime())
    {
        controller.getKillStateHandler().setOfflineRenderThread (juce::Thread::getCurrentThreadId());
        setNonRealtime (true);
    }

    ~ScopedOfflineMode()
    {
        // The mode it found: a render started during a host's offline bounce would else put the bounce in real time.
        setNonRealtime (wasNonRealtime);
        controller.getKillStateHandler().setOfflineRenderThread (nullptr);
    }

private:
    void setNonRealtime (bool isNonRealtime)
    {
        if (auto* processor = controller.getHost().getAudioProcessor())
            processor->setNonRealtime (isNonRealtime);

        controller.getSampleManager().setNonRealtime (isNonRealtime);
        controller.getSampleManager().handleNonRealtimeState();
    }

    MainController& controller;
    const bool wasNonRealtime;
};
} // namespace

AudioRendererBase::AudioRendererBase (MainController* controller) : WorkerThread ("AudioExportThread"), ControlledObject (controller) {}

bool AudioRendererBase::prepareAndStart()
{
    const auto& controller = *getMainController();

    // Refused while a render runs: the steps below would fill its buffers again under it.
    if (isThreadRunning() || eventBuffers.empty() || eventBuffers.back().isEmpty() || controller.getHostBufferSize() <= 0)
        return false;

    // The host's chunk and rate, which renderBlock takes, and not the chain's, which oversampling makes larger.
    blockSize = controller.getMaximumChunkSize();
    prerollBlocks = std::max (12, juce::roundToInt (controller.getHostSampleRate() * 0.08 / blockSize));
    outputLength = (eventBuffers.back().end() - 1)->getTimestamp();
    totalSamples = (outputLength + blockSize - 1) / blockSize * blockSize;

    // No shift by the preroll, which plays no events: shifted, every event within a preroll's length of the end, for a
    // short render every one, would be taken for one beyond the end and moved a sample earlier.
    for (auto& events : eventBuffers)
        events.moveLateEventsIntoBlock (totalSamples);

    for (int channel = 0; channel < controller.getMainSynthChain()->getMatrix().getNumSourceChannels(); ++channel)
        channelBuffers.emplace_back (new VariantBuffer (totalSamples));

    start (8);
    return true;
}

void AudioRendererBase::run()
{
    if (renderOffline())
        reportProgress (true, 1.0);

    channelBuffers.clear();
    eventBuffers.clear();
}

bool AudioRendererBase::renderOffline()
{
    auto& controller = *getMainController();

    for (const auto internal : { true, false })
        controller.getInternalClock().changeState (0, internal, false);

    const SuspendHelpers::ScopedTicket ticket (&controller);
    reportProgress (false, 0.0);

    // The host's next blocks fade the audio out. One that has stopped calling is then suspended without the fade.
    auto& killState = controller.getKillStateHandler();

    for (int i = 0; i < maxSuspensionWaits && killState.isAudioRunning() && ! threadShouldExit(); ++i)
        waitForWork (suspensionCheckMs);

    if (! threadShouldExit())
        killState.suspendAudio();

    // Asked to stop before anything was rendered: there is no tail to flush either.
    if (threadShouldExit())
        return false;

    const ScopedOfflineMode offline (controller);
    const LockHelpers::ScopedTypeLock audioLock (&controller, LockHelpers::Type::AudioLock);

    renderSilently (prerollBlocks);
    const auto isComplete = renderBlocks();

    // An abandoned render has not come to its note-offs, and no tail of either kind is for the live audio.
    if (! isComplete)
        controller.allNotesOff();

    // Through the controller's renderBlock, as the render's own blocks: the plug-in's processBlock belongs to the host's
    // thread, and called from this one it would run the front end's state for each block beside the host's calls.
    renderSilently (50);

    for (const auto& buffer : channelBuffers)
        buffer->truncate (outputLength);

    return isComplete;
}

bool AudioRendererBase::renderBlocks()
{
    std::vector<float*> channels;

    for (const auto& buffer : channelBuffers)
        channels.push_back (buffer->getSamples().data());

    auto lastReport = juce::Time::getMillisecondCounter();

    for (int position = 0; position < totalSamples && ! threadShouldExit(); position += blockSize)
    {
        juce::AudioBuffer<float> block (channels.data(), (int) channels.size(), position, blockSize);
        auto midi = takeEvents (position, position + blockSize);
        getMainController()->renderBlock (block, midi);

        // The last block's progress is the finished report that follows the loop, never one that says "not yet" at 1.
        if (const auto now = juce::Time::getMillisecondCounter(); position + blockSize < totalSamples && now - lastReport > 90)
        {
            reportProgress (false, (double) (position + blockSize) / totalSamples);
            lastReport = now;
            waitForWork (60); // leaves some of the processor to everything else
        }
    }

    return ! threadShouldExit();
}

void AudioRendererBase::renderSilently (int numBlocks)
{
    juce::AudioBuffer<float> scratch ((int) channelBuffers.size(), blockSize);

    for (int block = 0; block < numBlocks; ++block)
    {
        juce::MidiBuffer midi;
        scratch.clear();
        getMainController()->renderBlock (scratch, midi);
    }
}

juce::MidiBuffer AudioRendererBase::takeEvents (int start, int end)
{
    VexaEventBuffer due;

    for (auto& events : eventBuffers)
        events.moveEventsBelow (due, end);

    juce::MidiBuffer midi;

    for (const auto& event : due)
        midi.addEvent (event.toMidiMessage(), std::max (0, event.getTimestamp() - start));

    return midi;
}
} // namespace vexa
