/*
 * Mixes a copied sample buffer into the output and tells listeners when it starts and stops.
 * start() lets the preview before it fade out while the new one plays, so the list holds at most
 * two. addToOutput() advances them and, when one ends, triggers an async update that reports the
 * stop and removes it.
 */
#include "core/controller/PreviewPlayer.h"

#include "core/controller/KillStateHandler.h"
#include "core/processors/synths/ModulatorSynthChain.h"

namespace vexa
{
namespace
{
constexpr int maxDirectLength = 400000;
constexpr double fadeSeconds = 0.02;
} // namespace

struct PreviewPlayer::Preview
{
    Preview (const juce::AudioBuffer<float>& source, double rate, PositionCallback callback)
        : sampleRate (rate), onPosition (std::move (callback))
    {
        samples.makeCopyOf (source);
    }

    bool hasEnded() const noexcept { return position < 0.0; }

    /** A mono preview goes to both sides. */
    void addTo (juce::AudioBuffer<float>& output, double hostSampleRate) noexcept
    {
        // A 22050 Hz preview at a 44100 Hz host advances by 0.5, so every second output sample is
        // interpolated. An unknown rate of zero plays sample for sample.
        const auto speed = sampleRate > 0.0 ? sampleRate / hostSampleRate : 1.0;
        // At 48000 Hz the fade takes 960 samples; gain is a member, so it carries on across
        // blocks.
        const auto gainStep = stopped ? (float) (1.0 / (fadeSeconds * hostSampleRate)) : 0.0f;
        const auto length = samples.getNumChannels() > 0 ? samples.getNumSamples() : 0;
        auto readPosition = position.load();

        for (int i = 0; i < output.getNumSamples() && readPosition < length && gain > 0.0f; ++i)
        {
            const auto index = (int) readPosition;
            const auto fraction = (float) (readPosition - index);

            for (int channel = 0; channel < std::min (2, output.getNumChannels()); ++channel)
            {
                const auto* source = samples.getReadPointer (std::min (channel, samples.getNumChannels() - 1));
                const auto next = index + 1 < length ? source[index + 1] : 0.0f;
                output.addSample (channel, i, gain * std::lerp (source[index], next, fraction));
            }

            readPosition += speed;
            gain -= gainStep;
        }

        // Minus one marks the end for hasEnded(), whether the samples ran out or the fade reached
        // zero.
        position = readPosition < length && gain > 0.0f ? readPosition : -1.0;

        if (onPosition != nullptr && ! stopped)
            onPosition ((int) std::min (readPosition, (double) length));
    }

    juce::AudioBuffer<float> samples;
    const double sampleRate;
    const PositionCallback onPosition;

    std::atomic<double> position { 0.0 };
    std::atomic<bool> stopped { false };
    float gain = 1.0f;
};

//==============================================================================
PreviewPlayer::PreviewPlayer (MainController& owner) : controller (owner) {}

PreviewPlayer::~PreviewPlayer() = default;

void PreviewPlayer::setBufferToPlay (const juce::AudioBuffer<float>& buffer, double sampleRate, PositionCallback callback)
{
    // The samples are copied here on the calling thread, so the caller may change or free its
    // buffer even if the start is deferred.
    const auto install = [this, preview = std::make_shared<Preview> (buffer, sampleRate, std::move (callback))] (Processor*)
    {
        start (preview);
        return SafeFunctionCall::Status::OK;
    };

    auto& killState = controller.getKillStateHandler();

    if (buffer.getNumSamples() > maxDirectLength && killState.getCurrentThread() != TargetThread::SampleLoadingThread)
        killState.deferToThread (controller.getMainSynthChain(), install, TargetThread::SampleLoadingThread);
    else
        install (nullptr);
}

void PreviewPlayer::start (std::shared_ptr<Preview> preview)
{
    const auto previous = getCurrent();

    // Set directly and not through reportStop(), so listeners hear of the new start without a stop
    // in between.
    if (previous != nullptr)
        previous->stopped = true;

    previews.removeIf ([&] (const auto& other) { return other != previous || other->hasEnded(); });
    previews.add (preview);
    listeners.call ([&] (BufferPreviewListener& listener) { listener.previewStateChanged (true, preview->samples); });
}

void PreviewPlayer::stopBufferToPlay()
{
    if (const auto preview = getCurrent())
        reportStop (*preview);
}

void PreviewPlayer::reportStop (Preview& preview)
{
    // The exchange lets only the first caller report, so a preview stopped by hand is not reported
    // again when its fade ends.
    if (! preview.stopped.exchange (true))
        listeners.call ([&] (BufferPreviewListener& listener) { listener.previewStateChanged (false, preview.samples); });
}

std::shared_ptr<PreviewPlayer::Preview> PreviewPlayer::getCurrent() const
{
    std::shared_ptr<Preview> last;
    // The newest preview is added last, so the last one visited is the current one.
    previews.forEach ([&] (const auto& preview) { last = preview; });
    return last;
}

double PreviewPlayer::getPreviewPosition() const noexcept
{
    auto position = -1.0;
    previews.forEach ([&] (const auto& preview) { position = preview->position; });
    return position;
}

void PreviewPlayer::addPreviewListener (BufferPreviewListener* listener)
{
    listeners.add (listener);

    if (const auto preview = getCurrent())
        listener->previewStateChanged (! preview->hasEnded(), preview->samples);
    else
        listener->previewStateChanged (false, {});
}

void PreviewPlayer::addToOutput (juce::AudioBuffer<float>& output, double hostSampleRate) noexcept
{
    previews.forEach (
        [&] (const auto& preview)
        {
            // An ended preview stays in the list until handleAsyncUpdate() removes it, so it must
            // be skipped here.
            if (preview->hasEnded())
                return;

            preview->addTo (output, hostSampleRate);

            if (preview->hasEnded())
                triggerAsyncUpdate();
        });
}

void PreviewPlayer::handleAsyncUpdate()
{
    if (const auto preview = getCurrent(); preview != nullptr && preview->hasEnded())
        reportStop (*preview);

    // A preview that ends just after the check above is not yet marked as stopped, so it stays for
    // the update that its own end triggers.
    previews.removeIf ([] (const auto& preview) { return preview->hasEnded() && preview->stopped; });
}
} // namespace vexa
