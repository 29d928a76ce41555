/*
 * Declares a set of audio modules behind the common DspBaseObject interface, so that a caller can
 * prepare, drive and set any of them by index without knowing its type. NamedModule adds the list
 * of parameter names; modules without names derive from the base directly. The members show who
 * may touch them: atomics cross between the setters and the audio thread, a spin lock guards
 * smoothers and ramps that both sides change, and plain filter states or phases belong to
 * processing. prepareToPlay should come before the first block, since it supplies the real sample
 * rate.
 */
#pragma once

#include "dsp/DelayLine.h"
#include "dsp/LinearRamp.h"
#include "dsp/Smoother.h"
#include "nodes/graph/modules/DspBaseObject.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

/** The twelve modules of the library "core". Each processes one or two channels in place; a module that needs two does
    nothing with any other count. Parameter setters may come from a script thread while the audio thread processes.
*/
namespace vexa::ScriptingDsp
{
/** A module whose parameters have names: each name is a constant whose value is the parameter's index. */
class NamedModule : public DspBaseObject
{
public:
    explicit NamedModule (std::initializer_list<const char*> parameterNames) : names (parameterNames) {}

    int getNumParameters() const override { return (int) names.size(); }
    // Equal to the number of parameters by design, as both count the same list; a name's position
    // is its parameter index.
    int getNumConstants() const override { return (int) names.size(); }
    void getConstantName (int index, char* name, int& nameLength) const override;

private:
    // Holds the pointers and doesn't copy the text, so the names must outlive the module. The
    // constructors here pass string literals, which do.
    const std::vector<const char*> names;
};

// A volume control without clicks, with two ways to smooth it: a fixed one-pole filter in fast
// mode, or a smoother with an adjustable time.
class SmoothedGainer final : public NamedModule
{
public:
    SmoothedGainer();

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void processBlock (float** data, int numChannels, int numSamples) override;
    float getParameter (int index) const override;
    void setParameter (int index, float newValue) override;

private:
    Smoother smoother;
    SpinLock smootherLock;
    std::atomic<float> gain { 1.0f }, smoothingTime { 200.0f };
    std::atomic<bool> fastMode { true };
    // Used by processBlock alone and therefore not atomic. It starts at 0, so the first block in
    // fast mode fades in from silence.
    float fastGain = 0.0f;
};

// Smooths the samples themselves, not a control value. Its single parameter, the smoothing time,
// is set and read at any index.
class SignalSmoother final : public DspBaseObject
{
public:
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void processBlock (float** data, int numChannels, int numSamples) override;
    int getNumParameters() const override { return 1; }
    float getParameter (int) const override { return smoothingTime; }
    void setParameter (int, float newValue) override;

private:
    std::array<Smoother, 2> smoothers;
    std::atomic<float> smoothingTime { 0.0f };
};

// A phase shifter with one coefficient per channel. Despite the parameter names, "DelayLeft" and
// "DelayRight" are these filter coefficients and not times.
class Allpass final : public NamedModule
{
public:
    Allpass();

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void processBlock (float** data, int numChannels, int numSamples) override;
    float getParameter (int index) const override;
    void setParameter (int index, float newValue) override;

private:
    static float processSample (float& state, float coefficient, float input) noexcept;

    std::array<LinearRamp<float>, 2> coefficients;
    // Written by setParameter and read by processBlock, which passes them to the ramps; only the
    // audio side and prepareToPlay move the ramps.
    std::array<std::atomic<float>, 2> targets {};
    std::array<Smoother, 2> smoothers;
    // The memory of each channel's filter. It has to persist between blocks, or every block would
    // start with a jump.
    std::array<float, 2> states {};
};

// Changes the stereo width. Each sample pair is computed on its own, so there is nothing to
// prepare, and the default width of 1 passes the signal on unchanged.
class MidSideEncoder final : public NamedModule
{
public:
    MidSideEncoder() : NamedModule ({ "Width" }) {}

    void prepareToPlay (double, int) override {}
    void processBlock (float** data, int numChannels, int numSamples) override;
    float getParameter (int index) const override { return index == 0 ? width.load() : 0.0f; }
    void setParameter (int index, float newValue) override;

private:
    std::atomic<float> width { 1.0f };
};

// Only reads the audio; the results are the levels that getParameter returns at indices 5 to 8.
class PeakMeter final : public NamedModule
{
public:
    PeakMeter();

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void processBlock (float** data, int numChannels, int numSamples) override;
    float getParameter (int index) const override;
    void setParameter (int index, float newValue) override;

    /** 512 samples at 44100 Hz, the block that the decay factors are given for. */
    static constexpr double referenceBlockDuration = 0.011609977324263039;

private:
    void updateCoefficients() noexcept;

    std::atomic<bool> peakEnabled { true }, rmsEnabled { false }, stereoMode { true };
    std::atomic<float> peakDecay { 0.3f }, rmsDecay { 0.5f };
    std::array<std::atomic<float>, 2> peakLevels {}, rmsLevels {};
    // In seconds. updateCoefficients divides it by the reference, so the starting value gives an
    // exponent of 1.
    double blockDuration = referenceBlockDuration;
    // The decay factors converted to the actual block length. They start equal to `peakDecay` and
    // `rmsDecay`, because the duration starts at the reference.
    std::atomic<float> peakCoefficient { 0.3f }, rmsCoefficient { 0.5f };
};

// Makes a stereo impression from similar channels and sets the width. The amount is limited to 0
// to 1, which keeps the largest allpass coefficient at about 0.943, below the cap of 0.999.
class StereoWidener final : public NamedModule
{
public:
    StereoWidener();

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void processBlock (float** data, int numChannels, int numSamples) override;
    float getParameter (int index) const override;
    void setParameter (int index, float newValue) override;

private:
    std::array<Allpass, 3> allpasses;
    MidSideEncoder encoder;
    std::atomic<float> width { 0.5f }, amount { 0.0f };
    // `time` is in seconds, grows with each processed stereo block and drives the slow movement of
    // the coefficients.
    double sampleRate = 44100.0, time = 0.0;
};

// Adds a sine to the left channel and, in stereo, copies that result to the right. Its parameters
// can't be read back: getParameter gives -1 at any index.
class SineGenerator final : public NamedModule
{
public:
    SineGenerator();

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void processBlock (float** data, int numChannels, int numSamples) override;
    float getParameter (int) const override { return -1.0f; }
    void setParameter (int index, float newValue) override;

private:
    double getIncrement() const noexcept;

    SpinLock lock;
    double sampleRate = 44100.0, phase = 0.0;
    // `phaseOffset` is in radians and `glideTime` in seconds; a glide time of 0 gives a ramp of no
    // length.
    float frequency = 220.0f, phaseOffset = 0.0f, glideTime = 0.0f;
    LinearRamp<double> increment;
    LinearRamp<float> amplitude { 1.0f };
};

/** Its one parameter, "Gain", is set and read at any index. */
class NoiseGenerator final : public NamedModule
{
public:
    NoiseGenerator();

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void processBlock (float** data, int numChannels, int numSamples) override;
    float getParameter (int) const override { return gainTarget; }
    void setParameter (int, float newValue) override;

private:
    SpinLock lock;
    // Drawn from only under `lock`, in processBlock, once the constructor has seeded it.
    juce::Random random;
    LinearRamp<float> gain;
    std::atomic<float> gainTarget { 1.0f };
};

// Replaces the input with a sum of six harmonics, whose amplitudes are the parameters. All start
// at 0, so the module is silent until one is set.
class AdditiveSynthesiser final : public DspBaseObject
{
public:
    static constexpr int numPartials = 6;

    void prepareToPlay (double, int) override {}
    void processBlock (float** data, int numChannels, int numSamples) override;
    int getNumParameters() const override { return numPartials; }
    float getParameter (int index) const override;
    void setParameter (int index, float newValue) override;

private:
    // Radians per sample, independent of the sample rate. The pitch therefore follows the rate: at
    // 44100 Hz the fundamental lies near 210.6 Hz.
    static constexpr double phaseIncrement = 0.03;
    static constexpr float keep = 0.999f, take = 0.001f;

    std::array<std::atomic<float>, numPartials> amplitudes {};
    // The amplitudes as processBlock has smoothed them so far; no other method touches them.
    std::array<float, numPartials> smoothed {};
    double phase = 0.0;
};

// Puts extreme, infinite or NaN samples into the signal at random. It is enabled from the start,
// so its output has to be kept away from loudspeakers.
class GlitchCreator final : public NamedModule
{
public:
    GlitchCreator();

    void prepareToPlay (double, int) override {}
    void processBlock (float** data, int numChannels, int numSamples) override;
    float getParameter (int) const override { return -1.0f; }
    void setParameter (int index, float newValue) override;

private:
    static void createGlitches (float* channel, int numSamples) noexcept;

    std::atomic<bool> enabled { true };
    juce::Random random;
    // Work space of "SlowParameter" alone; processBlock never reads it.
    std::vector<float> table;
};

// Delays both channels by the same number of whole samples, with one line each so that their
// contents stay apart.
class Delay final : public DspBaseObject
{
public:
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void processBlock (float** data, int numChannels, int numSamples) override;
    int getNumParameters() const override { return 1; }
    float getParameter (int) const override { return (float) delay.load(); }
    void setParameter (int, float newValue) override;

private:
    std::array<DelayLine, 2> lines;
    std::atomic<int> delay { 0 };
};

// One filter design shared by both channels, with a separate history for each.
class Biquad final : public NamedModule
{
public:
    Biquad();

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void processBlock (float** data, int numChannels, int numSamples) override;
    float getParameter (int index) const override;
    void setParameter (int index, float newValue) override;

private:
    void updateCoefficients();

    // Keeps the parameter fields and the coefficients made from them in step when setters and
    // prepareToPlay meet.
    SpinLock lock;
    std::array<juce::IIRFilter, 2> filters;
    double sampleRate = 44100.0;
    float frequency = 20000.0f, q = 1.0f, gain = 0.0f;
    // 0 is low-pass, 1 high-pass, 2 low shelf, 3 high shelf and 4 peak; setParameter limits it to
    // this range.
    int mode = 0;
};
} // namespace vexa::ScriptingDsp
