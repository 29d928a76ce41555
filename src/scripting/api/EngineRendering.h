#pragma once

#include "base/async/PooledUIUpdater.h"
#include "core/controller/PreviewPlayer.h"
#include "core/services/AudioRendererBase.h"
#include "scripting/api/Engine.h"
#include "scripting/language/objects/WeakCallbackHolder.h"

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
    juce::CriticalSection jobLock;
    std::shared_ptr<Job> currentJob;

    /** The copy that the player makes of the current job's samples: the stop notices of other previews are not its own. */
    std::atomic<const void*> currentSamples { nullptr };
    std::atomic<bool> isStarting { false };
};
} // namespace vexa::ScriptingApi
