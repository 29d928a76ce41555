/*
 * Presents a convolution reverb as an effect: attributes are translated into the reverb's setters,
 * and the impulse comes from the loaded audio file. Settings that rebuild the convolvers leave the
 * audio thread through DeferredAttributes, while the gains, the predelay and the processing switch
 * are set on the calling thread. When the samples change, onComplexDataEvent() requests an update,
 * and getImpulse() supplies the samples with their rate. applyEffect() hands the requested part of
 * the block to processBase().
 */
#include "modules/effects/ConvolutionEffect.h"

#include "core/controller/KillStateHandler.h"
#include "core/services/log/DebugLogger.h"
#include "dsp/Signal.h"

namespace vexa
{
ConvolutionEffect::ConvolutionEffect (MainController* controller, const juce::String& initialId)
    : MasterEffectProcessor (controller, initialId), AudioSampleProcessor (controller)
{
    getBuffer().getUpdater().addEventListener (this);
    finaliseModChains();
    addParameterIds ({ "DryGain", "WetGain", "Latency", "ImpulseLength", "ProcessInput", "UseBackgroundThread", "Predelay", "VxCut",
                       "Damping", "FFTType" });
}

// Undoes the registration made in the constructor, so the updater keeps no pointer to a destroyed
// listener.
ConvolutionEffect::~ConvolutionEffect() { getBuffer().getUpdater().removeEventListener (this); }

float ConvolutionEffect::getAttribute (int index) const
{
    // Gains are held as factors but read in decibels, with -100 as the floor: 1 reads as 0, 0.5 as
    // about -6, and 0 as -100 instead of minus infinity.
    const auto decibels = [] (float gain) { return juce::Decibels::gainToDecibels (gain, -100.0f); };

    switch (index)
    {
        case DryGain: return decibels (getDryGain());
        case WetGain: return decibels (getWetGain());
        case Latency: return (float) latency;
        case ImpulseLength: return 1.0f;
        case ProcessInput: return isProcessingEnabled() ? 1.0f : 0.0f;
        // The setting, not whether the convolvers have the thread now: offline they have none, and a state saved then
        // would lose it.
        case UseBackgroundThread: return usesBackgroundThread() ? 1.0f : 0.0f;
        case Predelay: return getPredelay();
        case HiCut: return (float) getHiCut();
        case Damping: return decibels (getDamping());
        case FFTType: return (float) getFFTType();
        default: return 1.0f;
    }
}

float ConvolutionEffect::getDefaultValue (int index) const
{
    switch (index)
    {
        // Together with the wet gain's 0 dB, a factor of 1, this makes the default mix wet only.
        case DryGain: return -100.0f;
        case HiCut: return 20000.0f;
        case ImpulseLength:
        case ProcessInput: return 1.0f;
        case WetGain:
        case Latency:
        case UseBackgroundThread:
        case Predelay:
        case Damping:
        case FFTType: return 0.0f;
        default: return 1.0f;
    }
}

void ConvolutionEffect::setInternalAttribute (int index, float value)
{
    // On the audio thread these six end here, and the message thread calls this method again with
    // the stored value. The test of the index comes first, so the other attributes are never
    // deferred and reach the switch on whichever thread they came.
    if (const auto rebuilds = index == Latency || index == ImpulseLength || index == UseBackgroundThread || index == HiCut
                              || index == Damping || index == FFTType;
        rebuilds && deferred.defer (index, value))
        return;

    // Computed for each index, but only the two gains and the damping use it; the other cases read
    // the value as it came.
    const auto gain = limitedDecibelsToGain (value);

    switch (index)
    {
        case DryGain: setDryGain (gain); break;
        case WetGain: setWetGain (gain); break;
        case Latency:
            // Stored before the update is requested, so that the rebuild finds the new latency.
            latency = attributeToInt (value);
            requestUpdate (juce::sendNotificationAsync);
            break;
        case ImpulseLength: requestUpdate (juce::sendNotificationAsync); break;
        case ProcessInput: enableProcessing (value >= 0.5f); break;
        case UseBackgroundThread: setUseBackgroundThread (value > 0.5f); break;
        case Predelay: setPredelay (value); break;
        case HiCut: setHiCut (value); break;
        case Damping: setDamping (gain); break;
        case FFTType:
            // A value of 5 leaves the current type as it is, and no setter is called.
            if (attributeToInt (value) != 5)
                setFFTType (attributeToInt (value));

            break;
        default: break;
    }
}

void ConvolutionEffect::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    MasterEffectProcessor::prepareToPlay (sampleRate, samplesPerBlock);
    prepareBase (sampleRate, samplesPerBlock);
}

void ConvolutionEffect::applyEffect (juce::AudioSampleBuffer& buffer, int startSample, int numSamples)
{
    const DebugLogger::ScopedPerformanceCheck timing (this, LogLocation::ConvolutionRendering);
    // Refers to the caller's memory from startSample on and copies no samples, so what
    // processBase() writes lands in the block itself and the samples outside the range stay
    // untouched.
    juce::AudioSampleBuffer range (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), startSample, numSamples);
    processBase ({ range.getArrayOfWritePointers(), (size_t) range.getNumChannels() }, numSamples);
}

ConvolutionEffect::Impulse ConvolutionEffect::getImpulse() const
{
    Impulse impulse;
    const auto& file = getBuffer();

    if (auto samples = file.getRangeSamples(); file.isWholeFile (samples.get()))
    {
        // The samples of a whole file are shared, not copied: the impulse becomes one of their
        // owners and keeps them alive for as long as it needs them.
        impulse.samples = std::move (samples);
    }
    else
    {
        // What a script may write to is copied.
        auto copy = std::make_shared<juce::AudioBuffer<float>>();
        // A deep copy, so later writes to the source don't reach an impulse that is already in
        // use.
        copy->makeCopyOf (*samples);
        impulse.samples = std::move (copy);
    }

    // The rate is the file's own, which may differ from the one that the effect runs at.
    impulse.sampleRate = file.getSampleRate();

    return impulse;
}

void ConvolutionEffect::onComplexDataEvent (ComplexDataUIUpdaterBase::EventType type, juce::var)
{
    // Other events leave the samples as they are, and a rebuild for them would be wasted work.
    if (type != ComplexDataUIUpdaterBase::EventType::ContentChange && type != ComplexDataUIUpdaterBase::EventType::ContentRedirected)
        return;

    // A new file is made into convolvers at once, and heard from the next block. The audio thread makes none: from there
    // the reverb's loader makes them, and they are heard a fixed time after the next block starts.
    if (getMainController()->getKillStateHandler().getCurrentThread() == TargetThread::AudioThread)
        requestUpdateInBackground();
    else
        requestUpdate (juce::sendNotificationSync);
}

juce::ValueTree ConvolutionEffect::exportAsValueTree() const
{
    auto tree = MasterEffectProcessor::exportAsValueTree();

    for (int i = 0; i < numParameters; ++i)
        saveAttribute (tree, i);

    saveAudioSampleState (tree);
    return tree;
}

void ConvolutionEffect::restoreFromValueTree (const juce::ValueTree& tree)
{
    MasterEffectProcessor::restoreFromValueTree (tree);

    for (int i = 0; i < numParameters; ++i)
        loadAttribute (tree, i);

    // Comes after the attributes, so that an update set off by the restored file finds the saved
    // settings in place.
    restoreAudioSampleState (tree);
}
} // namespace vexa
