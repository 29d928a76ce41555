#include "scripting/api/EngineRendering.h"

#include "core/controller/KillStateHandler.h"
#include "core/controller/MainController.h"
#include "core/processors/synths/ModulatorSynthChain.h"
#include "scripting/objects/ScriptingMessageHolder.h"

#include <algorithm>

namespace vexa::ScriptingApi
{
namespace
{
constexpr size_t maxStartingJobs = 16;
} // namespace

AudioRenderer::AudioRenderer (ScriptHost* host, MainController& controller, const juce::var& eventList, const juce::var& finishCallback)
    : AudioRendererBase (&controller), callback (host, nullptr, finishCallback, 1)
{
    callback.holdCallableStrongly();
    callback.setHighPriority();

    if (const auto* list = eventList.getArray())
    {
        for (const auto& element : *list)
        {
            if (const auto* holder = objectAs<ScriptingObjects::ScriptingMessageHolder> (element))
            {
                if (eventBuffers.empty() || eventBuffers.back().getNumUsed() == VexaEventBuffer::capacity)
                    eventBuffers.emplace_back();

                eventBuffers.back().addEvent (holder->getMessageCopy());
            }
        }
    }

    prepareAndStart();
}

AudioRenderer::~AudioRenderer() { stop(); }

void AudioRenderer::reportProgress (bool finished, double progress)
{
    if (! callback)
        return;

    juce::Array<juce::var> channels;

    for (const auto& buffer : channelBuffers)
        channels.add (buffer.get());

    auto* report = new juce::DynamicObject();
    report->setProperty ("channels", channels);
    report->setProperty ("finished", finished);
    report->setProperty ("progress", progress);

    // The script threads take nothing from an audio thread, which the export thread is while it renders: it stops being one
    // for the report, and becomes one again for the blocks still to come.
    auto& killState = getMainController()->getKillStateHandler();
    const auto isMessageThread = juce::MessageManager::existsAndIsCurrentThread();
    const auto wasOfflineRenderThread = ! isMessageThread && killState.unregisterAudioThread();

    callback.callWithOneArg (report);

    if (! finished && ! isMessageThread && wasOfflineRenderThread)
    {
        killState.registerAudioThread();
        killState.setOfflineRenderThread (juce::Thread::getCurrentThreadId());
    }
}

//==============================================================================
/** One playBuffer() call: the buffers, kept as the script gave them, and the function that hears of the position. */
class Engine::PreviewHandler::Job final : private PooledUIUpdater::SimpleTimer
{
public:
    Job (ScriptHost* host, MainController& mainController, const juce::var& bufferValue, const juce::var& function)
        : SimpleTimer (mainController.getGlobalUIUpdater(), false), controller (mainController), buffers (bufferValue),
          callback (host, nullptr, function, 2)
    {
        callback.holdCallableStrongly();

        // Two channels at most, of the buffers among the values, at the length of the shortest.
        const auto collect = [this] (const juce::var& value)
        {
            if (auto* buffer = VariantBuffer::fromVar (value); buffer != nullptr && numChannels < 2)
            {
                channels[(size_t) numChannels++] = buffer->getSamples().data();
                numSamples = numSamples < 0 ? buffer->size() : std::min (numSamples, buffer->size());
            }
        };

        if (const auto* list = bufferValue.getArray())
            for (const auto& element : *list)
                collect (element);
        else
            collect (bufferValue);

        if (numChannels == 1)
        {
            channels[1] = channels[0];
            numChannels = 2;
        }
    }

    ~Job() override { startOrStop (false); }

    bool canPlay() const noexcept { return numChannels > 0 && numSamples > 0; }

    juce::AudioBuffer<float> getSamples() { return { channels.data(), numChannels, numSamples }; }

    void start() { startOrStop (true); }

    void sendUpdate (bool isPlaying, double position)
    {
        if (callback)
        {
            const juce::var arguments[] = { isPlaying, position };
            callback.callWithArgs (arguments, 2);
        }

        if (! isPlaying)
            startOrStop (false);
    }

    /** Under the handler's lock: the player's copy of this job's samples, once it has started, and whether the stop
        notice of that copy waits to be reported.
    */
    const juce::AudioBuffer<float>* playing = nullptr;
    bool hasStopped = false;

private:
    void timerCallback() override
    {
        const auto position = controller.getPreviewPlayer().getPreviewPosition();

        // Negative while nothing plays, or before a long buffer is in place: no progress to report then.
        if (position >= 0.0)
            sendUpdate (true, std::trunc (position) / numSamples);
    }

    MainController& controller;
    std::array<float*, 2> channels {};
    int numChannels = 0, numSamples = -1;
    const juce::var buffers;
    WeakCallbackHolder callback;
};

Engine::PreviewHandler::PreviewHandler (ScriptHost* owner, MainController& controller) : ControlledObject (&controller), host (owner)
{
    controller.getPreviewPlayer().addPreviewListener (this);
}

Engine::PreviewHandler::~PreviewHandler()
{
    auto& player = getMainController()->getPreviewPlayer();
    player.stopBufferToPlay();
    player.removePreviewListener (this);
    cancelPendingUpdate();
}

void Engine::PreviewHandler::startPreview (const juce::var& buffers, const juce::var& callback, double fileSampleRate)
{
    auto& player = getMainController()->getPreviewPlayer();

    // The stop notice of the preview that plays now belongs to its own job, whichever job is current when it is reported.
    player.stopBufferToPlay();

    std::shared_ptr<Job> job = std::make_unique<Job> (host, *getMainController(), buffers, callback);

    if (! job->canPlay())
        return;

    auto samples = job->getSamples();

    {
        const juce::ScopedLock guard (jobLock);

        // A start that the player never carried out would otherwise keep its place for good.
        if (startingJobs.size() >= maxStartingJobs)
            startingJobs.pop_front();

        startingJobs.push_back ({ job, samples.getNumChannels(), samples.getNumSamples() });
        std::swap (currentJob, job);
    }

    // The job that was current goes here, outside the lock.
    job.reset();

    player.setBufferToPlay (samples, fileSampleRate);

    const juce::ScopedLock guard (jobLock);

    if (currentJob != nullptr)
        currentJob->start();
}

void Engine::PreviewHandler::previewStateChanged (bool isPlaying, const juce::AudioBuffer<float>& samples)
{
    const juce::ScopedLock guard (jobLock);

    if (! isPlaying)
    {
        if (currentJob != nullptr && currentJob->playing == &samples)
        {
            currentJob->hasStopped = true;
            triggerAsyncUpdate();
        }

        return;
    }

    // The player starts what it is handed in turn, so this is the oldest job of this shape that waits for its start.
    const auto starting = std::find_if (startingJobs.begin(), startingJobs.end(),
                                        [&] (const Starting& entry)
                                        {
                                            return entry.numChannels == samples.getNumChannels()
                                                && entry.numSamples == samples.getNumSamples();
                                        });

    if (starting == startingJobs.end())
        return;

    if (const auto job = starting->job.lock())
        job->playing = &samples;

    startingJobs.erase (starting);
}

void Engine::PreviewHandler::handleAsyncUpdate()
{
    // The script function is called outside the lock, which the script's own thread takes while it holds its locks.
    std::shared_ptr<Job> job;

    {
        const juce::ScopedLock guard (jobLock);

        if (currentJob != nullptr && std::exchange (currentJob->hasStopped, false))
            job = currentJob;
    }

    if (job != nullptr)
        job->sendUpdate (false, 1.0);
}

//==============================================================================
void Engine::addRenderingMethods()
{
    addMethod ("renderAudio",
               [] (Engine& engine, const juce::var& events, const juce::var& callback)
               {
                   // The old render stops between two blocks and is joined before the new one starts.
                   engine.renderer.reset();
                   engine.renderer = std::make_unique<AudioRenderer> (engine.getScriptHost(), engine.controller, events, callback);
               });

    addMethod ("playBuffer",
               [] (Engine& engine, const juce::var& buffers, const juce::var& callback, double fileSampleRate)
               {
                   if (fileSampleRate <= 0.0)
                       fileSampleRate = engine.controller.getMainSynthChain()->getSampleRate();

                   if (engine.previewHandler == nullptr)
                       engine.previewHandler = std::make_unique<PreviewHandler> (engine.getScriptHost(), engine.controller);

                   engine.previewHandler->startPreview (buffers, callback, fileSampleRate);
               });
}
} // namespace vexa::ScriptingApi
