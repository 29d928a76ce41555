/*
 * Runs the built-in effects through one table of cases, which holds for each type its settings, an
 * input, a check of the output and the ranges of its attributes. A test makes an effect from a
 * row, which also starts a note where the kind of effect needs one, sets attributes by id and
 * renders in place in blocks, with the calls that suit the effect's kind. The same rows serve the
 * checks of sound, of saving and restoring, and of finite output at extreme values. Further tests
 * cover routing, mixes outside 0 to 1, a saturator modulated to nothing and the attributes'
 * descriptions. The last test fails when an effect that the registry can create has no row.
 */
#include "core/processors/effects/MonophonicEffectProcessor.h"
#include "core/processors/effects/VoiceEffectProcessor.h"
#include "core/processors/modulators/ModulatorChain.h"
#include "core/processors/registry/ModuleTypes.h"
#include "data/SliderPackData.h"
#include "data/ring/SimpleRingBuffer.h"
#include "modules/effects/AnalyserEffect.h"
#include "modules/effects/ConvolutionEffect.h"
#include "modules/effects/CurveEq.h"
#include "modules/effects/EffectFixture.h"
#include "core/support/TestModules.h"
#include "support/AllocationGuard.h"

namespace vexa::test
{
namespace
{
/** The values between which an attribute is tried. */
struct Range
{
    // Looked up by name in the effect, so an id that the effect doesn't know fails the test that
    // sets it.
    const char* id;
    float low, high;
};

// One row of the table. The members are filled by position, so their order has to match the rows
// in makeCases.
struct TypeCase
{
    // The id that the registry creates the effect by, and that the effect must report as its type.
    const char* type;

    /** Attributes that set the effect up for the check, by id. */
    std::vector<std::pair<const char*, float>> setting;

    /** Makes the input of the check. */
    std::function<juce::AudioSampleBuffer()> input;

    /** Gets the effect, the input and what the effect made of it. */
    std::function<void (Processor&, const juce::AudioSampleBuffer&, const juce::AudioSampleBuffer&)> check;

    // The attributes to save and restore and to push to extremes. With none, the effect is still
    // rendered and restored as it was made.
    std::vector<Range> ranges;

    /** Prepares what attributes can't, before the settings. */
    std::function<void (Processor&)> setUp = {};
};

// Sixteen blocks of 512, so an impulse at 4096 falls on the first sample of a block with seven
// full blocks after the one it lies in.
constexpr int numSamples = 8192;

juce::AudioSampleBuffer noise() { return makeNoise (2, numSamples, 7, 0.5f); }
juce::AudioSampleBuffer constant (float value) { return makeConstant (2, numSamples, value); }

// The level is the peak of the sine. The rate has to equal the one the fixture prepares effects
// at, or the tone would have another pitch for the effect.
juce::AudioSampleBuffer sine (double frequency, float level)
{
    auto buffer = makeSine (2, numSamples, frequency, 44100.0);
    buffer.applyGain (level);
    return buffer;
}

/** The peak of the last quarter, which the filters have settled into. */
auto settlesAt (float level, float tolerance)
{
    // The level and tolerance are copied into the returned check, which runs long after this call
    // has ended.
    return [=] (Processor&, const juce::AudioSampleBuffer&, const juce::AudioSampleBuffer& out)
    {
        // Looks at samples 6144 to 8191. The magnitude is the absolute peak, which suits a sine
        // but can't tell a signal from its inverse. A boost of 12 dB, for instance, takes a peak
        // of 0.1 to 0.398.
        EXPECT_NEAR (out.getMagnitude (0, numSamples * 3 / 4, numSamples / 4), level, tolerance);
        EXPECT_NEAR (out.getMagnitude (1, numSamples * 3 / 4, numSamples / 4), level, tolerance);
    };
}

/** A band of +12 dB on the fundamental of middle C, in the pack that crossfade 0 selects. */
void raiseTheFundamental (Processor& effect) { dynamic_cast<SliderPackProcessor&> (effect).getSliderPack (0)->setValue (0, 12.0f); }

// Shared by both harmonic filters, so a change here alters the trials of the two alike.
const auto harmonicRanges =
    std::vector<Range> { { "NumFilterBands", 0, 6 }, { "QFactor", 0, 100 }, { "Crossfade", 0, 1 }, { "SemiToneTranspose", -24, 24 } };

// The position must be below numSamples, and the later echoes that a check reads have to fit in
// behind it.
juce::AudioSampleBuffer impulseAt (int position)
{
    auto buffer = constant (0.0f);
    buffer.setSample (0, position, 1.0f);
    buffer.setSample (1, position, 1.0f);
    return buffer;
}

// Needs at least one sample, as an empty buffer would give the index -1.
float last (const juce::AudioSampleBuffer& buffer, int channel) { return buffer.getSample (channel, buffer.getNumSamples() - 1); }

// For effects that let the signal through. The difference must be exactly 0, so even a gain that
// is off by rounding fails.
void expectUnchanged (Processor&, const juce::AudioSampleBuffer& in, const juce::AudioSampleBuffer& out)
{
    EXPECT_EQ (getLargestDifference (in, out), 0.0f);
}

/** Both channels end at this level. */
auto endsAt (float level, float tolerance = 1.0e-3f)
{
    // Reads one sample with its sign, unlike settlesAt, so it tells an inverted signal apart. It
    // suits constant inputs, where the last sample is the value that the effect has arrived at.
    return [=] (Processor&, const juce::AudioSampleBuffer&, const juce::AudioSampleBuffer& out)
    {
        EXPECT_NEAR (last (out, 0), level, tolerance);
        EXPECT_NEAR (last (out, 1), level, tolerance);
    };
}

const auto gainRanges = std::vector<Range> {
    { "Gain", -100, 24 }, { "Delay", 0, 1000 }, { "Width", 0, 200 }, { "Balance", -100, 100 }, { "InvertPolarity", 0, 1 }
};

// Builds the table afresh for each call, so no test sees state left by another. A new effect needs
// a row here, or CoverEveryBuiltInEffect fails.
std::vector<TypeCase> makeCases()
{
    // In the first row -6 dB is a factor of 10 ^ (-6 / 20) = 0.501187, and the inverted polarity
    // makes it negative.
    return {
        { "SimpleGain",
          { { "Gain", -6.0f }, { "InvertPolarity", 1.0f } },
          [] { return constant (1.0f); },
          endsAt (-0.501187f),
          gainRanges },
        { "EmptyFX", {}, noise, expectUnchanged, {} },
        { "SlotFX", {}, noise, expectUnchanged, {} },
        { "Analyser",
          { { "BufferSize", 4096 } },
          noise,
          [] (Processor& effect, const auto& in, const auto& out)
          {
              // The analyser must not touch the audio it shows. Its display buffer has to take the
              // size that the attribute asked for.
              expectUnchanged (effect, in, out);
              EXPECT_EQ (dynamic_cast<AnalyserEffect&> (effect).getDisplayBuffer (0)->getNumSamples(), 4096);
          },
          { { "PreviewType", 0, 4 }, { "BufferSize", 0, 1.0e9f } } },
        { "Chorus",
          // A still LFO, no width and no feedback: the delayed signal is the input itself.
          { { "Rate", 0.0f }, { "Width", 0.0f }, { "Feedback", 0.5f } },
          noise,
          [] (Processor&, const auto& in, const auto& out)
          {
              auto expected = in;
              // The mix adds 0.53 of the input and subtracts 0.47 of the delayed signal. As the
              // two are the same here, 0.06 of the input is left.
              expected.applyGain (0.53f - 0.47f);
              EXPECT_LT (getLargestDifference (expected, out), 1.0e-6f);
          },
          { { "Rate", 0, 1 }, { "Width", 0, 1 }, { "Feedback", 0, 1 }, { "Delay", 0, 1 } } },
        { "Delay",
          { { "TempoSync", 0.0f },
            { "DelayTimeLeft", 10.0f },
            { "DelayTimeRight", 20.0f },
            { "Mix", 1.0f },
            { "FeedbackLeft", 0.5f },
            { "FeedbackRight", 0.0f } },
          [] { return impulseAt (4096); },
          [] (Processor&, const auto&, const auto& out)
          {
              EXPECT_EQ (out.getSample (0, 4096), 0.0f);
              // Without tempo sync the times are milliseconds, and 10 ms are 441 samples. The echo
              // comes back once more after another 441, halved by the feedback of 0.5. With the
              // mix at 1, nothing is heard at the impulse itself.
              EXPECT_NEAR (out.getSample (0, 4096 + 441), 1.0f, 1.0e-6f);
              EXPECT_NEAR (out.getSample (0, 4096 + 882), 0.5f, 1.0e-6f);
              EXPECT_NEAR (out.getSample (1, 4096 + 882), 1.0f, 1.0e-6f);
              // The right channel has no feedback, so its single echo after 20 ms, or 882 samples,
              // must not return at twice that distance.
              EXPECT_EQ (out.getSample (1, 4096 + 1764), 0.0f);
          },
          { { "DelayTimeLeft", 0, 5000 },
            { "DelayTimeRight", 0, 5000 },
            { "FeedbackLeft", -1, 1 },
            { "FeedbackRight", -1, 1 },
            { "LowPassFreq", 20, 20000 },
            { "VxPassFreq", 20, 20000 },
            { "Mix", 0, 1 },
            { "TempoSync", 0, 1 } } },
        { "Dynamics",
          { { "CompressorEnabled", 1.0f }, { "CompressorThreshold", -20.0f }, { "CompressorRatio", 4.0f }, { "CompressorMakeup", 1.0f } },
          [] { return constant (1.0f); },
          endsAt (1.0f),
          { { "GateEnabled", 0, 1 },
            { "GateThreshold", -100, 0 },
            { "GateAttack", 0, 1000 },
            { "GateRelease", 0, 1000 },
            { "CompressorEnabled", 0, 1 },
            { "CompressorThreshold", -100, 0 },
            { "CompressorRatio", 0, 32 },
            { "CompressorAttack", 0, 1000 },
            { "CompressorRelease", 0, 1000 },
            { "CompressorMakeup", 0, 1 },
            { "LimiterEnabled", 0, 1 },
            { "LimiterThreshold", -100, 0 },
            { "LimiterAttack", 0, 1000 },
            { "LimiterRelease", 0, 1000 },
            { "LimiterMakeup", 0, 1 } } },
        { "PhaseFX",
          // The stages pass a constant, and the feedback loop raises it by 1 / (1 - 0.99 x 0.7).
          {},
          [] { return constant (1.0f); },
          endsAt (1.0f + 1.0f / (1.0f - 0.693f), 1.0e-2f),
          { { "Frequency1", 0, 30000 }, { "Frequency2", 0, 30000 }, { "Feedback", -1, 1 }, { "Mix", 0, 1 } } },
        { "RouteFX",
          {},
          noise,
          [] (Processor& effect, const auto& in, const auto&)
          {
              // What the check rendered had no sends; this one sends the left channel onto the right.
              auto& route = dynamic_cast<MasterEffectProcessor&> (effect);
              route.getMatrix().addSendConnection (0, 1);
              // Rendering works in place, so a copy goes in and the input stays available for the
              // comparison.
              auto buffer = in;
              route.renderWholeBuffer (buffer);
              EXPECT_EQ (buffer.getSample (0, 100), in.getSample (0, 100));
              EXPECT_FLOAT_EQ (buffer.getSample (1, 100), in.getSample (0, 100) + in.getSample (1, 100));
          },
          {} },
        { "Saturator",
          { { "Saturation", 0.5f } },
          [] { return constant (0.5f); },
          endsAt (0.75f, 1.0e-5f),
          { { "Saturation", -1, 1 }, { "WetAmount", 0, 1 }, { "PreGain", -100, 24 }, { "PostGain", -100, 24 } } },
        { "SimpleReverb",
          { { "DryLevel", 0.0f } },
          [] { return impulseAt (0); },
          [] (Processor&, const auto&, const auto& out)
          {
              // The dry level is 0 and the input is silent after its first sample, so whatever
              // sounds here, some 90 to 113 ms later, is the reverb's tail.
              EXPECT_GT (out.getMagnitude (0, 4000, 1000), 1.0e-4f);
              EXPECT_GT (out.getMagnitude (1, 4000, 1000), 1.0e-4f);
          },
          { { "RoomSize", 0, 1 },
            { "Damping", 0, 1 },
            { "WetLevel", 0, 1 },
            { "DryLevel", 0, 1 },
            { "Width", 0, 1 },
            { "FreezeMode", 0, 1 } } },
        { "ShapeFX",
          // Atan at unity gain, without the filters, the limiter and the autogain.
          { { "Mode", 2.0f }, { "BypassFilters", 1.0f }, { "LimitInput", 0.0f }, { "Autogain", 0.0f } },
          [] { return constant (0.5f); },
          endsAt (std::atan (0.5f), 1.0e-5f),
          { { "BiasLeft", -1, 1 },
            { "BiasRight", -1, 1 },
            { "HighPass", 0, 40000 },
            { "LowPass", 0, 40000 },
            { "Mode", -1, 40 },
            { "Oversampling", 0, 32 },
            { "Gain", -100, 60 },
            { "Reduce", 0, 16 },
            { "Autogain", 0, 1 },
            { "LimitInput", 0, 1 },
            { "Drive", 0, 1 },
            { "Mix", 0, 1 },
            { "BypassFilters", 0, 1 } } },
        { "PolyshapeFX",
          // At 0 dB drive and a neutral modulation the drive is 1, and the level compensation 1 / 1.03162.
          { { "Mode", 4.0f } },
          [] { return constant (0.25f); },
          endsAt (std::sin (0.25f) / 1.03162f, 1.0e-4f),
          { { "Drive", -100, 60 }, { "Mode", -1, 40 }, { "Oversampling", 0, 1 }, { "Bias", -1, 1 } } },
        { "Convolution",
          { { "DryGain", -100.0f }, { "WetGain", 0.0f } },
          [] { return impulseAt (4096); },
          [] (Processor&, const auto&, const auto& out)
          {
              // The impulse response is a single one after 100 samples; the wet path is at half level.
              EXPECT_NEAR (out.getSample (0, 4096 + 100), 0.5f, 1.0e-3f);
              // Covers everything before the impulse's response at 4196. It fails if the dry path
              // lets the impulse at 4096 through, or if the response arrives early.
              EXPECT_NEAR (out.getMagnitude (0, 0, 4096 + 100), 0.0f, 1.0e-3f);
          },
          { { "DryGain", -100, 0 },
            { "WetGain", -100, 0 },
            { "Latency", 0, 1024 },
            { "ImpulseLength", 0, 1 },
            { "ProcessInput", 0, 1 },
            { "Predelay", 0, 1000 },
            { "VxCut", 20, 20000 },
            { "Damping", -100, 0 },
            { "FFTType", 0, 5 } },
          [] (Processor& effect)
          {
              // The impulse is loaded at the rate the effect is prepared for, so its one stays at
              // sample 100 and the check can count on that place.
              auto impulse = makeConstant (2, 1024, 0.0f);
              impulse.setSample (0, 100, 1.0f);
              impulse.setSample (1, 100, 1.0f);
              dynamic_cast<ConvolutionEffect&> (effect).getBuffer().loadFromEmbeddedData (impulse, 44100.0);
          } },
        { "PolyphonicFilter",
          { { "Mode", 0.0f }, { "Frequency", 1000.0f } },
          [] { return sine (10000.0, 0.5f); },
          settlesAt (0.0f, 0.01f),
          { { "Gain", -100, 24 },
            { "Frequency", 0, 40000 },
            { "Q", 0, 20 },
            { "Mode", -1, 20 },
            { "Quality", 0, 1024 },
            { "BipolarIntensity", -3, 3 } } },
        { "CurveEq",
          {},
          [] { return sine (1000.0, 0.1f); },
          settlesAt (0.398f, 0.01f),
          { { "Gain", -100, 24 }, { "Freq", 0, 40000 }, { "Q", 0, 20 }, { "Enabled", 0, 1 }, { "Type", -1, 10 } },
          [] (Processor& effect) { dynamic_cast<CurveEq&> (effect).addFilterBand (1000.0, 12.0); } },
        { "HarmonicFilter",
          { { "Crossfade", 0.0f } },
          [] { return sine (261.6256, 0.1f); },
          settlesAt (0.398f, 0.02f),
          harmonicRanges,
          raiseTheFundamental },
        { "HarmonicFilterMono",
          { { "Crossfade", 0.0f } },
          [] { return sine (261.6256, 0.1f); },
          settlesAt (0.398f, 0.02f),
          harmonicRanges,
          raiseTheFundamental },
        { "MidiMetronome", {}, noise, expectUnchanged, { { "Enabled", 0, 1 }, { "Volume", -100, 100 } } },
        { "SendFX", {}, noise, expectUnchanged, { { "Gain", -100, 24 }, { "SendIndex", -1, 10 } } },
        { "StereoFX",
          { { "Width", 0.0f } },
          noise,
          [] (Processor&, const auto& in, const auto& out)
          {
              // At width 0 the sides vanish and both channels carry the mean of the two: inputs of
              // 0.4 and 0.2 would both become 0.3.
              EXPECT_FLOAT_EQ (out.getSample (0, 10), (in.getSample (0, 10) + in.getSample (1, 10)) * 0.5f);
              EXPECT_FLOAT_EQ (out.getSample (1, 10), out.getSample (0, 10));
          },
          { { "Pan", -100, 100 }, { "Width", 0, 200 } } },
    };
}

struct EffectTypes : EffectFixture
{
    // Gives an effect that is ready to render, or null if the registry can't make the type. The
    // setup comes before the note starts, so the voice begins with the bands, slider values or
    // impulse in place.
    std::unique_ptr<Processor> make (const TypeCase& c)
    {
        auto effect = create (c.type, 8);

        if (effect != nullptr && c.setUp)
            c.setUp (*effect);

        // Note 60 is middle C at 261.6256 Hz, the very frequency that the harmonic filters' rows
        // play as their input. Another note would move the raised band away from the tone.
        const VexaEvent note (VexaEvent::Type::NoteOn, 60, 100);

        // Casting a null pointer gives null again, so a failed creation falls through both
        // branches and is returned as it is.
        if (auto* voices = dynamic_cast<VoiceEffectProcessor*> (effect.get()))
            voices->startVoice (0, note);
        else if (auto* monophonic = dynamic_cast<MonophonicEffectProcessor*> (effect.get()))
            monophonic->startMonophonicVoice (note);

        return effect;
    }

    static void set (Processor& effect, const juce::Identifier& id, float value)
    {
        // A failed assertion leaves only this function, not the test that called it. The attribute
        // is then left alone and the test goes on, marked as failed.
        const auto index = effect.getParameterIndexForIdentifier (id);
        ASSERT_GE (index, 0) << id.toString();
        effect.setAttribute (index, value, juce::dontSendNotification);
    }

    /** In blocks, as the effect's kind of chain renders it. */
    static void render (Processor& effect, juce::AudioSampleBuffer& buffer)
    {
        for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
        {
            const auto length = std::min (blockSize, buffer.getNumSamples() - start);
            // Refers to the buffer's own samples, so the effect writes straight into the caller's
            // audio. No sample memory is allocated, which matters under the guard in expectFinite.
            juce::AudioSampleBuffer block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);

            if (auto* master = dynamic_cast<MasterEffectProcessor*> (&effect))
            {
                // The modulation chains are rendered before the effect runs over the block, so
                // that it finds their values for this block.
                master->renderAllChains (block, 0, length);
                master->renderWholeBuffer (block);
            }
            else if (auto* voices = dynamic_cast<VoiceEffectProcessor*> (&effect))
            {
                // Only voice 0 is rendered, the one that make has started. The callback comes
                // before the voice, and the chains for the whole effect come after it, in the
                // order kept for each block.
                voices->preRenderCallback (0, length);
                voices->renderVoice (0, block, 0, length);
                voices->renderAllChains (block, 0, length);
            }
            else
            {
                // Monophonic effects end up here. The cast is to a reference, so a processor that
                // is no effect at all throws instead of passing unrendered.
                dynamic_cast<EffectProcessor&> (effect).renderAllChains (block, 0, length);
            }
        }
    }

    // Infinities and NaN both count as failures, and the first one found ends the search. An empty
    // buffer is finite.
    static bool isFinite (const juce::AudioSampleBuffer& buffer)
    {
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (const auto sample : samplesOf (buffer, channel))
                if (! std::isfinite (sample))
                    return false;

        return true;
    }

    /** Renders loud noise without allocating, and expects nothing but numbers. */
    static void expectFinite (Processor& effect, const juce::String& what)
    {
        // Peaks at 4, about 12 dB over full scale. The buffer is made before the guard goes up,
        // since making it allocates.
        auto buffer = makeNoise (2, 4 * blockSize, 3, 4.0f);
        {
            // The guard's scope ends before the expectation below, whose failure message may
            // allocate strings of its own.
            const AllocationGuard guard;
            render (effect, buffer);
        }

        EXPECT_TRUE (isFinite (buffer)) << what;
    }
};

using RoutingEffect = EffectFixture;

TEST_F (RoutingEffect, SendsAsManyChannelsAsItsMatrixHasAndCanBeLeftWithoutASend)
{
    auto route = create<MasterEffectProcessor> ("RouteFX");
    ASSERT_NE (route, nullptr);
    auto& matrix = route->getMatrix();
    // Both counts are raised to four before any send is added, as the sends use channels 2 and 3.
    matrix.setNumSourceChannels (4);
    matrix.setNumDestinationChannels (4);

    const std::pair<int, int> sends[] { { 0, 2 }, { 1, 3 }, { 2, 3 } };

    for (const auto& [source, destination] : sends)
        ASSERT_TRUE (matrix.addSendConnection (source, destination));

    juce::AudioSampleBuffer buffer (4, 16);

    // The channels hold 1, 2, 4 and 8, so a sum shows which channels went into it.
    for (int channel = 0; channel < 4; ++channel)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), (float) (1 << channel), 16);

    // In ascending order of the sources, so that what channel 2 took from channel 0 goes on to channel 3.
    route->renderWholeBuffer (buffer);
    // Channel 2 becomes 4 + 1 = 5, and channel 3 becomes 8 + 2 + 5 = 15. Had channel 2 been sent
    // on before it took channel 0, channel 3 would end at 14.
    const float expected[] { 1.0f, 2.0f, 4.0f + 1.0f, 8.0f + 2.0f + 5.0f };

    for (int channel = 0; channel < 4; ++channel)
        EXPECT_EQ (buffer.getSample (channel, 15), expected[channel]) << channel;

    for (const auto& [source, destination] : sends)
        ASSERT_TRUE (matrix.removeSendConnection (source, destination));

    // Once its send is removed, each source must report -1, which also holds for channel 3, which
    // never had one.
    for (int source = 0; source < 4; ++source)
        EXPECT_EQ (matrix.getSendForSourceChannel (source), -1) << "a channel sent onto itself would be left";
}

TEST_F (EffectTypes, DoWhatTheySayToASignal)
{
    for (const auto& c : makeCases())
    {
        SCOPED_TRACE (c.type);
        auto effect = make (c);
        // Ends the whole test, not just this row, because everything after it dereferences the
        // effect.
        ASSERT_NE (effect, nullptr);
        EXPECT_EQ (effect->getType().toString(), c.type);
        EXPECT_EQ (effect->getName(), ModuleTypes::getDisplayName (c.type));

        // The settings come after make, so they act on an effect that has already been set up and
        // may have a voice playing.
        for (const auto& [id, value] : c.setting)
            set (*effect, id, value);

        const auto input = c.input();
        auto output = input;
        render (*effect, output);
        c.check (*effect, input, output);
    }
}

TEST_F (EffectTypes, RestoreWhatTheySave)
{
    for (const auto& c : makeCases())
    {
        SCOPED_TRACE (c.type);
        auto effect = make (c);

        // Takes each attribute to three quarters of its range, away from both ends: a gain from
        // -100 to 24 dB gets -100 + 124 x 0.75 = -7.
        for (const auto& range : c.ranges)
            set (*effect, range.id, range.low + (range.high - range.low) * 0.75f);

        const auto saved = effect->exportAsValueTree();
        // A second effect from the same row, still without the changed attributes. What it has of
        // them after the restore must have come from the saved tree.
        auto restored = make (c);
        restored->restoreFromValueTree (saved);

        EXPECT_TRUE (restored->exportAsValueTree().isEquivalentTo (saved)) << saved.toXmlString();

        for (int i = 0; i < effect->getNumParameters(); ++i)
        {
            // Attributes that the tree doesn't hold are passed over, as a restore can't bring them
            // back. The others are compared with what the first effect reports, not with what was
            // set, so an effect may round or limit a value.
            if (const auto id = effect->getIdentifierForParameterIndex (i); saved.hasProperty (id))
            {
                EXPECT_EQ (restored->getAttribute (i), effect->getAttribute (i)) << id.toString();
            }
        }
    }
}

TEST_F (EffectTypes, StayFiniteAtTheEndsOfEveryAttributeAndBeyond)
{
    // Automation and scripts may send values far outside the range, or infinities.
    constexpr auto infinity = std::numeric_limits<float>::infinity();
    // Two ends come from the range itself, the other four ignore it. An attribute is thus tried at
    // both its limits, far beyond them on both sides, and at both infinities.
    const std::function<float (const Range&)> ends[] {
        [] (const Range& range) { return range.low; }, [] (const Range& range) { return range.high; },
        [] (const Range&) { return -1.0e9f; },         [] (const Range&) { return 1.0e9f; },
        [] (const Range&) { return -infinity; },       [] (const Range&) { return infinity; }
    };

    for (const auto& c : makeCases())
    {
        SCOPED_TRACE (c.type);

        for (const auto& end : ends)
        {
            // Gathers the extreme values of all the attributes, while a fresh effect gets just one
            // of them at a time. A failure of the single one names its attribute; one that shows
            // only here comes from a combination.
            auto all = make (c);

            for (const auto& range : c.ranges)
            {
                auto one = make (c);
                set (*one, range.id, end (range));
                set (*all, range.id, end (range));
                expectFinite (*one, juce::String (range.id) + " at " + juce::String (end (range)));
            }

            // The value is just for the message and is taken from the first range. A row without
            // ranges has no front element to read, so an empty Range stands in for it.
            expectFinite (*all, "all at " + juce::String (end (c.ranges.empty() ? Range {} : c.ranges.front())));
        }
    }
}

TEST_F (EffectTypes, MixBeyondTheEndsOfTheirMixAsTheyAreGiven)
{
    const auto input = makeNoise (2, 2 * blockSize, 3, 0.5f);

    for (const auto& [type, id] : { std::pair ("PhaseFX", "Mix"), std::pair ("Saturator", "WetAmount"), std::pair ("ShapeFX", "Mix") })
    {
        const auto renderAt = [&] (float mix, float* reported = nullptr)
        {
            // Each run has a new effect, so no filter or feedback state carries over, and the
            // outputs differ by the mix alone.
            auto effect = create (type);

            // Of the three types, only those that know this id get the amount. The lookup gives a
            // negative index for the rest.
            if (effect->getParameterIndexForIdentifier ("Saturation") >= 0)
                set (*effect, "Saturation", 0.5f);

            set (*effect, id, mix);

            // The shaper ramps to a new mix, and takes it at once when it is prepared.
            effect->prepareToPlay (sampleRate, blockSize);

            // Asked for only by the runs with an unusual mix. The infinity is sent before the
            // rendering, so the output below also shows that it left no trace in the sound.
            if (reported != nullptr)
            {
                // What is no finite number leaves the mix as it is.
                set (*effect, id, std::numeric_limits<float>::infinity());
                *reported = effect->getAttribute (effect->getParameterIndexForIdentifier (id));
            }

            auto output = input;
            render (*effect, output);
            return output;
        };

        // The reference for the fully wet signal, which the expected values are built from
        // together with the input.
        const auto wet = renderAt (1.0f);

        for (const auto mix : { 2.0f, -0.5f })
        {
            SCOPED_TRACE (juce::String (type) + " at " + juce::String (mix));
            float reported = 0.0f;
            const auto output = renderAt (mix, &reported);
            // Compared exactly, so a mix that was limited to 0 to 1 is caught here before the
            // samples are looked at.
            EXPECT_EQ (reported, mix);

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < input.getNumSamples(); i += 13)
                    ASSERT_NEAR (output.getSample (channel, i),
                                 (1.0f - mix) * input.getSample (channel, i) + mix * wet.getSample (channel, i), 1.0e-5f)
                        << channel << ", " << i;
        }
    }
}

TEST_F (EffectTypes, ASaturatorModulatedToNothingLeavesTheSignalAtAnyAmount)
{
    // The chain's factory finds modules by type, so the modulator has to be registered before one
    // can be added. It holds a fixed value, which a real LFO would not.
    controller.getModuleRegistry().add<SteadyModulator> ("LFO");
    auto saturator = create ("Saturator");
    auto& chain = dynamic_cast<ModulatorChain&> (*saturator->getChildProcessor (0));
    addModule<SteadyModulator> (chain, "LFO", "Nothing").value = 0.0f;
    // The effect was prepared when it was made, before the modulator existed, so it is prepared
    // again with the full chain.
    saturator->prepareToPlay (sampleRate, blockSize);
    // An infinite amount times a modulation of 0 would be NaN, which equals nothing and would fail
    // the exact comparison below.
    set (*saturator, "Saturation", std::numeric_limits<float>::infinity());

    auto buffer = makeNoise (2, 4 * blockSize, 3, 0.5f);
    const auto input = buffer;
    render (*saturator, buffer);

    // The first sample has the curve that the attribute set; every later one follows the modulation.
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 1; i < buffer.getNumSamples(); i += 7)
            ASSERT_EQ (buffer.getSample (channel, i), input.getSample (channel, i)) << channel << ", " << i;
}

TEST_F (EffectTypes, DescribeTheAttributesThatHaveTextsInIndexOrder)
{
    const struct
    {
        const char* type;
        // The position in the list is the attribute's index. An empty list means that even index 0
        // must have no description.
        std::vector<const char*> texts;
    } cases[] {
        { "Chorus",
          { "The rate of the chorus", "The stereo width of the chorus", "The feedback amount of the chorus",
            "The delay amount of the chorus" } },
        { "CurveEq",
          { "The gain in decibels if supported from the filter type.", "The frequency in Hz.", "The bandwidth of the filter if supported.",
            "the state of the filter band.", "the filter type of the filter band.",
            "the offset that can be used to get the desired formula." } },
        { "SimpleGain", {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.type);
        auto effect = create (c.type);
        ASSERT_NE (effect, nullptr);

        for (int i = 0; i < (int) c.texts.size(); ++i)
            EXPECT_EQ (effect->getDescriptionForParameterIndex (i), juce::String (c.texts[(size_t) i]))
                << effect->getIdentifierForParameterIndex (i).toString();

        // Past the texts, and for an effect that gives none, the description is empty.
        EXPECT_EQ (effect->getDescriptionForParameterIndex ((int) c.texts.size()), juce::String());
        EXPECT_EQ (effect->getDescriptionForParameterIndex (-1), juce::String());
    }
}

// Ties the table to the list of module types, so an effect added to the registry can't go untested
// unnoticed.
TEST_F (EffectTypes, CoverEveryBuiltInEffect)
{
    juce::StringArray tested;

    for (const auto& c : makeCases())
        tested.add (c.type);

    for (const auto& type : ModuleTypes::getTypes (ModuleTypes::Family::effect))
    {
        // Types that are listed but can't be created by this registry are passed over, since no
        // row could make them.
        if (controller.getModuleRegistry().canCreate (type.id))
        {
            EXPECT_TRUE (tested.contains (type.id)) << type.id;
        }
    }
}
} // namespace
} // namespace vexa::test
