#include "project/ScriptFx1.h"

#include "base/threads/ChangeStamp.h"
#include "base/threads/RestRule.h"
#include "base/values/FloatSanitizers.h"

namespace project
{
using namespace nodalis;

namespace
{
// At the middle of their travel these give -12 dB and 1 kHz.
constexpr ParameterRange levelRange { .start = -100.0, .end = 0.0, .skew = 5.42227 };
constexpr ParameterRange cutoffRange { .start = 20.0, .end = 20000.0, .skew = 0.229905 };

constexpr auto filterSmoothingSeconds = 0.01;
constexpr auto levelSmoothingMilliseconds = 20.0;
constexpr auto lowPassMode = 0.0, highPassMode = 1.0;
} // namespace

/** The wet filters, after the convolution's convolvers, at the knobs' cutoffs, gliding as the nodes do. */
class ScriptFx1::WetTone final : public vexa::ConvolutionEffectBase::WetStage
{
public:
    WetTone (const WetSettings& wetSettings, double sampleRate)
        : settings (wetSettings), smoothingSkipsSeen (wetSettings.smoothingSkips.load())
    {
        for (const auto& [filter, mode] : { std::pair { &lowPass, lowPassMode }, std::pair { &highPass, highPassMode } })
        {
            filter->setType ((int) mode);
            filter->setSmoothing (filterSmoothingSeconds);
            filter->setNumChannels (2);
            filter->setSampleRate (sampleRate);
        }
    }

    void process (std::span<float* const> wet, int numSamples) noexcept override
    {
        lowPass.setFrequency (settings.cutoffs[0]);
        highPass.setFrequency (settings.cutoffs[1]);

        if (const auto skips = settings.smoothingSkips.load (std::memory_order_relaxed); skips != smoothingSkipsSeen)
        {
            smoothingSkipsSeen = skips;
            lowPass.skipSmoothing();
            highPass.skipSmoothing();
        }

        lowPass.render ({ .channels = wet, .numSamples = numSamples });
        highPass.render ({ .channels = wet, .numSamples = numSamples });
    }

    void reset() noexcept override
    {
        lowPass.reset();
        highPass.reset();
    }

private:
    const WetSettings& settings;
    std::uint32_t smoothingSkipsSeen;
    vexa::MultiChannelFilter<vexa::SimpleOnePoleSubType> lowPass, highPass;
};

ScriptFx1::ScriptFx1()
{
    // A level's reset starts at unity, as the parameter's default of 0 dB gives it, not from the silence of a gain node
    // that was given none; the paths' own resets put their levels in force at once.
    wetIn.setResetValue (0.0);
    wetIn.setSmoothing (levelSmoothingMilliseconds);
    convolution.setWetStage ([this] (double sampleRate, int) { return std::make_unique<WetTone> (wetSettings, sampleRate); });

    // The plug-in's input and output are what the host hears, beyond WetIn and WetOut: the reverb rests by them, once
    // its input has been silent for as long as the longest space reaches, whatever the space in force, so that the host
    // tool knows when it does.
    convolution.setRestFollowsOwner (true, vexa::RestRule::spaceReachSeconds);

    NodeParameterDataList parameters;
    createParameters (parameters);
    parameters.applyDefaults();
}

void ScriptFx1::createParameters (NodeParameterDataList& list)
{
    list.add<setLevel> (&wetIn, { .name = "WetIn", .defaultValue = 1 });
    list.add<setLevel> (&wet.level, { .name = "WetOut", .defaultValue = 1 });
    list.add<setLevel> (&dry.level, { .name = "DryOut", .defaultValue = 1 });
    list.add<&ScriptFx1::setWetLowPass> (this, { .name = "LPWet", .defaultValue = 1 });
    list.add<&ScriptFx1::setWetHighPass> (this, { .name = "HPWet", .defaultValue = 1 });
    list.add<setCutoff> (&dry.lowPass, { .name = "LPDry", .defaultValue = 1 });
    list.add<setCutoff> (&dry.highPass, { .name = "HPDry", .defaultValue = 1 });
}

void ScriptFx1::setLevel (Gain& gain, double position) { gain.setGain (levelRange.fromNormalised (position)); }
void ScriptFx1::setCutoff (OnePole& filter, double position) { filter.setFrequency (cutoffRange.fromNormalised (position)); }

void ScriptFx1::setWetLowPass (double position)
{
    setCutoff (wet.lowPass, position);
    wetSettings.cutoffs[0] = cutoffRange.fromNormalised (position);
}

void ScriptFx1::setWetHighPass (double position)
{
    setCutoff (wet.highPass, position);
    wetSettings.cutoffs[1] = cutoffRange.fromNormalised (position);
}

void ScriptFx1::setExternalData (const plyx::ExternalData& data, int slotIndex)
{
    using enum plyx::ExternalData::DataType;

    if (data.dataType == None || (data.dataType == AudioFile && slotIndex == 0))
        convolution.setExternalData (data, 0);
}

void ScriptFx1::prepare (const PrepareSpecs& specs)
{
    checkNumChannels (specs, traits.numChannels);

    convolution.prepare (specs);
    wetIn.prepare (specs);
    wet.prepare (specs);
    dry.prepare (specs);
    dryBuffer.setSize (specs.numChannels, specs.blockSize);

    reset();
    dry.reset();
}

void ScriptFx1::reset() noexcept
{
    wetIn.skipRamp();
    convolution.reset();
    wet.reset();
}

void ScriptFx1::process (const ProcessDataDyn& block) noexcept
{
    jassert (block.getNumChannels() == dryBuffer.getNumChannels() && block.numSamples <= dryBuffer.getNumSamples());

    takeRestoreHeardAtOnce();

    const ProcessDataDyn dryBlock { { dryBuffer.getArrayOfWritePointers(), block.channels.size() }, block.numSamples };
    const std::span<const float* const> channels { block.channels.data(), block.channels.size() };
    convolution.followOwnersInput (channels, block.numSamples);

    for (int channel = 0; channel < block.getNumChannels(); ++channel)
    {
        // A filter would keep a NaN in its memory for good.
        vexa::FloatSanitizers::sanitizeFloatArray (block[channel].data(), block.numSamples);
        juce::FloatVectorOperations::copy (dryBlock[channel].data(), block[channel].data(), block.numSamples);
    }

    wetIn.process (block);
    convolution.process (block);
    wet.level.process (block);
    dry.process (dryBlock);

    for (int channel = 0; channel < block.getNumChannels(); ++channel)
        juce::FloatVectorOperations::add (block[channel].data(), dryBlock[channel].data(), block.numSamples);

    convolution.followOwnersOutput (channels, block.numSamples);
}

void ScriptFx1::takeRestoreHeardAtOnce() noexcept
{
    const auto* playing = vexa::ChangeStamp::getPlaying();

    if (playing == nullptr || playing->getLastReleased() == releaseSeen)
        return;

    releaseSeen = playing->getLastReleased();

    // Its values came with this block. Nothing has been heard since it was asked for, so nothing plays that a jump
    // could click in; the reverb plays on, and takes its new space as it does, and the filters of both paths play on
    // with what they heard before.
    if (vexa::ChangeStamp::Ticket { playing, releaseSeen }.isHeardAtOnce())
    {
        wetIn.skipRamp();
        wet.skipSmoothing();
        dry.skipSmoothing();
        wetSettings.smoothingSkips.fetch_add (1, std::memory_order_relaxed);
    }
}

void ScriptFx1::processFrame (Frame frame) noexcept
{
    if (frame.size() != 2)
        return;

    std::array dryFrame { frame[0], frame[1] };

    wetIn.processFrame (frame);
    wet.processFrame (frame);
    dry.processFrame (dryFrame);

    frame[0] += dryFrame[0];
    frame[1] += dryFrame[1];
}

//==============================================================================
ScriptFx1::ToneAndLevel::ToneAndLevel()
{
    lowPass.setMode (lowPassMode);
    highPass.setMode (highPassMode);
    lowPass.setSmoothing (filterSmoothingSeconds);
    highPass.setSmoothing (filterSmoothingSeconds);
    level.setResetValue (0.0);
    level.setSmoothing (levelSmoothingMilliseconds);
}

void ScriptFx1::ToneAndLevel::prepare (const PrepareSpecs& specs)
{
    lowPass.prepare (specs);
    highPass.prepare (specs);
    level.prepare (specs);
}

void ScriptFx1::ToneAndLevel::reset() noexcept
{
    lowPass.reset();
    highPass.reset();
    level.skipRamp();
}

void ScriptFx1::ToneAndLevel::skipSmoothing() noexcept
{
    lowPass.skipSmoothing();
    highPass.skipSmoothing();
    level.skipRamp();
}

void ScriptFx1::ToneAndLevel::process (const ProcessDataDyn& block) noexcept
{
    lowPass.process (block);
    highPass.process (block);
    level.process (block);
}

void ScriptFx1::ToneAndLevel::processFrame (Frame frame) noexcept
{
    lowPass.processFrame (frame);
    highPass.processFrame (frame);
    level.processFrame (frame);
}
} // namespace project
