#pragma once

#include "nodes/library/jdsp/JWrapper.h"

#include <optional>

namespace nodalis::jdsp
{
/** The node ids and descriptions of the three interpolations. */
template <typename Interpolation>
struct DelayInfo;

template <>
struct DelayInfo<juce::dsp::DelayLineInterpolationTypes::Linear>
{
    static constexpr const char* id = "jdelay";
    static constexpr const char* description = "A linear interpolating delay line with low computational cost and a low-pass filtering effect.";
};

template <>
struct DelayInfo<juce::dsp::DelayLineInterpolationTypes::Thiran>
{
    static constexpr const char* id = "jdelay_thiran";
    static constexpr const char* description =
        "A delay line using the thiran interpolation. Good performance, flat amplitude response but not suitable for fast modulation";
};

template <>
struct DelayInfo<juce::dsp::DelayLineInterpolationTypes::Lagrange3rd>
{
    static constexpr const char* id = "jdelay_cubic";
    static constexpr const char* description =
        "A delay line using a 3rd order Lagrange interpolator. Flat amplitude response, modulatable but the highest CPU usage";
};

/** A fractional delay in milliseconds on one of JUCE's delay lines, up to its "Limit". The polyphonic form has a line for
    each voice and goes to 30 ms. The times in milliseconds are kept, and put in force again at each prepare, so that a
    new sample rate keeps them.

    Any thread may set the times. A change of the limit allocates, so the setters and the audio thread share a spin lock;
    a block that meets a setter holding it is silenced, since the change clears the line anyway, and a reset that meets
    it is done by the line's next block.
*/
template <typename Interpolation, int NumVoices>
class jdelay_base : public base::jwrapper<juce::dsp::DelayLine<float, Interpolation>, NumVoices>, polyphonic_base
{
public:
    using Line = juce::dsp::DelayLine<float, Interpolation>;

    static constexpr NodeTraits traits { .id = DelayInfo<Interpolation>::id,
                                         .description = DelayInfo<Interpolation>::description,
                                         .isPoly = NumVoices > 1 };

    static constexpr double maxMilliseconds = NumVoices > 1 ? 30.0 : 1000.0;

    jdelay_base();

    void createParameters (NodeParameterDataList&);

    /** Clears the line. A delay above the new limit is cut to it. */
    void setLimit (double milliseconds);
    void setDelayTime (double milliseconds);

    void prepare (const PrepareSpecs&);
    void reset() noexcept;

    /** Channels past those it was prepared for pass unchanged. */
    void process (const ProcessDataDyn&) noexcept;
    void processFrame (Frame) noexcept;

private:
    struct Times
    {
        std::optional<double> limitMs, delayMs; ///< Empty until set; a time below 0 is one of 0.
    };

    void applyLimit (Line&, const Times&) const;
    void applyDelay (Line&, const Times&) const noexcept;
    float toSamples (double milliseconds) const noexcept;

    template <typename Function>
    void forEachLine (Function&&);

    /** The current voice's line, cleared first where a reset is owed to it. Under the lock. */
    Line& getLine() noexcept;

    PolyData<Times, NumVoices> times;
    std::atomic<double> sampleRate { 0.0 };

    /** Lines whose reset met a setter holding the lock: their next block clears them first. */
    PolyData<std::atomic<bool>, NumVoices> resetPending;

protected:
    /** Held by the setters and by prepare. */
    juce::SpinLock lock;
};

using jdelay = juce::dsp::DelayLineInterpolationTypes::Linear;
using jdelay_thiran = juce::dsp::DelayLineInterpolationTypes::Thiran;
using jdelay_cubic = juce::dsp::DelayLineInterpolationTypes::Lagrange3rd;

extern template class jdelay_base<jdelay, 1>;
extern template class jdelay_base<jdelay, numPolyphonicVoices>;
extern template class jdelay_base<jdelay_thiran, 1>;
extern template class jdelay_base<jdelay_thiran, numPolyphonicVoices>;
extern template class jdelay_base<jdelay_cubic, 1>;
extern template class jdelay_base<jdelay_cubic, numPolyphonicVoices>;
} // namespace nodalis::jdsp
