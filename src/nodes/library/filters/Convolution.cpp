/*
 * Turns parameter values and a bound audio file into settings and impulses for the convolution
 * engine. The predelay, damping and high-cut setters pass a value on only when it differs from the
 * current one. Binding a file stores the view under a lock and then requests a background update.
 * getImpulse reads that view under the same lock and hands over shared samples, a copy, or a
 * function that decodes later.
 */
#include "nodes/library/filters/Convolution.h"

#include "data/audio/MultiChannelAudioBuffer.h"

namespace nodalis::filters
{
void convolution::createParameters (NodeParameterDataList& list)
{
    using Node = convolution;

    list.add<&Node::setGate> (this, { .name = "Gate", .defaultValue = 1, .valueNames = { "Off", "On" } });
    list.add<&Node::setPredelayParameter> (this, { .name = "Predelay", .max = 1000, .step = 1 });
    list.add<&Node::setDampingParameter> (this, { .name = "Damping", .min = -100, .max = 0, .step = 0.1, .centre = -12 });
    list.add<&Node::setHiCutParameter> (this,
                                        { .name = "HiCut", .min = 20, .max = 20000, .step = 1, .centre = 1000, .defaultValue = 20000 });
    list.add<&Node::setMultithread> (this, { .name = "Multithread", .valueNames = { "Off", "On" } });
}

void convolution::setPredelayParameter (double milliseconds) noexcept
{
    if ((float) milliseconds != getPredelay())
        setPredelay ((float) milliseconds);
}

void convolution::setDampingParameter (double decibels)
{
    // The engine takes a gain, so -12 dB becomes about 0.25, 0 dB becomes 1, and -100 dB becomes
    // exactly 0.
    if (const auto level = (float) juce::Decibels::decibelsToGain (decibels); level != getDamping())
        setDamping (level);
}

void convolution::setHiCutParameter (double hertz)
{
    if (hertz != getHiCut())
        setHiCut (hertz);
}

void convolution::setExternalData (const plyx::ExternalData& data, int slotIndex)
{
    {
        // The scope ends before the update is requested, because getImpulse takes this mutex too
        // and it is not recursive.
        const std::scoped_lock guard (viewLock);
        base::setExternalData (data, slotIndex);
    }

    auto* file = dynamic_cast<vexa::MultiChannelAudioBuffer*> (data.obj);

    if (file == nullptr)
        return;

    // The loader decodes a new file, so that a restore or a change of space never waits for the decoder.
    file->setDefersDecoding (true);

    // A file whose decoding is deferred may still have an empty view, so a pending load counts as
    // content.
    if (! data.isEmpty() || file->getDeferredLoad() != nullptr)
    {
        file->setDeactivatedXYZProviders ({ "SampleMap", "SFZ" });
        requestUpdateInBackground();
    }
}

void convolution::prepare (const PrepareSpecs& specs)
{
    checkNoFrameProcessing (specs);
    prepareBase (specs.sampleRate, specs.blockSize);
}

convolution::Impulse convolution::getImpulse() const
{
    const std::scoped_lock guard (viewLock);
    Impulse impulse;

    if (externalData.dataType == plyx::ExternalData::DataType::AudioFile && ! externalData.isXYZ)
    {
        // The file as it was loaded is shared, and what a script may write is copied.
        auto* file = dynamic_cast<vexa::MultiChannelAudioBuffer*> (externalData.obj);

        if (auto load = file != nullptr ? file->getDeferredLoad() : nullptr)
        {
            // The captured Ptr keeps the file alive, since this can run after the lock is released
            // and the slot holds another file.
            impulse.decode = [file = vexa::MultiChannelAudioBuffer::Ptr (file), load] (Impulse& decoded)
            {
                const auto loaded = file->completeLoad (load);

                if (loaded == nullptr || ! loaded->isOk())
                    return false;

                decoded.samples = loaded->shareSamples();
                decoded.sampleRate = loaded->sampleRate;
                return true;
            };
        }
        else if (file != nullptr && file->isWholeFile (externalData.storage.get()))
        {
            // The cast shares ownership, so the samples outlive a rebinding of the slot.
            impulse.samples = std::static_pointer_cast<const juce::AudioBuffer<float>> (externalData.storage);
        }
        else
        {
            auto copy = std::make_shared<juce::AudioBuffer<float>>();
            copy->makeCopyOf (externalData.toAudioBuffer());
            impulse.samples = std::move (copy);
        }

        impulse.sampleRate = externalData.sampleRate;
    }

    // Without a bound audio file, or with an XYZ one, this has neither samples nor a decode
    // function.
    return impulse;
}
} // namespace nodalis::filters
