#pragma once

#include "base/async/PooledUIUpdater.h"
#include "core/controller/PreviewPlayer.h"
#include "core/services/AudioRendererBase.h"
#include "scripting/api/Engine.h"
#include "scripting/language/objects/WeakCallbackHolder.h"

#include <deque>

namespace vexa::ScriptingApi
{
/** Renders a script's list of message holders through the whole tree, and tells a script function the progress and, at
    the end, the channels. The reports are queued to the scripting thread.
*/
class AudioRenderer final : public AudioRendererBase
{
public:
    AudioRenderer (ScriptHost*, MainController&, const juce::var& eventList, const juce::var& finishCallback);
    ~AudioRenderer() override;

    void reportProgress (bool finished, double progress) override;

private:
    WeakCallbackHolder callback;
};

/** Plays one or two script buffers as a preview, and tells a script function the position and the end. Message thread,
    but for startPreview(), which the calling script's thread runs.
*/
class Engine::PreviewHandler final : public ControlledObject, private juce::AsyncUpdater, private BufferPreviewListener
{
public:
    PreviewHandler (ScriptHost*, MainController&);
    ~PreviewHandler() override;

    void startPreview (const juce::var& buffers, const juce::var& callback, double fileSampleRate);

private:
    class Job;

    void previewStateChanged (bool isPlaying, const juce::AudioBuffer<float>&) override;
    void handleAsyncUpdate() override;

    ScriptHost* const host;

    /** Guards the jobs, and which copy of the player's is whose. */
    juce::CriticalSection jobLock;
    std::shared_ptr<Job> currentJob;

    /** The jobs handed to the player whose start it hasn't told yet, oldest first, with their shapes. The player starts a
        long buffer later, in turn, on the loading thread; a job that goes meanwhile keeps its place until then.
    */
    struct Starting
    {
        std::weak_ptr<Job> job;
        int numChannels, numSamples;
    };

    std::deque<Starting> startingJobs;
};
} // namespace vexa::ScriptingApi
