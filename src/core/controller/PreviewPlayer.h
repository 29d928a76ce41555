#pragma once

#include "base/async/LockfreeAsyncUpdater.h"
#include "base/containers/WeakListenerList.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace vexa
{
class MainController;

class BufferPreviewListener
{
public:
    virtual ~BufferPreviewListener() = default;

    /** Called on the thread that starts or stops the preview, and on the message thread when it reaches its end. */
    virtual void previewStateChanged (bool isPlaying, const juce::AudioBuffer<float>&) = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (BufferPreviewListener)
};

/** Plays a buffer through the plug-in's output, past the module tree. */
class PreviewPlayer : private LockfreeAsyncUpdater
{
public:
    /** Gets the number of samples played so far, on the audio thread. */
    using PositionCallback = std::function<void (int)>;

    explicit PreviewPlayer (MainController&);
    ~PreviewPlayer() override;

    /** Plays a copy from its start. A rate that isn't positive stands for the host's. Not for the audio thread. */
    void setBufferToPlay (const juce::AudioBuffer<float>&, double sampleRate, PositionCallback = {});

    /** Fades out. */
    void stopBufferToPlay();

    /** In samples of the buffer; -1 while nothing plays. */
    double getPreviewPosition() const noexcept;

    /** The listener is told the current state at once. */
    void addPreviewListener (BufferPreviewListener*);
    void removePreviewListener (BufferPreviewListener* listener) { listeners.remove (listener); }

    /** Audio thread. */
    void addToOutput (juce::AudioBuffer<float>&, double hostSampleRate) noexcept;

private:
    struct Preview;

    void start (std::shared_ptr<Preview>);
    void reportStop (Preview&);
    void handleAsyncUpdate() override;
    std::shared_ptr<Preview> getCurrent() const;

    MainController& controller;
    CallbackList<std::shared_ptr<Preview>> previews; // the current one, after at most one that fades out
    WeakListenerList<BufferPreviewListener> listeners;
};
} // namespace vexa
