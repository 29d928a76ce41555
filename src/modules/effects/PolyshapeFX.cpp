/*
 * Drives each voice into a waveshaper, with optional oversampling and a filter against the offset
 * that shaping can leave. applyEffect cuts a voice's block into short slices, and processSlice
 * takes each through drive, bias, shaper, level compensation and offset filter, in that order.
 * Ramps, oversamplers and filters carry state from slice to slice, so they are held per voice and
 * prepared before audio runs. The display path sends a straight line through the same shaper and
 * curve tables, without touching the voices' state.
 */
#include "modules/effects/PolyshapeFX.h"

#include "data/Table.h"
#include "data/ring/SimpleRingBuffer.h"
#include "dsp/Signal.h"
#include "modules/effects/Shapers.h"

namespace vexa
{
namespace
{
constexpr auto family = shapers::Family::voice;
// Bounds the stack array in processSlice and the smallest size the oversamplers are prepared for.
constexpr int maxSliceLength = 64;
} // namespace

PolyshapeFX::PolyshapeFX (MainController* controller, const juce::String& initialId, int numVoices)
    : VoiceEffectProcessor (controller, initialId, numVoices), ProcessorWithStaticExternalData (controller, 2, 0)
{
    modChains.add ({ this, "Drive Modulation" });
    finaliseModChains();

    const auto voices = std::clamp (numVoices, 0, maxNumVoices);

    // One for each voice, since their filters remember past samples. The second argument is an
    // exponent: 2 stages of doubling, so the shaper runs at four times the rate.
    for (int i = 0; i < voices; ++i)
        oversamplers.push_back (
            std::make_unique<juce::dsp::Oversampling<float>> (2, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, false));

    // Makes one filter more than there are voices: 8 voices get 9. The list is thus never empty,
    // and the index taken in processSlice stays valid even with no voices.
    for (int i = 0; i <= voices; ++i)
    {
        auto filter = std::make_unique<DcFilter>();
        filter->setType (1);
        filter->setFrequency (20.0);
        filter->setNumChannels (2);
        dcFilters.push_back (std::move (filter));
    }

    addParameterIds ({ "Drive", "Mode", "Oversampling", "Bias" });

    // Displays of the buffer show this effect's curve.
    if (auto* display = getDisplayBuffer (0))
    {
        display->setPropertyObject (new BroadcasterPropertyObject (this));
        connectWaveformUpdaterToComplexUI (display, true);
    }
}

PolyshapeFX::~PolyshapeFX()
{
    // Undoes the connection made in the constructor, so that the display does not go on calling an
    // effect that is gone.
    if (auto* display = getDisplayBuffer (0))
        connectWaveformUpdaterToComplexUI (display, false);
}

float PolyshapeFX::getAttribute (int index) const
{
    switch (index)
    {
        case Drive: return juce::Decibels::gainToDecibels (drive.load(), -100.0f);
        case Mode: return (float) mode;
        case Oversampling: return oversampling ? 1.0f : 0.0f;
        case Bias: return bias;
        default: return 0.0f;
    }
}

float PolyshapeFX::getDefaultValue (int index) const
{
    switch (index)
    {
        case Drive:
        case Mode: return 1.0f;
        default: return 0.0f;
    }
}

void PolyshapeFX::setInternalAttribute (int index, float value)
{
    switch (index)
    {
        case Drive: drive = limitedDecibelsToGain (value); break;
        case Mode: mode = attributeToInt (value); break;
        case Oversampling: oversampling = value > 0.5f; break;
        case Bias:
            // An infinite offset would make every sample not a number.
            if (! std::isfinite (value))
                return;

            bias = value;
            break;
        default: return;
    }

    triggerWaveformUpdate();
}

std::span<const float> PolyshapeFX::getTableValues (int index)
{
    // A missing table gives an empty span rather than a null pointer with a size.
    auto* table = getTable (index);
    return table != nullptr ? std::span<const float> (table->getReadPointer(), (size_t) table->getTableSize()) : std::span<const float>();
}

void PolyshapeFX::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    VoiceEffectProcessor::prepareToPlay (sampleRate, samplesPerBlock);

    for (auto& ramp : driveRamps)
    {
        // The drive ramp steps once per sample: 50 ms at 44100 Hz are 2205 steps. The jump ends a
        // ramp that was under way at the old length.
        ramp.setRampLength ((int) std::floor (sampleRate * 0.05));
        ramp.jumpTo (ramp.getTarget());
    }

    for (auto& oversampler : oversamplers)
    {
        // Working memory is set up here, so processSlice need not allocate. The size is at least a
        // full slice, even when the announced block is shorter.
        oversampler->initProcessing ((size_t) std::max (samplesPerBlock, maxSliceLength));
        oversampler->reset();
    }

    // The spare filter too, so that a voice beyond the count is filtered alike.
    for (auto& filter : dcFilters)
    {
        filter->setSampleRate (sampleRate);
        filter->reset();
    }
}

void PolyshapeFX::startVoice (int voiceIndex, const VexaEvent& event)
{
    VoiceEffectProcessor::startVoice (voiceIndex, event);

    // A new note starts at the present drive instead of gliding there from the value this voice
    // held last time.
    if (juce::isPositiveAndBelow (voiceIndex, maxNumVoices))
        driveRamps[(size_t) voiceIndex].jumpTo (drive - 1.0f);
}

void PolyshapeFX::applyEffect (int voiceIndex, juce::AudioSampleBuffer& buffer, int startSample, int numSamples)
{
    if (! juce::isPositiveAndBelow (voiceIndex, maxNumVoices) || buffer.getNumChannels() < 2)
        return;

    for (int offset = 0; offset < numSamples; offset += maxSliceLength)
        processSlice (voiceIndex, buffer, startSample + offset, std::min (maxSliceLength, numSamples - offset));
}

void PolyshapeFX::processSlice (int voiceIndex, juce::AudioSampleBuffer& buffer, int startSample, int numSamples) noexcept
{
    auto& ramp = driveRamps[(size_t) voiceIndex];
    // The ramp carries the drive's excess over 1, so that a modulation value of 0 means unity.
    // With a drive of 2 and a modulation of 0.5, d becomes 1 + 0.5 x 1 = 1.5.
    ramp.setTarget (drive - 1.0f);

    const auto& entry = modChains[0];
    std::array<float, maxSliceLength> d;

    // Without a read pointer the chain holds one value for the whole slice. Either way numSamples
    // must not exceed 64, which the loop in applyEffect ensures.
    if (const auto* values = entry.getReadPointer (startSample))
        std::copy_n (values, numSamples, d.begin());
    else
        std::fill_n (d.begin(), numSamples, entry.getConstantValue());

    for (int i = 0; i < numSamples; ++i)
        d[(size_t) i] = 1.0f + d[(size_t) i] * ramp.getNextValue();

    // Read once, so that both channels and all later steps agree even if a parameter changes
    // during the slice.
    const int currentMode = mode;
    const float b = bias;
    float* channels[] { buffer.getWritePointer (0, startSample), buffer.getWritePointer (1, startSample) };

    // These two modes add the bias after the drive, so it stays a fixed shift; the others amplify
    // it too. For a sample of 0.2, bias 0.1 and d of 3, this branch gives 0.7 and the other 0.3 x
    // 4 = 1.2.
    if (currentMode == shapers::Sin || currentMode == shapers::TanCos)
    {
        for (auto* channel : channels)
            for (int i = 0; i < numSamples; ++i)
                channel[i] = channel[i] * d[(size_t) i] + b;
    }
    else
    {
        for (auto* channel : channels)
            for (int i = 0; i < numSamples; ++i)
                channel[i] = (channel[i] + b) * (1.0f + d[(size_t) i]);
    }

    const shapers::Context context { getTableValues (currentMode == shapers::AsymetricalCurve ? 1 : 0), 0.0f };

    // A voice beyond the oversamplers made at construction passes the shaper by, as an unknown mode does.
    if (! oversampling)
    {
        shapers::shapeBlock (family, currentMode, channels, numSamples, context);
    }
    else if (voiceIndex < (int) oversamplers.size())
    {
        auto& oversampler = *oversamplers[(size_t) voiceIndex];
        // The block refers to the buffer's own samples, so processSamplesDown writes the shaped
        // result back in place.
        juce::dsp::AudioBlock<float> block (channels, 2, (size_t) numSamples);
        auto up = oversampler.processSamplesUp (block);
        float* upChannels[] { up.getChannelPointer (0), up.getChannelPointer (1) };
        shapers::shapeBlock (family, currentMode, upChannels, (int) up.getNumSamples(), context);
        oversampler.processSamplesDown (block);
    }

    // Takes back part of the level that the drive added: the divisor is about 1.03 for a d of 1
    // and about 1.32 for a d of 10.
    for (auto* channel : channels)
        for (int i = 0; i < numSamples; ++i)
            channel[i] /= d[(size_t) i] * 0.03162f + 1.0f;

    if (b != 0.0f || currentMode == shapers::AsymetricalCurve)
    {
        // Voices beyond the count share the last, spare filter; with 8 voices, index 8 and above
        // use filter 8.
        auto& filter = *dcFilters[(size_t) std::min (voiceIndex, (int) dcFilters.size() - 1)];
        filter.render ({ .channels = { buffer.getArrayOfWritePointers(), (size_t) buffer.getNumChannels() },
                         .startSample = startSample,
                         .numSamples = numSamples });
    }
}

PolyshapeFX::WaveformTable PolyshapeFX::getWaveformTableValues (int)
{
    const auto a = (drive - 1.0f) * modChains[0].getMonophonicDisplayValue() + 1.0f;
    const int currentMode = mode;

    // Index 0 gives -a and index 256 gives 0, so the line spans the input range at the modulated
    // drive.
    for (size_t i = 0; i < displayValues.size(); ++i)
        displayValues[i] = ((float) i / 512.0f * 2.0f - 1.0f) * a;

    float* channels[] { displayValues.data() };
    shapers::shapeBlock (family, currentMode, channels, (int) displayValues.size(),
                         { getTableValues (currentMode == shapers::AsymetricalCurve ? 1 : 0), 0.0f });

    const auto normalisation = currentMode == shapers::Atan    ? 1.0f / std::atan (a)
                               : currentMode == shapers::Asinh ? 1.0f / std::asinh (a)
                                                               : 1.0f;
    // With a at 0 the division above yields infinity, which would spoil the drawing; the curve is
    // then left unscaled.
    return { displayValues, std::isfinite (normalisation) ? normalisation : 1.0f };
}

juce::ValueTree PolyshapeFX::exportAsValueTree() const
{
    auto tree = Processor::exportAsValueTree();
    // getTable is called through a non-const reference; the tables are only read here.
    auto& self = const_cast<PolyshapeFX&> (*this);

    for (const auto& [index, key] : { std::pair (0, "Curve"), std::pair (1, "AsymetricalCurve") })
        if (auto* table = self.getTable (index))
            tree.setProperty (key, table->toBase64String(), nullptr);

    // The bias too: it changes the sound, and would otherwise be lost at every save.
    for (int i = 0; i < numParameters; ++i)
        saveAttribute (tree, i);

    return tree;
}

void PolyshapeFX::restoreFromValueTree (const juce::ValueTree& tree)
{
    Processor::restoreFromValueTree (tree);

    // Uses the same keys as the export. A tree without one of them leaves that table as it is.
    for (const auto& [index, key] : { std::pair (0, "Curve"), std::pair (1, "AsymetricalCurve") })
        if (auto* table = getTable (index); table != nullptr && tree.hasProperty (key))
            table->fromBase64String (tree[key].toString());

    for (int i = Drive; i <= Oversampling; ++i)
        loadAttribute (tree, i);

    // Kept out of the loop above, so a tree that has no bias leaves the present one unchanged.
    if (tree.hasProperty ("Bias"))
        loadAttribute (tree, Bias);
}
} // namespace vexa
